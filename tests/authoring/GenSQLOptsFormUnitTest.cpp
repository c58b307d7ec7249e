#include "GenSQLOptsFormUnit.h"

#include "AuthoringTestFolder.h"
#include "ModalDialogDriver.h"
#include "QzExceptionUnit.h"
#include "QzUtilsUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Plays the user of the modal dialog once EditSQLTextOptions has it up; a dialog the step
// leaves open is cancelled by a watchdog and fails the test, and so does one that never came.
class OptionsDialogDriver : public ModalDialogDriver<TGenSQLOptsForm>
{
public:
    // The base receives the global form variable itself, because the driver is built before
    // EditSQLTextOptions is called and has to see the pointer once it is set.
    explicit OptionsDialogDriver(Step step)
        : ModalDialogDriver(GenSQLOptsForm, std::move(step))
    { }

    // Without this check a call that returned at once would pass, as the step and its expectations
    // would never have run.
    ~OptionsDialogDriver() { EXPECT_TRUE(dialogShown()) << "the dialog never came up"; }
};

// Gives one entry per text block, so an index here is the zero-based line number that
// ApplyPreviewCase takes.
QStringList previewLines(const TGenSQLOptsForm &form)
{
    return form.Preview->toPlainText().split(u'\n');
}

// Chooses an item with the keyboard, as a user does in a closed drop-down list.
void choose(QComboBox *combo, const QString &item)
{
    // Home goes to the first item and Down moves on from there: "Uppercase", the third, takes two
    // presses. The loop is bounded by the item count, so a missing item ends in the assertion,
    // which leaves only this helper.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != item; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), item);
}

// Has the signature of a step, so it can be passed to run() as it is.
void clickOK(TGenSQLOptsForm &form)
{
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
}

// Serves as a whole step and also as the ending of a longer one.
void clickCancel(TGenSQLOptsForm &form)
{
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
}

// The preview under the fixture's settings: upper case keywords, lower case names and a line for
// each list item.
const QStringList UpperLowerWithBreaks
    = {"SELECT", "   name,", "   address", "FROM", "   people", "WHERE", "   name = :name;"};

class SQLTextOptionsTest : public AuthoringTestFolder
{
protected:
    // Stores the three settings through the normal setter, then clears their flags, so that a flag
    // found set later was set by the dialog.
    void SetUp() override
    {
        AuthoringTestFolder::SetUp();
        setSetting("SQLKeywordCase", "Uppercase");
        setSetting("SQLObjectCase", "Lowercase");
        setSetting("CRInSQLList", "True");
        for (const char *name : {"SQLKeywordCase", "SQLObjectCase", "CRInSQLList"})
            AppSettings->Get(QString::fromLatin1(name))->Modified = false;
    }

    // Tells a write of an equal value from no write, which the value alone cannot show.
    bool modified(const char *name) const
    {
        return AppSettings->Get(QString::fromLatin1(name))->Modified;
    }

    // The driver needs a name: a temporary would be destroyed before the dialog opens. It lives
    // until the modal call has returned, and its destructor then makes the final checks. The
    // result is true for OK and false for Cancel or Escape.
    bool run(const OptionsDialogDriver::Step &step)
    {
        const OptionsDialogDriver driver(step);
        return EditSQLTextOptions();
    }
};

TEST_F(SQLTextOptionsTest, OpensWithTheSettingsAndThePreviewInTheirStyles)
{
    // These locals outlive the form, which is gone when run() returns, as the null global pointer
    // below confirms.
    QStringList shown;
    QString keywordStyle;
    QString objectStyle;
    bool ticked = false;
    EXPECT_FALSE(run([&](TGenSQLOptsForm &form) {
        shown = previewLines(form);
        keywordStyle = form.KeywordCombo->currentText();
        objectStyle = form.ObjectCombo->currentText();
        ticked = form.CRInList->isChecked();
        clickCancel(form);
    }));
    EXPECT_EQ(keywordStyle, "Uppercase");
    EXPECT_EQ(objectStyle, "Lowercase");
    EXPECT_TRUE(ticked);
    EXPECT_EQ(shown, UpperLowerWithBreaks);
    EXPECT_EQ(GenSQLOptsForm, nullptr);
}

