/*
 * Runs the editor options dialog against a throwaway QBK.INI and checks both directions between
 * its controls and the settings. Each table row gives a stored tab size, an optional change, a way
 * to end the dialog and the expected outcome; the parameterised test plays it through a
 * ModalDialogDriver, whose callback works on the form while EditorOptionsDialog() is still
 * running. The settings are in the global AppSettings, which a new AppTestFolder loads for each
 * test, so the folder has to exist before the dialog opens. Two further tests check the form's
 * layout and defaults, and that repeated runs leave no form alive.
 */
#include "EditorOptionsFormUnit.h"

#include "AppTestFolder.h"
#include "Application.h"
#include "ModalDialogDriver.h"
#include "QzSettingsUnit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Step = std::function<void(TEditorOptionsForm &)>;

// How the user ends the dialog.
void clickOk(TEditorOptionsForm &form)
{
    QTest::mouseClick(form.Button1, Qt::LeftButton);
}
void clickCancel(TEditorOptionsForm &form)
{
    QTest::mouseClick(form.Button2, Qt::LeftButton);
}
void pressEscape(TEditorOptionsForm &form)
{
    QTest::keyClick(&form, Qt::Key_Escape);
}
void pressEnter(TEditorOptionsForm &form)
{
    // The key goes to a check box and not to the OK button, so the row passes only if Return
    // reaches the default button from another control.
    QTest::keyClick(form.AbbCheck, Qt::Key_Return);
}
void closeBox(TEditorOptionsForm &form)
{
    form.close();
}

// Takes a pointer to member because the table is built before a form exists; the returned step
// applies it to the form it is handed.
Step click(QCheckBox *TEditorOptionsForm::*box)
{
    // On the box itself, at the left: a check box is wider than what takes a click.
    return [box](TEditorOptionsForm &form) {
        QTest::mouseClick(form.*box, Qt::LeftButton, {}, QPoint(8, (form.*box)->height() / 2));
    };
}

// Sends separate key presses, so a count larger than the room left tests the limit too: five Ups
// from 7 must end on 8.
Step arrowKeys(Qt::Key key, int times)
{
    return [key, times](TEditorOptionsForm &form) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(form.TabUpDown, key);
    };
}

// A click on the up or down arrow where the style draws it.
Step clickArrow(QStyle::SubControl arrow)
{
    return [arrow](TEditorOptionsForm &form) {
        QStyleOptionSpinBox option;
        // initFrom copies the widget's general state and rectangle but nothing particular to spin
        // boxes, so the arrows are filled in by hand. subControlRect then returns the wanted arrow
        // in the widget's own coordinates, as mouseClick needs it.
        option.initFrom(form.TabUpDown);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect rect = form.TabUpDown->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                                   arrow, form.TabUpDown);
        QTest::mouseClick(form.TabUpDown, Qt::LeftButton, {}, rect.center());
    };
}

// One run of the dialog. Only the tab size differs at the start: the test stores Abbreviations and
// AutoIndent as False and KeywordCompletion as True for every row.
struct OptionsCase
{
    const char *name;
    QString tabSize; // as QBK.INI holds it
    // Empty where the user changes nothing. The test checks for that first, since calling an empty
    // std::function throws.
    Step change;
    Step end;
    bool result;
    // Abbreviations, KeywordCompletion, AutoIndent, TabSize afterwards
    QStringList settings;
    bool written; // each of the four marked for the file
};

// GoogleTest finds this function by the argument's namespace and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const OptionsCase &c, std::ostream *os)
{
    *os << c.name;
}

// The starting values with a tab size of 4, in the order settings() reads them. It stands before
// optionsCases, whose static initialisation copies it.
const QStringList unchanged = {"False", "True", "False", "4"};

