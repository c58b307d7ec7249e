#include "FindReplaceDialogUnit.h"

#include "AppTestFolder.h"
#include "Application.h"
#include "EditControl.h"
#include "FindReplaceUnit.h"
#include "QzStatusBarUnit.h"
#include "QzTabbedEditUnit.h"
#include "SystemBeep.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// ---- The search on the text model, without a window -------------------------------------

struct ReplaceAllCase
{
    const char *name;
    const char *text;
    // A start and a length, not a start and an end: the search begins at selStart + selLength.
    int selStart;
    int selLength;
    const char *find;
    const char *replace;
    bool matchCase;
    const char *after;
    int count;
    // Just after the last replacement, or at the end of the former selection when nothing was
    // replaced. The selection is empty in both cases.
    int caret;
};

const ReplaceAllCase replaceAllCases[] = {
    {"doubling from the start replaces both", "a a", 0, 0, "a", "aa", false, "aa aa", 2, 5},
    {"from after the first only the second", "a a", 1, 0, "a", "aa", false, "a aa", 1, 4},
    {"from the end of the selection on", "xx yy xx", 0, 2, "xx", "z", false, "xx yy z", 1, 7},
    {"ignoring case", "Ab aB ab", 0, 0, "ab", "c", false, "c c c", 3, 5},
    {"matching case", "Ab aB ab", 0, 0, "ab", "c", true, "Ab aB c", 1, 7},
    {"none found leaves the caret at the selection's end", "abc", 0, 2, "x", "y", false, "abc", 0,
     2},
    {"an empty find text replaces nothing", "abc", 1, 0, "", "y", false, "abc", 0, 1},
    {"line breaks stay two characters", "a\r\nb a\r\n", 0, 0, "a", "xyz", false, "xyz\r\nb xyz\r\n",
     2, 10},
    {"a replacement that shrinks the text", "aaaa", 0, 0, "aa", "b", false, "bb", 2, 2},
    {"of overlapping matches the first, and the search goes on after it", "ababa", 0, 0, "aba", "x",
     false, "xba", 1, 1},
    {"to an empty text", "x1x2x", 0, 0, "x", "", false, "12", 3, 2},
};

TEST(ReplaceAll, ReplacesFromTheSelectionToTheEndAndCounts)
{
    // The rows share one test, so each check adds the row's name to tell which one failed.
    for (const ReplaceAllCase &c : replaceAllCases) {
        TextEditControl edit(QString::fromUtf8(c.text));
        edit.setSelection(c.selStart, c.selLength);
        EXPECT_EQ(
            ReplaceAll(edit, QString::fromUtf8(c.find), QString::fromUtf8(c.replace), c.matchCase),
            c.count)
            << c.name;
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.after)) << c.name;
        EXPECT_EQ(edit.selStart(), c.caret) << c.name;
        EXPECT_EQ(edit.selLength(), 0) << c.name;
    }
}

TEST(ReplaceSelection, ReplacesOnlyASelectionThatIsTheFindText)
{
    // The selection has to equal the find text as a whole. Start 3 and length 5 select " two "
    // with its blanks, which is not "two", so nothing is replaced.
    const struct
    {
        const char *name;
        int selStart;
        int selLength;
        const char *find;
        bool matchCase;
        bool replaced;
        const char *after;
    } cases[] = {
        {"same text", 4, 3, "two", false, true, "one 2 three"},
        {"other letter case, ignoring case", 4, 3, "TWO", false, true, "one 2 three"},
        {"other letter case, matching case", 4, 3, "TWO", true, false, "one two three"},
        {"a different selection", 0, 3, "two", false, false, "one two three"},
        {"no selection", 4, 0, "two", false, false, "one two three"},
        {"the find text inside a longer selection", 3, 5, "two", false, false, "one two three"},
    };
    for (const auto &c : cases) {
        TextEditControl edit(QStringLiteral("one two three"));
        edit.setSelection(c.selStart, c.selLength);
        EXPECT_EQ(
            ReplaceSelection(edit, QString::fromUtf8(c.find), QStringLiteral("2"), c.matchCase),
            c.replaced)
            << c.name;
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.after)) << c.name;
    }
}

// ---- The dialogs, driven as a user does, over a real script memo ------------------------

class FindReplaceDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(640, 400);
        auto *layout = new QVBoxLayout(&window);
        edit = new QzEdit(&window);
        layout->addWidget(edit);
        bar = new QzStatusBar(&window);
        layout->addWidget(bar);
        // Two objects of one class; the kind decides which controls each of them shows.
        search = new TFindReplaceDialog(TFindReplaceDialog::Kind::Find, &window);
        replace = new TFindReplaceDialog(TFindReplaceDialog::Kind::Replace, &window);
        // As the main window wires them: each button calls the plain handler with the
        // active script and the window's status bar.
        search->OnFind = [this](TFindReplaceDialog &d) {
            FindInScript(edit, d.Options(), *bar);
        };
        // One find handler serves both dialogs, because it takes the options from the dialog it is
        // passed and not from a fixed one.
        replace->OnFind = search->OnFind;
        replace->OnReplace = [this](TFindReplaceDialog &d) {
            ReplaceInScript(edit, d.Options(), *bar);
        };
        replace->OnReplaceAll = [this](TFindReplaceDialog &d) {
            ReplaceAllInScript(edit, d.Options(), *bar);
        };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        // A test may end with a dialog still open, so both are hidden before the fixture goes.
        search->hide();
        replace->hide();
    }

    void setScript(const QString &text, int selStart = 0, int selLength = 0)
    {
        edit->Control().setText(text);
        // The selection comes after the text, since its offsets refer to the new text.
        edit->Control().setSelection(selStart, selLength);
    }

    void open(TFindReplaceDialog *dialog, const QString &findText)
    {
        dialog->Execute();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The keys are typed into whatever the field holds after Execute; an empty text types
        // nothing and just opens the dialog.
        QTest::keyClicks(dialog->FindEdit, findText);
    }

    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    QString selected() const
    {
        EditControl &control = edit->Control();
        return control.textRange(control.selStart(), control.selLength());
    }

    // Trimmed, so that the bar's default message compares as an empty string.
    QString message() const { return bar->text().trimmed(); }

    // Declared before window, so the settings are loaded before a widget is built and are still
    // there while window deletes its children.
    AppTestFolder folder;
    ScopedRecordingBeep beeps;
    QWidget window;
    // These four are children of window, which deletes them; the fixture holds plain pointers and
    // must not delete them itself.
    QzEdit *edit = nullptr;
    QzStatusBar *bar = nullptr;
    TFindReplaceDialog *search = nullptr;
    TFindReplaceDialog *replace = nullptr;
};