// One dialog goes through four states, and the preview is read after each without pressing OK.
// Ending with Cancel shows that the preview does not depend on stored settings.
TEST_F(SQLTextOptionsTest, ThePreviewFollowsEveryChoiceAtOnce)
{
    QStringList withoutBreaks;
    QStringList capitalKeywords;
    QStringList capitalNames;
    QStringList withBreaksAgain;
    EXPECT_FALSE(run([&](TGenSQLOptsForm &form) {
        form.CRInList->setFocus();
        QTest::keyClick(form.CRInList, Qt::Key_Space);
        withoutBreaks = previewLines(form);
        choose(form.KeywordCombo, "Capitalised");
        capitalKeywords = previewLines(form);
        // Ticking the box again brings back the seven-line sample, which must take on the keyword
        // style chosen while the six-line one was showing: "Select" stays capitalised.
        QTest::keyClick(form.CRInList, Qt::Key_Space);
        choose(form.ObjectCombo, "Capitalised");
        capitalNames = previewLines(form);
        choose(form.ObjectCombo, "Uppercase");
        choose(form.KeywordCombo, "Lowercase");
        withBreaksAgain = previewLines(form);
        clickCancel(form);
    }));
    EXPECT_EQ(withoutBreaks,
              QStringList(
                  {"SELECT", "   name,address", "FROM", "   people", "WHERE", "   name = :name;"}));
    EXPECT_EQ(capitalKeywords,
              QStringList(
                  {"Select", "   name,address", "From", "   people", "Where", "   name = :name;"}));
    // The parameter follows the case of the names, so :name becomes :Name along with its column.
    EXPECT_EQ(capitalNames,
              QStringList({"Select", "   Name,", "   Address", "From", "   People", "Where",
                           "   Name = :Name;"}));
    EXPECT_EQ(withBreaksAgain,
              QStringList({"select", "   NAME,", "   ADDRESS", "from", "   PEOPLE", "where",
                           "   NAME = :NAME;"}));
}

// The values equal those set at the start, so only the modified flags prove that OK wrote them.
TEST_F(SQLTextOptionsTest, OKWritesAllThreeSettingsEvenUnchanged)
{
    EXPECT_TRUE(run(clickOK));
    EXPECT_EQ(setting("SQLKeywordCase"), "Uppercase");
    EXPECT_EQ(setting("SQLObjectCase"), "Lowercase");
    EXPECT_EQ(setting("CRInSQLList"), "True");
    for (const char *name : {"SQLKeywordCase", "SQLObjectCase", "CRInSQLList"})
        EXPECT_TRUE(modified(name)) << name;
}

TEST_F(SQLTextOptionsTest, OKWritesTheChoices)
{
    EXPECT_TRUE(run([](TGenSQLOptsForm &form) {
        choose(form.KeywordCombo, "Lowercase");
        choose(form.ObjectCombo, "Capitalised");
        // Space flips the tick box, which the fixture's "True" had ticked, so "False" is stored.
        QTest::keyClick(form.CRInList, Qt::Key_Space);
        // Enter in the dialog presses its default button.
        form.KeywordCombo->setFocus();
        QTest::keyClick(form.KeywordCombo, Qt::Key_Return);
    }));
    EXPECT_EQ(setting("SQLKeywordCase"), "Lowercase");
    EXPECT_EQ(setting("SQLObjectCase"), "Capitalised");
    EXPECT_EQ(setting("CRInSQLList"), "False");
}

TEST_F(SQLTextOptionsTest, CancelAndEscapeWriteNothing)
{
    // Two ways of leaving the dialog, run after the same changes. Escape is sent to the closed
    // combo box, which passes it on to the dialog.
    const OptionsDialogDriver::Step changeThen[]
        = {clickCancel, [](TGenSQLOptsForm &form) {
               QTest::keyClick(form.KeywordCombo, Qt::Key_Escape);
           }};
    for (const auto &close : changeThen) {
        // All three controls are changed first, so a write of any of them would show. The second
        // round needs no reset because the first must have left the settings alone.
        EXPECT_FALSE(run([&](TGenSQLOptsForm &form) {
            choose(form.KeywordCombo, "Capitalised");
            choose(form.ObjectCombo, "Uppercase");
            QTest::keyClick(form.CRInList, Qt::Key_Space);
            close(form);
        }));
        EXPECT_EQ(setting("SQLKeywordCase"), "Uppercase");
        EXPECT_EQ(setting("SQLObjectCase"), "Lowercase");
        EXPECT_EQ(setting("CRInSQLList"), "True");
        for (const char *name : {"SQLKeywordCase", "SQLObjectCase", "CRInSQLList"})
            EXPECT_FALSE(modified(name)) << name;
    }
}

// "upper" matches none of the three styles, so no item is selected and the keywords keep the
// sample's own lower case. OK then stores the empty text of the combo box, replacing the unknown
// name.
TEST_F(SQLTextOptionsTest, ASettingThatNamesNoStyleSelectsNothingAndOKStoresNoStyle)
{
    setSetting("SQLKeywordCase", "upper");
    setSetting("CRInSQLList", "False");
    // Starting values that differ from the expected -1 and empty text, so a step that never ran
    // cannot pass.
    int keywordIndex = 0;
    QString keywordText = "unset";
    QStringList shown;
    EXPECT_TRUE(run([&](TGenSQLOptsForm &form) {
        keywordIndex = form.KeywordCombo->currentIndex();
        keywordText = form.KeywordCombo->currentText();
        shown = previewLines(form);
        clickOK(form);
    }));
    EXPECT_EQ(keywordIndex, -1);
    EXPECT_EQ(keywordText, "");
    EXPECT_EQ(shown,
              QStringList(
                  {"select", "   name,address", "from", "   people", "where", "   name = :name;"}));
    EXPECT_EQ(setting("SQLKeywordCase"), "");
    EXPECT_EQ(setting("SQLObjectCase"), "Lowercase");
    EXPECT_EQ(setting("CRInSQLList"), "False");
}