// A stored 12 lies above the range 1 to 8: it is shown and written back as 12 when left alone, Up
// does not move it, and Down lands on 8, not on 11. In the same way Up takes a stored 0 to 1.
const OptionsCase optionsCases[] = {
    {"OkWithoutChangesWritesAllFour", "4", nullptr, clickOk, true, unchanged, true},
    {"EnterIsOk", "4", nullptr, pressEnter, true, unchanged, true},
    {"AbbCheckIsAbbreviations",
     "4",
     click(&TEditorOptionsForm::AbbCheck),
     clickOk,
     true,
     {"True", "True", "False", "4"},
     true},
    {"SQLCompletionCheckIsKeywordCompletion",
     "4",
     click(&TEditorOptionsForm::SQLCompletionCheck),
     clickOk,
     true,
     {"False", "False", "False", "4"},
     true},
    {"AutoIndentCheckIsAutoIndent",
     "4",
     click(&TEditorOptionsForm::AutoIndentCheck),
     clickOk,
     true,
     {"False", "True", "True", "4"},
     true},
    {"UpArrowKeyAddsOne",
     "4",
     arrowKeys(Qt::Key_Up, 1),
     clickOk,
     true,
     {"False", "True", "False", "5"},
     true},
    {"DownArrowKeysTakeOneEach",
     "4",
     arrowKeys(Qt::Key_Down, 2),
     clickOk,
     true,
     {"False", "True", "False", "2"},
     true},
    {"UpArrowClickAddsOne",
     "4",
     clickArrow(QStyle::SC_SpinBoxUp),
     clickOk,
     true,
     {"False", "True", "False", "5"},
     true},
    {"DownArrowClickTakesOne",
     "4",
     clickArrow(QStyle::SC_SpinBoxDown),
     clickOk,
     true,
     {"False", "True", "False", "3"},
     true},
    {"ArrowsStopAtEight",
     "7",
     arrowKeys(Qt::Key_Up, 5),
     clickOk,
     true,
     {"False", "True", "False", "8"},
     true},
    {"ArrowsStopAtOne",
     "2",
     arrowKeys(Qt::Key_Down, 5),
     clickOk,
     true,
     {"False", "True", "False", "1"},
     true},
    {"OutOfRangeGoesBackUnchanged",
     "12",
     nullptr,
     clickOk,
     true,
     {"False", "True", "False", "12"},
     true},
    {"OutOfRangeDoesNotStepUpFurther",
     "12",
     arrowKeys(Qt::Key_Up, 1),
     clickOk,
     true,
     {"False", "True", "False", "12"},
     true},
    {"OutOfRangeStepsDownIntoTheRange",
     "12",
     arrowKeys(Qt::Key_Down, 1),
     clickOk,
     true,
     {"False", "True", "False", "8"},
     true},
    {"BelowTheRangeStepsUpToOne",
     "0",
     arrowKeys(Qt::Key_Up, 1),
     clickOk,
     true,
     {"False", "True", "False", "1"},
     true},
    {"CancelKeepsEverything", "4",
     [](TEditorOptionsForm &form) {
         // click and arrowKeys return steps, so each is built and called at once. Cancel has to
         // drop both a check box change and a tab size change.
         click (&TEditorOptionsForm::AbbCheck)(form);
         arrowKeys(Qt::Key_Up, 1)(form);
     },
     clickCancel, false, unchanged, false},
    {"EscapeKeepsEverything", "4", click(&TEditorOptionsForm::AutoIndentCheck), pressEscape, false,
     unchanged, false},
    {"CloseBoxKeepsEverything", "4", click(&TEditorOptionsForm::SQLCompletionCheck), closeBox,
     false, unchanged, false},
};

class EditorOptionsDialogTest : public ::testing::TestWithParam<OptionsCase>
{
protected:
    void SetUp() override
    {
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        Application::instance()->setActiveFormForTesting(&owner);
    }
    // Resets the active form while owner still exists, so that no later test finds this window
    // there.
    void TearDown() override { Application::instance()->setActiveFormForTesting(nullptr); }

    // Reads the values in memory, not those in the file, so an AppTestFolder must be alive.
    static QStringList settings()
    {
        QStringList values;
        for (const char *name : {"Abbreviations", "KeywordCompletion", "AutoIndent", "TabSize"})
            values.append(AppSettings->Get(name)->GetValue());
        return values;
    }

    static bool allWritten()
    {
        for (const char *name : {"Abbreviations", "KeywordCompletion", "AutoIndent", "TabSize"}) {
            if (!AppSettings->Get(name)->Modified)
                return false;
        }
        return true;
    }

    QWidget owner;
};

