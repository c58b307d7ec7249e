/*
 * Opens the modal macro editor through EditMacro and checks what it shows, which input it refuses
 * and what it hands back. A test passes runEditor a step, which works on the form's own widgets
 * while the dialog is open. The checks on the form sit inside that step, and the checks on the
 * outcome follow once EditMacro has returned. A macro key is the name, a blank and the
 * abbreviation, so "mine" with "mi" gives "mine mi". A ScopedScriptedDialogs object stands before
 * the call, holding the file names to be answered and a record of the dialogs shown.
 */
#include "MacroEditorUnit.h"

#include "ModalDialogDriver.h"
#include "QzCodeEditorUnit.h"
#include "QzStatusBarUnit.h"
#include "UserDialogs.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Driver = ModalDialogDriver<TMacroEditorForm>;

// The strings go in as the editor's input and come out as EditMacro left them. After a cancel they
// must still equal the input, which is how the tests see that an edit was dropped.
struct EditResult
{
    bool ok = false;
    QString key;
    QString abbreviation;
    QString text;
};

EditResult runEditor(const QString &key, const QString &abbreviation, const QString &text,
                     const Driver::Step &step)
{
    EditResult result {false, key, abbreviation, text};
    // The driver has to exist before EditMacro is called and stay alive during it, because the
    // calling code gets no turn until the dialog has ended.
    const Driver driver(MacroEditorForm, step);
    result.ok = EditMacro("Queries", result.key, result.abbreviation, result.text);
    // The step holds expectations of its own. If the dialog did not appear they would not run, and
    // the test could pass without having checked the form.
    EXPECT_TRUE(driver.dialogShown());
    return result;
}

QString shownError(const TMacroEditorForm &form)
{
    // Blanks around the message are cut off, so the comparisons depend on its wording and not on
    // any padding in the status bar.
    return form.QzStatusBar1->text().trimmed();
}

// Types through key events, so the text passes through the editor's own key handling. A line feed
// is sent as Return: "a\nb" becomes the keys a, Return, b.
void typeText(TMacroEditorForm &form, const QString &text)
{
    form.MacroText->setFocus();
    for (const QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(form.MacroText, Qt::Key_Return);
        else
            QTest::keyClicks(form.MacroText, QString(c));
    }
}

