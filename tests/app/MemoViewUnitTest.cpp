/*
 * Drives the memo window beside a grid on a live table and checks that its text, caption and
 * visibility follow the bound field. The fixture runs on both database engines: a key press moves
 * the grid's current row, that moves the table's cursor, and the window shows the field of the new
 * record. A separate test without a database covers the global pointer to the window and what the
 * routines do when there is no window.
 */
#include "MemoViewUnit.h"

#include "EngineDataSet.h"
#include "EngineDataSource.h"
#include "EngineDatabase.h"
#include "EngineGridCursor.h"
#include "EngineGridModel.h"
#include "EngineTable.h"
#include "EngineTestDatabase.h"
#include "QzExceptionUnit.h"

#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A data grid over the table memos of either engine, moving the table's cursor as a
// data-aware grid does, and the memo view window beside it.
class MemoViewTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        // A fatal failure or a skip in the base class only returns from its own SetUp, so it has
        // to be asked for here before db is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        db->execute({"CREATE TABLE memos (id INTEGER, title VARCHAR(20), body TEXT)",
                     "INSERT INTO memos VALUES (1, 'one', 'first memo'), "
                     "(2, 'two', 'line one\nline two'), (3, 'three', NULL), (4, 'four', 'last')"});
        database.setDatabaseName("MEMODB");
        database.setAliasName(EngineTestDatabase::Alias);
        database.addParam("USER NAME=" + db->user());
        database.addParam("PASSWORD=" + db->password());
        database.open();
        table.setDatabase(&database);
        // A table this new gives its rows back in the order they went in, on both engines.
        table.setTableName("memos");
        model.setDataSet(&table);
        grid.setModel(&model);
        // The model and the link from grid row to table cursor are in place before the table
        // opens, so the later row changes move the cursor.
        FollowGridCurrentRow(grid);
        table.open();
        grid.resize(400, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        // Starting on row 0 makes the key presses easy to count: one Down is the record with id 2.
        grid.setCurrentIndex(model.index(0, 0));
        memo = std::make_unique<TMemoViewForm>();
    }

    int bodyColumn() const { return table.fieldIndex("body"); }
    QString shown() const { return memo->MemoDisplay->toPlainText(); }
    void keyToRow(Qt::Key key) { QTest::keyClick(&grid, key); }

    // Members are destroyed in reverse order, so the memo window goes first, then the grid, the
    // model, the table and the database. Keep each one declared after what it is bound to.
    EngineDatabase database;
    EngineTable table;
    EngineGridModel model;
    QTableView grid;
    std::unique_ptr<TMemoViewForm> memo;
};

TEST_P(MemoViewTest, FollowsTheGridsCurrentRecord)
{
    // Constructing the form sets the global that the free routines act on; no test assigns it.
    ASSERT_EQ(MemoViewForm, memo.get());
    EXPECT_FALSE(memo->isVisible());
    ASSERT_EQ(table.fieldKind(bodyColumn()), EngineFieldKind::Memo);
    ASSERT_EQ(table.fieldKind(table.fieldIndex("title")), EngineFieldKind::Text);

    ShowMemoView(&table, "body");
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->windowTitle(), "Memo View: body");
    EXPECT_EQ(shown(), "first memo");

    keyToRow(Qt::Key_Down);
    EXPECT_EQ(shown(), "line one\nline two");
    keyToRow(Qt::Key_Down);
    EXPECT_EQ(shown(), "") << "a NULL memo shows nothing";
    keyToRow(Qt::Key_Down);
    EXPECT_EQ(shown(), "last");

    // The grid's column changes to one of another kind: only the caption changes.
    ShowMemoView();
    EXPECT_EQ(memo->windowTitle(), "Memo View");
    keyToRow(Qt::Key_Up);
    keyToRow(Qt::Key_Up);
    EXPECT_EQ(shown(), "line one\nline two") << "the memo goes on following the record";

    // The table opened again starts at its first record.
    table.close();
    // Closing empties the display but keeps the binding: after the reopening the first memo
    // appears without another ShowMemoView.
    EXPECT_EQ(shown(), "");
    table.open();
    EXPECT_EQ(shown(), "first memo");
}

TEST_P(MemoViewTest, DetachAndHideUnbind)
{
    ShowMemoView(&table, "body");
    keyToRow(Qt::Key_Down);
    DetachMemoView();
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->windowTitle(), "Memo View");
    EXPECT_EQ(shown(), "");
    // The grid still moves, from the second record to the third. That is why binding to the title
    // below shows "three".
    keyToRow(Qt::Key_Down);
    EXPECT_EQ(shown(), "") << "unbound, it follows nothing";

    ShowMemoView(&table, "title");
    EXPECT_EQ(memo->windowTitle(), "Memo View: title");
    EXPECT_EQ(shown(), "three");

    HideMemoView();
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(memo->windowTitle(), "Memo View: title") << "hiding keeps the caption";
    // Hiding through the routine switches the data source off, while the close box, tested below,
    // leaves it on.
    EXPECT_FALSE(memo->MemoDataSource->isEnabled());
    DetachMemoView();
    EXPECT_FALSE(memo->isVisible()) << "detaching a hidden window leaves it hidden";

    // Its close box only hides it, and leaves the binding as it was.
    ShowMemoView(&table, "body");
    memo->close();
    EXPECT_FALSE(memo->isVisible());
    EXPECT_TRUE(memo->MemoDataSource->isEnabled());
    EXPECT_EQ(MemoViewForm, memo.get());
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(MemoViewTest);

TEST(MemoViewFormTest, IsAReadOnlyToolWindowThatTheRoutinesNeed)
{
    // This holds only while no other form is alive, so a form left over from an earlier test would
    // show here.
    EXPECT_EQ(MemoViewForm, nullptr);
    EXPECT_THROW(ShowMemoView(), QzPreconditionFailure);
    EXPECT_NO_THROW(DetachMemoView());
    EXPECT_NO_THROW(HideMemoView());
    {
        TMemoViewForm form;
        EXPECT_EQ(form.windowTitle(), "Memo View");
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(form.MemoDisplay->isReadOnly());
        EXPECT_EQ(form.MemoDisplay->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(form.MemoDisplay->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(form.MemoDataSource->dataSet(), nullptr);
        // The call that threw without a form now succeeds, even with no data set to bind.
        EXPECT_NO_THROW(ShowMemoView());
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.MemoDisplay->toPlainText(), "");
    }
    EXPECT_EQ(MemoViewForm, nullptr) << "the window that goes takes the global with it";
    // The exception is caught by hand because its message is compared too; FAIL covers the case
    // where nothing is thrown.
    try {
        ShowMemoView();
        FAIL() << "no precondition failure";
    } catch (const QzPreconditionFailure &failure) {
        EXPECT_EQ(failure.Message, "QzLibrary Precondition Failure: No TMemoViewForm instance");
    }
}

} // namespace