// The combo box shows its own spelling of the style, not the stored text with its blanks and small
// letter.
TEST_F(SQLTextOptionsTest, TheStyleNamesAreMatchedTrimmedAndIgnoringCase)
{
    setSetting("SQLKeywordCase", " capitalised ");
    QString keywordText;
    EXPECT_FALSE(run([&](TGenSQLOptsForm &form) {
        keywordText = form.KeywordCombo->currentText();
        clickCancel(form);
    }));
    EXPECT_EQ(keywordText, "Capitalised");
}

// ---- The form ---------------------------------------------------------------------------

// The control that Tab moves the focus to.
QWidget *nextTabStop(QWidget *from)
{
    // The focus chain also holds widgets that Tab skips, such as the preview, so these are passed
    // over. Only the focus policy is examined, not visibility, and a full circle returns the
    // starting widget.
    QWidget *next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

using SQLTextOptionsFormTest = AuthoringTestFolder;

TEST_F(SQLTextOptionsFormTest, HoldsTheControlsWithTheirTextsAndOrder)
{
    TGenSQLOptsForm form;
    EXPECT_EQ(form.objectName(), "GenSQLOptsForm");
    EXPECT_EQ(form.windowTitle(), "SQL Text Options");
    EXPECT_EQ(form.size(), QSize(238, 308));
    EXPECT_EQ(form.Label1->text(), "SQL &Keywords");
    EXPECT_EQ(form.Label1->buddy(), form.KeywordCombo);
    EXPECT_EQ(form.Label2->text(), "SQL &Objects");
    EXPECT_EQ(form.Label2->buddy(), form.ObjectCombo);
    EXPECT_EQ(form.CRInList->text(), "&Carriage Returns");
    EXPECT_EQ(form.CRInList->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form.OKButton->text(), "&OK");
    EXPECT_TRUE(form.OKButton->isDefault());
    EXPECT_EQ(form.CancelButton->text(), "&Cancel");
    for (QComboBox *combo : {form.KeywordCombo, form.ObjectCombo}) {
        EXPECT_FALSE(combo->isEditable());
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(0), "Capitalised");
        EXPECT_EQ(combo->itemText(1), "Lowercase");
        EXPECT_EQ(combo->itemText(2), "Uppercase");
    }
    const QList<QWidget *> tabOrder = {form.KeywordCombo, form.ObjectCombo,  form.CRInList,
                                       form.OKButton,     form.CancelButton, form.KeywordCombo};
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i)
        EXPECT_EQ(nextTabStop(tabOrder.at(i)), tabOrder.at(i + 1)) << i;
    EXPECT_EQ(form.Preview->size(), QSize(213, 136));
    EXPECT_TRUE(form.Preview->isReadOnly());
    EXPECT_EQ(form.Preview->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(HasGlyphsOfOneWidth(form.Preview->font()));
    EXPECT_TRUE(form.WithCRs->isHidden());
    EXPECT_TRUE(form.WithoutCRs->isHidden());
    EXPECT_EQ(form.WithCRs->document()->blockCount(), 7);
    EXPECT_EQ(form.WithoutCRs->document()->blockCount(), 6);
    EXPECT_EQ(form.WithCRs->toPlainText(),
              "select\n   name,\n   address\nfrom\n   people\nwhere\n"
              "   name = :name;");
}

TEST_F(SQLTextOptionsFormTest, APreviewLineItLacksIsRefused)
{
    TGenSQLOptsForm form;
    // The preview changes only when UpdatePreview() copies the chosen sample, so the call must
    // come before a line is addressed. With six lines the valid indexes are 0 to 5.
    form.FSample = form.WithoutCRs;
    form.UpdatePreview();
    form.ApplyPreviewCase(5, "Uppercase");
    EXPECT_EQ(previewLines(form).at(5), "   NAME = :NAME;");
    // The nearest indexes outside the range on either side. A failure is recorded without leaving
    // the loop, so both are tried.
    for (int line : {-1, 6}) {
        try {
            form.ApplyPreviewCase(line, "Uppercase");
            ADD_FAILURE() << "line " << line << " was accepted";
        } catch (const QzPreconditionFailure &error) {
            EXPECT_EQ(error.Message, "QzLibrary Precondition Failure: Bad index value");
        }
    }
}

} // namespace