TEST(MacroEditorTest, ANewMacroStartsEmptyUnderTheTabsCaption)
{
    ScopedScriptedDialogs dialogs;
    const EditResult result = runEditor("", "", "", [](TMacroEditorForm &form) {
        EXPECT_EQ(form.windowTitle(), "New macro");
        EXPECT_EQ(form.TabCaption->text(), "Queries");
        EXPECT_TRUE(form.TabCaption->isReadOnly());
        // With NoFocus the caption stays out of the Tab order, so the first field that takes keys
        // is the macro name.
        EXPECT_EQ(form.TabCaption->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(form.MacroName->text(), "");
        EXPECT_EQ(form.Abbreviation->text(), "");
        EXPECT_EQ(form.MacroText->toPlainText(), "");
        EXPECT_TRUE(form.MacroName->hasFocus());
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.key, "");
}

TEST(MacroEditorTest, AnExistingMacroShowsItsParts)
{
    ScopedScriptedDialogs dialogs;
    // The key "sel sf" is taken apart for display: "sel" goes to the name field, while the
    // abbreviation is a separate argument.
    const EditResult result = runEditor("sel sf", "sf", "SELECT 1\r\n", [](TMacroEditorForm &form) {
        EXPECT_EQ(form.windowTitle(), "Edit macro sel sf");
        EXPECT_EQ(form.MacroName->text(), "sel");
        EXPECT_EQ(form.Abbreviation->text(), "sf");
        EXPECT_EQ(form.MacroText->Control().text(), "SELECT 1\r\n");
        // The name is changed before the window is closed, so that the old key coming back proves
        // the change was discarded.
        Driver::typeInto(form.MacroName, "choose");
        form.close();
    });
    EXPECT_FALSE(result.ok) << "closing the window is Cancel";
    EXPECT_EQ(result.key, "sel sf");
    EXPECT_EQ(result.abbreviation, "sf");
    EXPECT_EQ(result.text, "SELECT 1\r\n");
}

TEST(MacroEditorTest, OkChecksTheInputAndKeepsTheDialogOpenUntilItPasses)
{
    // The tail shared by the name and abbreviation messages; the cases put the field's own word in
    // front of it.
    const QString badKey = R"(cannot contain ":", "=", "[", "]" or a line break)";
    const struct
    {
        const char *name;
        QString macroName;
        QString abbreviation;
        QString text;
        QString error;
    } cases[] = {
        {"no name", "", "x", "a", "Macro must have a name"},
        {"a blank name", "   ", "x", "a", "Macro must have a name"},
        {"a blank inside the name", "my macro", "x", "a",
         "Macro name cannot contain embedded spaces"},
        {"a tab inside the name", "my\tmacro", "x", "a",
         "Macro name cannot contain embedded spaces"},
        {"a colon in the name", "a:b", "x", "a", "Macro name " + badKey},
        {"an equals sign in the name", "a=b", "x", "a", "Macro name " + badKey},
        {"a bracket in the name", "[a", "x", "a", "Macro name " + badKey},
        {"a closing bracket in the name", "a]", "x", "a", "Macro name " + badKey},
        {"a line break in the name", "a\nb", "x", "a", "Macro name " + badKey},
        {"a blank inside the abbreviation", "m", "s f", "a",
         "abbreviateion cannot contain embedded spaces"},
        {"a colon in the abbreviation", "m", "s:f", "a", "Abbreviation " + badKey},
        {"no text", "m", "x", "", "No text for this macro"},
        {"a file macro of two lines", "m", "x", "@a.sql\nmore",
         R"(A file macro is one line: "@" and the file name)"},
    };
    for (const auto &c : cases) {
        // A new set of scripted dialogs for each case keeps one refusal from affecting the next.
        ScopedScriptedDialogs dialogs;
        const EditResult result = runEditor("", "", "", [&](TMacroEditorForm &form) {
            // Set rather than typed: a line edit takes no Tab and no line break from the keys.
            form.MacroName->setText(c.macroName);
            form.Abbreviation->setText(c.abbreviation);
            typeText(form, c.text);
            QTest::mouseClick(form.OkButton, Qt::LeftButton);
            EXPECT_EQ(shownError(form), c.error) << c.name;
            EXPECT_EQ(form.QzStatusBar1->textColor(), QColor(Qt::red)) << c.name;
            EXPECT_TRUE(form.isVisible()) << c.name;
            // The editor holds CRLF, so the typed "@a.sql\nmore" is expected as "@a.sql\r\nmore".
            // A refusal adds no line break at the end; that comes with an accepted edit.
            EXPECT_EQ(form.MacroText->Control().text(), QString(c.text).replace("\n", "\r\n"))
                << c.name << ": the text is kept";
            // The refusal left the dialog open, so the step has to end it by Cancel, which also
            // makes the result false.
            QTest::mouseClick(form.CancelButton, Qt::LeftButton);
        });
        EXPECT_FALSE(result.ok) << c.name;
    }
}

TEST(MacroEditorTest, AnInputPutRightAfterARefusalIsTaken)
{
    ScopedScriptedDialogs dialogs;
    const EditResult result = runEditor("", "", "", [](TMacroEditorForm &form) {
        Driver::typeInto(form.MacroName, "my macro");
        typeText(form, "SELECT {fields}\nFROM {object}");
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
        EXPECT_EQ(shownError(form), "Macro name cannot contain embedded spaces");
        // This replaces the refused name. The blanks around both fields are trimmed before the key
        // is built: "  mine " and " mi " give "mine mi".
        Driver::typeInto(form.MacroName, "  mine ");
        Driver::typeInto(form.Abbreviation, " mi ");
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.key, "mine mi");
    EXPECT_EQ(result.abbreviation, "mi");
    // Both line breaks are stored as CRLF, and the last line gets one although none was typed
    // after it.
    EXPECT_EQ(result.text, "SELECT {fields}\r\nFROM {object}\r\n");
}

TEST(MacroEditorTest, EnterInTheTextMakesANewLineAndAnEmptyAbbreviationIsAccepted)
{
    ScopedScriptedDialogs dialogs;
    const EditResult result = runEditor("", "", "", [](TMacroEditorForm &form) {
        Driver::typeInto(form.MacroName, "blank");
        typeText(form, "\n");
        EXPECT_TRUE(form.isVisible()) << "Enter does not end the dialog";
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(result.ok);
    // With no abbreviation the separating blank stays at the end of the key.
    EXPECT_EQ(result.key, "blank ");
    EXPECT_EQ(result.abbreviation, "");
    EXPECT_EQ(result.text, "\r\n") << "one empty line is a text";
}

TEST(MacroEditorTest, TheFileButtonMakesAFileMacro)
{
    ScopedScriptedDialogs dialogs;
    // The queue is used up in order: the first click gets this path, the second gets the null
    // string, which stands for a cancelled file dialog.
    dialogs->fileNames.push_back("/scripts/header.sql");
    dialogs->fileNames.push_back(QString());
    const EditResult result = runEditor("", "", "", [](TMacroEditorForm &form) {
        Driver::typeInto(form.MacroName, "hdr");
        // Text is put in first to show that the file button replaces the content instead of adding
        // to it.
        typeText(form, "old text");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(form.MacroText->Control().text(), "@/scripts/header.sql\r\n");
        // Cancelling the file dialog changes nothing.
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(form.MacroText->Control().text(), "@/scripts/header.sql\r\n");
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, "@/scripts/header.sql\r\n");
    EXPECT_EQ(dialogs->shown.size(), 2u) << "one file dialog for each click";
    EXPECT_TRUE(dialogs->fileNames.empty());
}

TEST(MacroEditorTest, AnUnchangedTextComesBackAsItWasGiven)
{
    ScopedScriptedDialogs dialogs;
    // A value written by hand, without the line break the editor puts after the last line.
    const EditResult result = runEditor("m ", "", "SELECT 1", [](TMacroEditorForm &form) {
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, "SELECT 1");
}

} // namespace
