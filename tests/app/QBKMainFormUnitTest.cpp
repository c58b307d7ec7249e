#include "QBKMainFormUnit.h"

#include "WorkbenchFixture.h"

#include "QzScrollingStatusDisplayUnit.h"
#include "QzSplitPanelUnit.h"
#include "QzTabbedListUnit.h"
#include "UserDialogs.h"

#include <QComboBox>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(MainWindowStartTest, AStartWithoutArgumentsOpensOneUntitledScript)
{
    Workbench bench;
    bench.start();
    EXPECT_EQ(bench.main->windowTitle(), "Quillbrook");
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));
    EXPECT_EQ(bench.status(), "Quillbrook Version 1.2");
    EXPECT_EQ(bench.main->ClickerPanel->SplitterPosition(), 300);
    EXPECT_EQ(bench.main->focusWidget(), bench.edit());
    EXPECT_TRUE(bench.main->DataViewGrid->isVisible());
    EXPECT_FALSE(bench.main->SQLExecStatus->isVisible());
    EXPECT_EQ(bench.main->ObjectTabs->count(), 2);
    EXPECT_EQ(bench.main->ObjectTabs->tabText(0), "Tables");
    EXPECT_EQ(bench.main->ObjectTabs->tabText(1), "Views");
    EXPECT_NE(bench.main->TableList(), nullptr);
    EXPECT_NE(bench.main->ViewList(), nullptr);
    EXPECT_EQ(bench.main->DatabaseCombo->findText("TESTDB: SQLITE"), 0);
    EXPECT_EQ(bench.main->DatabaseCombo->currentIndex(), -1);
}

TEST(MainWindowStartTest, TheToolbarHasItsTwelveButtonsWithTheirHints)
{
    Workbench bench;
    bench.start();
    const struct
    {
        const char *name;
        const char *hint;
    } buttons[] = {
        {"NewFileButton", "New script"},
        {"OpenFileButton", "Open script"},
        {"SaveFileButton", "Save script"},
        {"PrintButton", "Print script"},
        {"CommentOutButton", "Comment out"},
        {"ParensButton", "Parenthesise"},
        {"ExecSQLTextButton", "Execute text"},
        {"ExecSQlScriptButton", "Execute script"},
        {"ReefreshSQLButton", "Refresh database"},
        {"DisconnectButton", "Disconnect"},
        {"SQLHelpButton", ""},
        {"HelpButton", "Help"},
    };
    const QList<QToolButton *> found
        = bench.main->Panel1->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(found.size(), 12);
    for (const auto &expected : buttons) {
        SCOPED_TRACE(expected.name);
        const auto *button = bench.main->findChild<QToolButton *>(expected.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), expected.hint);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
}

} // namespace
