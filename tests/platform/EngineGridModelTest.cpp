/*
 * Drives a grid model over engine queries and tables, up to a real QTableView. The fixture joins a
 * connected database to a query and the query to the model; the tests then act on the data set and
 * expect the model to follow its opening, fetching, closing and destruction. A query's rows arrive
 * in parts through canFetchMore and fetchMore, while a table shows its first page and then its
 * counted total. The last test lets a row fail in the middle of fetching and looks at what is
 * reported and what stays.
 */
#include "EngineGridModel.h"

#include "Application.h"
#include "EngineDatabase.h"
#include "EngineQuery.h"
#include "EngineTable.h"
#include "EngineTestDatabase.h"
#include "Exception.h"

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
        // A fatal failure or skip in the base only leaves the base's own SetUp, so without this
        // check the lines below would go on with a test database that may not be ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        database.setAliasName(EngineTestDatabase::Alias);
        database.setParams({"USER NAME=" + db->user(), "PASSWORD=" + db->password()});
        database.open();
        query.setDatabase(&database);
        model.setDataSet(&query);
    }

    // Members are destroyed in reverse order: the model first, then the query it shows, then the
    // connection that the query uses.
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
    // The data set is destroyed while the model still shows it, so the model has to let go of it
    // unasked.
    other.reset();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_P(EngineGridModelTest, FetchesRowsLazilyAsAViewScrolls)
{
    db->execute(
        {"CREATE TABLE numbers (n INTEGER)", "INSERT INTO numbers SELECT 1 UNION ALL SELECT 2"});
    // Each round adds as many rows as there are, shifted by their count: 1, 2 gain 3, 4, then 5 to
    // 8. Ten doublings of 2 rows give 2048, numbered without gaps, so the last row's value equals
    // the total.
    for (int i = 0; i < 10; ++i)
        db->execute({"INSERT INTO numbers SELECT n + (SELECT count(*) FROM numbers) FROM numbers"});
    query.setSql({"SELECT n FROM numbers ORDER BY n"});
    query.open();
    const int total = 2048;
    EXPECT_LT(model.rowCount(), total);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));

    // Made after the open, so it counts only insertions caused by fetchMore.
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
    // Here the cursor does the fetching and nobody calls the model's fetchMore, so the model must
    // learn of the new rows from the data set.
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
    // The model leaves the fixture's query for a local table. The table is destroyed before the
    // model, which must survive that.
    model.setDataSet(&table);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    EXPECT_EQ(model.rowCount(), EngineDataSet::FetchChunk) << "the first page at once";
    // Waiting runs the event loop, which the view and model need to get from the first page to the
    // full count.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 5000; }, 1000))
        << "then every row, counted";
    view.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.currentIndex().row(), 4999);
    EXPECT_EQ(model.data(view.currentIndex()).toString(), "5000");
    // Jumping to the end must not leave the rows passed over in memory.
    EXPECT_LE(table.heldRowCount(), EngineDataSet::CachedPages * EngineDataSet::FetchChunk);
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(EngineGridModelTest);

// SQLite works a result out row by row as it is fetched, so a row can fail while the grid
// scrolls, long after the open succeeded. Qt's view asks for the rows and would drop an
// exception; the failure goes to the application's handler, as any failure outside a
// command does.
TEST(EngineSqliteGridModelTest, ARowThatFailsWhileTheGridScrollsIsReported)
{
    EngineTestDatabase db(TestDriver::SQLite);
    db.execute({"CREATE TABLE numbers (n INTEGER)",
                "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 600) "
                "INSERT INTO numbers SELECT n FROM c"});
    EngineDatabase database;
    database.setAliasName(EngineTestDatabase::Alias);
    database.open();
    EngineQuery query;
    query.setDatabase(&database);
    // The smallest 64-bit integer has no positive counterpart, so abs fails with "integer
    // overflow" from row 301 on. It is written as a subtraction because 9223372036854775808 does
    // not fit an integer literal and would be read as a real.
    query.setSql({"SELECT CASE WHEN n > 300 THEN abs(-9223372036854775807 - 1) ELSE n END "
                  "FROM numbers"});
    query.open();
    EngineGridModel model;
    model.setDataSet(&query);

    Application *app = Application::instance();
    QStringList reported;
    app->OnException = [&](const std::exception &error) {
        const auto *engineError = dynamic_cast<const EDBEngineError *>(&error);
        reported.append(engineError ? engineError->message() : QString::fromUtf8(error.what()));
    };
    // This loop ends only if canFetchMore turns false after the failure.
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    // Asking again after the failure must not report it a second time.
    model.fetchMore(QModelIndex());
    // The handler refers to the local list, so it must be removed before the test returns.
    app->OnException = nullptr;

    EXPECT_EQ(reported, QStringList {"integer overflow"}) << "once";
    EXPECT_EQ(model.rowCount(), 300) << "the rows before the failure stay";
}

} // namespace