TEST_P(EditorOptionsDialogTest, ControlsToSettings)
{
    const OptionsCase &c = GetParam();
    AppTestFolder folder({"Abbreviations=False", "KeywordCompletion=True", "AutoIndent=False",
                          "TabSize=" + c.tabSize});
    // Filled before the step changes anything, and compared once the dialog has returned.
    QStringList shown;
    // The driver has to be in place before EditorOptionsDialog() is called, as that call returns
    // only when c.end has closed the dialog.
    ModalDialogDriver<TEditorOptionsForm> driver([&](TEditorOptionsForm &form) {
        shown = {form.AbbCheck->isChecked() ? "True" : "False",
                 form.SQLCompletionCheck->isChecked() ? "True" : "False",
                 form.AutoIndentCheck->isChecked() ? "True" : "False", form.TabSizeEdit->text()};
        if (c.change)
            c.change(form);
        c.end(form);
    });
    EXPECT_EQ(EditorOptionsDialog(), c.result);
    EXPECT_TRUE(driver.dialogShown());
    EXPECT_EQ(shown, QStringList({"False", "True", "False", c.tabSize}))
        << "the dialog opens on the settings";
    EXPECT_EQ(settings(), c.settings);
    EXPECT_EQ(allWritten(), c.written);
    // One unmarked setting is enough to make allWritten() false, so where nothing may be written
    // each of the four is checked by itself.
    if (!c.written) {
        for (const char *name : {"Abbreviations", "KeywordCompletion", "AutoIndent", "TabSize"})
            EXPECT_FALSE(AppSettings->Get(name)->Modified) << name;
    }
    // Saves now and not in the folder's destructor, because the file must be read while the folder
    // still exists.
    folder.endRun();
    EXPECT_EQ(folder.stored("TabSize"), c.settings[3]);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorOptionsDialogTest, ::testing::ValuesIn(optionsCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EditorOptionsFormTest, TheDialogAsItIsLaidOut)
{
    // No setting lines are given, so the checks at the end see the defaults: a tab size of 8 and
    // three checked boxes.
    AppTestFolder folder;
    TEditorOptionsForm form;
    EXPECT_EQ(form.windowTitle(), "Editor Options");
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.TabSizeEdit->isReadOnly()) << "the tab size is never typed";
    EXPECT_EQ(form.TabUpDown->Minimum(), 1);
    EXPECT_EQ(form.TabUpDown->Maximum(), 8);
    EXPECT_TRUE(form.Button1->isDefault());
    EXPECT_EQ(form.Button1->text(), "&OK");
    EXPECT_EQ(form.Button2->text(), "&Cancel");
    EXPECT_EQ(form.AbbCheck->text(), "Macro &Abbreviations");
    EXPECT_EQ(form.SQLCompletionCheck->text(), "SQL Completion");
    EXPECT_EQ(form.AutoIndentCheck->text(), "Auto-indent");
    // The defaults reach the controls.
    form.ReadSettings();
    EXPECT_EQ(form.TabSizeEdit->text(), "8");
    EXPECT_TRUE(form.AbbCheck->isChecked());
    EXPECT_TRUE(form.SQLCompletionCheck->isChecked());
    EXPECT_TRUE(form.AutoIndentCheck->isChecked());
}

TEST(EditorOptionsFormTest, ManyRunsLeaveNoDialogBehind)
{
    AppTestFolder folder;
    QWidget owner;
    owner.show();
    Application::instance()->setActiveFormForTesting(&owner);
    for (int run = 0; run < 5; ++run) {
        // Even runs cancel and odd runs confirm, so runs 0, 2 and 4 return false and runs 1 and 3
        // true.
        ModalDialogDriver<TEditorOptionsForm> driver(run % 2 ? clickOk : clickCancel);
        EXPECT_EQ(EditorOptionsDialog(), run % 2 == 1);
    }
    Application::instance()->setActiveFormForTesting(nullptr);
    // A leftover form could be held by the global pointer, be a child of the owner, or be a
    // top-level window elsewhere; each possibility is checked.
    EXPECT_EQ(EditorOptionsForm, nullptr);
    EXPECT_TRUE(owner.findChildren<TEditorOptionsForm *>().isEmpty());
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TEditorOptionsForm *>(widget), nullptr);
}

} // namespace
