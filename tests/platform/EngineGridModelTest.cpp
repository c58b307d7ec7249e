#include "EngineGridModel.h"

#include "EngineDatabase.h"
#include "EngineQuery.h"
#include "EngineTable.h"
#include "EngineTestDatabase.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EngineGridModelTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        database.setAliasName(EngineTestDatabase::Alias);
        database.setParams({"USER NAME=" + db->user(), "PASSWORD=" + db->password()});
        database.open();
        query.setDatabase(&database);
        model.setDataSet(&query);
    }

    EngineDatabase database;
    EngineQuery query;
    EngineGridModel model;
};

TEST_P(EngineGridModelTest, ShowsTheOpenResultWithFieldNamesAsHeaders)
{
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    query.setSql({"SELECT id, name, note FROM customers ORDER BY id"});
    query.open();
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "name");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "Bob");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QString()) << "NULL shows as nothing";
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_P(EngineGridModelTest, EmptiesWhenTheDataSetClosesOrGoes)
{
    query.setSql({"SELECT * FROM customers"});
    query.open();
    query.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);

    auto other = std::make_unique<EngineQuery>();
    other->setDatabase(&database);
    other->setSql({"SELECT * FROM customers"});
    other->open();
    model.setDataSet(other.get());
    EXPECT_EQ(model.rowCount(), 2);
    other.reset();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_P(EngineGridModelTest, FetchesRowsLazilyAsAViewScrolls)
{
    db->execute(
        {"CREATE TABLE numbers (n INTEGER)", "INSERT INTO numbers SELECT 1 UNION ALL SELECT 2"});
    for (int i = 0; i < 10; ++i)
        db->execute({"INSERT INTO numbers SELECT n + (SELECT count(*) FROM numbers) FROM numbers"});
    query.setSql({"SELECT n FROM numbers ORDER BY n"});
    query.open();
    const int total = 2048;
    EXPECT_LT(model.rowCount(), total);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), total);
    EXPECT_EQ(model.data(model.index(total - 1, 0)).toInt(), total);
    if (!db->isPostgres()) {
        EXPECT_GT(inserted.count(), 1);
    }
}

TEST_P(EngineGridModelTest, RowsTheCursorFetchedAppearInTheGrid)
{
    db->execute({"CREATE TABLE numbers (n INTEGER)"});
    QStringList values;
    for (int i = 1; i <= 600; ++i)
        values.append(QStringLiteral("(%1)").arg(i));
    db->execute({"INSERT INTO numbers VALUES " + values.join(',')});
    query.setSql({"SELECT n FROM numbers"});
    query.open();
    while (!query.eof())
        query.next();
    EXPECT_EQ(model.rowCount(), 600);
}

TEST_P(EngineGridModelTest, AViewOverTheModelShowsTheRows)
{
    query.setSql({"SELECT * FROM customers"});
    query.open();
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    EXPECT_EQ(view.model()->rowCount(), 2);
    EXPECT_EQ(view.horizontalHeader()->count(), 4);
}

TEST_P(EngineGridModelTest, CtrlEndOnABigTableGoesToItsLastRowAtOnce)
{
    db->execute({"CREATE TABLE numbers (n INTEGER)",
                 "INSERT INTO numbers (n) WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                 "SELECT n + 1 FROM c WHERE n < 5000) SELECT n FROM c"});
    EngineTable table;
    table.setDatabase(&database);
    table.setTableName("numbers");
    table.open();
    model.setDataSet(&table);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    EXPECT_EQ(model.rowCount(), EngineDataSet::FetchChunk) << "the first page at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 5000; }, 1000))
        << "then every row, counted";
    view.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.currentIndex().row(), 4999);
    EXPECT_EQ(model.data(view.currentIndex()).toString(), "5000");
    EXPECT_LE(table.heldRowCount(), EngineDataSet::CachedPages * EngineDataSet::FetchChunk);
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(EngineGridModelTest);

} // namespace