TEST_F(FindReplaceDialogTest, TheFindDialogShowsOnlyItsOwnChoices)
{
    // A child widget counts as visible only while its window is shown, so the dialog is opened
    // before its controls are checked.
    open(search, QString());
    EXPECT_EQ(search->objectName(), "SearchDialog");
    EXPECT_EQ(search->windowTitle(), "Find");
    EXPECT_FALSE(search->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the script stays usable";
    EXPECT_TRUE(search->FindEdit->isVisible());
    EXPECT_TRUE(search->MatchCaseCheck->isVisible());
    EXPECT_TRUE(search->FindNextButton->isVisible());
    EXPECT_FALSE(search->ReplaceEdit->isVisible());
    EXPECT_FALSE(search->ReplaceButton->isVisible());
    EXPECT_FALSE(search->ReplaceAllButton->isVisible());

    open(replace, QString());
    EXPECT_EQ(replace->objectName(), "ReplaceDialog");
    EXPECT_EQ(replace->windowTitle(), "Replace");
    EXPECT_TRUE(replace->ReplaceEdit->isVisible());
    EXPECT_TRUE(replace->ReplaceButton->isVisible());
    EXPECT_TRUE(replace->ReplaceAllButton->isVisible());
}

TEST_F(FindReplaceDialogTest, FindNextWalksDownTheScriptAndStopsAtItsEnd)
{
    // Line breaks count as two characters in the offsets the memo's control gives.
    setScript(QStringLiteral("select a\r\nfrom b\r\nwhere a = 1"));
    open(search, QStringLiteral("a"));
    click(search->FindNextButton);
    EXPECT_EQ(edit->Control().selStart(), 7);
    EXPECT_EQ(selected(), "a");
    // Enter in the find text is Find Next too.
    QTest::keyClick(search->FindEdit, Qt::Key_Return);
    // With their breaks the first line takes offsets 0 to 9 and the second 10 to 17. The third
    // starts at 18, and after "where " its a stands at 24.
    EXPECT_EQ(edit->Control().selStart(), 24);
    EXPECT_EQ(edit->Control().selLength(), 1);
    EXPECT_TRUE(search->isVisible()) << "the dialog stays open for the next find";

    // A find that fails empties the selection at its end, 24 + 1 = 25. The next click therefore
    // searches from the same place and fails again.
    click(search->FindNextButton);
    EXPECT_EQ(message(), "'a' not found");
    EXPECT_EQ(edit->Control().selStart(), 25) << "the caret at the end of the former match";
    EXPECT_EQ(edit->Control().selLength(), 0);
    click(search->FindNextButton);
    EXPECT_EQ(message(), "'a' not found") << "the search does not start again from the top";
}

TEST_F(FindReplaceDialogTest, MatchCaseTellsCapitalsFromSmallLetters)
{
    setScript(QStringLiteral("Select SELECT select"));
    open(search, QStringLiteral("select"));
    click(search->FindNextButton);
    EXPECT_EQ(edit->Control().selStart(), 0);

    // Setting the script again puts the caret back at the top. With the case matched, the search
    // has to pass the words at 0 and 7 and stop at 14.
    setScript(QStringLiteral("Select SELECT select"));
    QTest::mouseClick(search->MatchCaseCheck, Qt::LeftButton, {},
                      QPoint(8, search->MatchCaseCheck->height() / 2));
    ASSERT_TRUE(search->MatchCase());
    click(search->FindNextButton);
    EXPECT_EQ(edit->Control().selStart(), 14);
    EXPECT_EQ(selected(), "select");
}

TEST_F(FindReplaceDialogTest, AnEmptyFindTextIsRefusedAndTheScriptLeftAsItWas)
{
    // A selection that is neither empty nor at the start, so a handler that moved or dropped it
    // would be noticed.
    setScript(QStringLiteral("abc abc"), 1, 2);
    open(replace, QString());
    for (QPushButton *button :
         {replace->FindNextButton, replace->ReplaceButton, replace->ReplaceAllButton}) {
        // Clears the message of the button before, so that the one checked below must come from
        // this click.
        bar->ShowDefault();
        click(button);
        EXPECT_EQ(message(), QString::fromUtf8(EmptyFindTextMessage))
            << button->objectName().toStdString();
        EXPECT_EQ(edit->Control().text(), "abc abc") << button->objectName().toStdString();
        EXPECT_EQ(edit->Control().selStart(), 1) << button->objectName().toStdString();
        EXPECT_EQ(edit->Control().selLength(), 2) << button->objectName().toStdString();
    }
}

TEST_F(FindReplaceDialogTest, ReplaceChangesAFoundMatchAndFindNextGoesOn)
{
    setScript(QStringLiteral("x = 1;\r\ny = X;"));
    open(replace, QStringLiteral("x"));
    QTest::keyClicks(replace->ReplaceEdit, QStringLiteral("total"));

    click(replace->ReplaceButton);
    EXPECT_EQ(message(), "'x' not found") << "nothing selected: Replace does not search";
    EXPECT_EQ(edit->Control().text(), "x = 1;\r\ny = X;");

    // Find Next selects the x at 0. The selection now equals the find text, which is what Replace
    // asks for before it changes anything.
    click(replace->FindNextButton);
    click(replace->ReplaceButton);
    EXPECT_EQ(edit->Control().text(), "total = 1;\r\ny = X;");
    click(replace->FindNextButton);
    EXPECT_EQ(selected(), "X") << "ignoring case, the next one is found";
    click(replace->ReplaceButton);
    // toPlainText gives a line break as a single \n, while the control's text holds CR LF.
    EXPECT_EQ(edit->toPlainText(), "total = 1;\ny = total;");
}

TEST_F(FindReplaceDialogTest, ReplaceAllReportsItsCountFromTheCaretOn)
{
    setScript(QStringLiteral("a a"));
    open(replace, QStringLiteral("a"));
    QTest::keyClicks(replace->ReplaceEdit, QStringLiteral("aa"));
    click(replace->ReplaceAllButton);
    EXPECT_EQ(edit->Control().text(), "aa aa");
    EXPECT_EQ(message(), "2 replacements");

    // Only the script is set anew; the dialog keeps its two texts. The caret at 1 is already past
    // the first a.
    setScript(QStringLiteral("a a"), 1);
    click(replace->ReplaceAllButton);
    EXPECT_EQ(edit->Control().text(), "a aa");
    EXPECT_EQ(message(), "1 replacements");

    // The replacement at 2 left the caret at 4, the end of "a aa", so nothing remains to be
    // searched, although the text still contains an a.
    click(replace->ReplaceAllButton);
    EXPECT_EQ(message(), "'a' not found") << "the caret stands after the last replacement";
    EXPECT_EQ(edit->Control().text(), "a aa");
}

TEST_F(FindReplaceDialogTest, ExecuteAgainRaisesTheSameDialogWithItsTextSelected)
{
    open(search, QStringLiteral("from"));
    search->Execute();
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->FindText(), "from") << "the dialog keeps what the user typed";
    EXPECT_EQ(search->FindEdit->selectedText(), "from");
    // The two are the Find and Replace dialogs made in SetUp: a second Execute reuses its dialog
    // and adds no third.
    EXPECT_EQ(window.findChildren<TFindReplaceDialog *>().size(), 2);
}

TEST_F(FindReplaceDialogTest, CancelAndEscapeHideTheDialog)
{
    open(search, QStringLiteral("x"));
    click(search->CancelButton);
    EXPECT_FALSE(search->isVisible());
    open(replace, QStringLiteral("x"));
    // The key goes to the text field, which has the focus while a user types, and must still close
    // the dialog.
    QTest::keyClick(replace->FindEdit, Qt::Key_Escape);
    EXPECT_FALSE(replace->isVisible());
}

TEST_F(FindReplaceDialogTest, WithoutAScriptNothingHappens)
{
    FindReplaceOptions options;
    options.FindText = QStringLiteral("a");
    // An untouched bar would read as empty too. Starting from an error text shows that the calls
    // bring back the default message.
    bar->ShowError(QStringLiteral("old"));
    FindInScript(static_cast<QzEdit *>(nullptr), options, *bar);
    ReplaceAllInScript(static_cast<QzEdit *>(nullptr), options, *bar);
    EXPECT_EQ(message(), QString()) << "only the bar's default message";
}

} // namespace
