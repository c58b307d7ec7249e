/*
 * Drives the macro rename dialog as a user would and checks what it hands back. Each test gives
 * runRename a current name and a step; the step types and clicks in the open form, and the test
 * then looks at the returned answer and name. A step has to end by closing the dialog, since the
 * call that shows it does not return before.
 */
#include "RenameMacroUnit.h"

#include "ModalDialogDriver.h"
#include "QzStatusBarUnit.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Driver = ModalDialogDriver<TRenameMacroForm>;

struct RenameResult
{
    bool ok = false;
    QString newName;
};

RenameResult runRename(const QString &current, const Driver::Step &step)
{
    RenameResult result;
    // A marker: if the dialog never wrote to the name, the tests would find this word instead of
    // the text they expect.
    result.newName = "untouched";
    // The driver must exist before the call below, because that call blocks until the step has
    // closed the dialog.
    const Driver driver(RenameMacroForm, step);
    result.ok = RenameMacroDialog(current, result.newName);
    EXPECT_TRUE(driver.dialogShown());
    return result;
}

TEST(RenameMacroTest, ShowsTheCurrentKeyAndTakesTheNewOne)
{
    const RenameResult result = runRename("sel sf", [](TRenameMacroForm &form) {
        EXPECT_EQ(form.windowTitle(), "Rename Macro");
        EXPECT_EQ(form.CurrentName->text(), "sel sf");
        EXPECT_TRUE(form.CurrentName->isReadOnly());
        EXPECT_EQ(form.CurrentName->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(form.NewName->text(), "");
        form.NewName->setFocus();
        QTest::keyClicks(form.NewName, "  choose sf ");
        // OK is the default button.
        QTest::keyClick(form.NewName, Qt::Key_Return);
    });
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.newName, "choose sf");
}

TEST(RenameMacroTest, ABadNewKeyIsRefusedOnTheDialogsOwnBar)
{
    // The current name is "sel sf" throughout. Both "SEL SF" and "  sel sf " count as the same
    // name, so the comparison trims and ignores letter case.
    const struct
    {
        const char *name;
        QString newName;
        QString error;
    } cases[] = {
        {"empty", "", "New name is empty"},
        {"blank", "   ", "New name is empty"},
        {"another letter case", "SEL SF", "Macro names are the same"},
        {"blanks around it", "  sel sf ", "Macro names are the same"},
        {"a colon", "sel:x", R"(New name cannot contain ":", "=", "[", "]" or a line break)"},
        {"an equals sign", "a=b", R"(New name cannot contain ":", "=", "[", "]" or a line break)"},
        {"a bracket", "[a]", R"(New name cannot contain ":", "=", "[", "]" or a line break)"},
    };
    for (const auto &c : cases) {
        const RenameResult result = runRename("sel sf", [&](TRenameMacroForm &form) {
            Driver::typeInto(form.NewName, c.newName);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            EXPECT_EQ(form.Status->text().trimmed(), c.error) << c.name;
            EXPECT_EQ(form.Status->textColor(), QColor(Qt::red)) << c.name;
            EXPECT_TRUE(form.isVisible()) << c.name;
            EXPECT_TRUE(form.NewName->hasFocus()) << c.name;
            // The refused click left the dialog open, so the step has to close it here or
            // runRename would not return.
            QTest::mouseClick(form.Button2, Qt::LeftButton);
        });
        EXPECT_FALSE(result.ok) << c.name;
        // With "  sel sf " typed the caller gets "sel sf" beside a false answer, so the answer
        // must be tested before the name is used.
        EXPECT_EQ(result.newName, c.newName.trimmed()) << c.name << ": given back either way";
    }
}

TEST(RenameMacroTest, EscapeCancels)
{
    const RenameResult result = runRename("sel sf", [](TRenameMacroForm &form) {
        Driver::typeInto(form.NewName, "other");
        QTest::keyClick(form.NewName, Qt::Key_Escape);
    });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.newName, "other");
}

} // namespace
