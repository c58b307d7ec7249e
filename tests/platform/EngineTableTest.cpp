#include "EngineTable.h"

#include "EngineDatabase.h"
#include "EngineQuery.h"
#include "EngineStatus.h"
#include "EngineTestDatabase.h"
#include "Exception.h"

#include <gtest/gtest.h>

namespace {

class EngineTableTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        database.setDatabaseName("ACTIVEDATABASE");
        database.setAliasName(EngineTestDatabase::Alias);
        database.setParams({"USER NAME=" + db->user(), "PASSWORD=" + db->password()});
        database.open();
        table.setDatabase(&database);
    }

    int rows()
    {
        // Walks from the first row whatever the position was, and leaves the cursor at the end.
        int count = 0;
        for (table.first(); !table.eof(); table.next())
            ++count;
        return count;
    }

    EngineDatabase database;
    EngineTable table;
};

TEST_P(EngineTableTest, OpensEveryRowOfATableOrView)
{
    table.setTableName("customers");
    table.open();
    EXPECT_EQ(table.fieldNames(), QStringList({"id", "name", "balance", "note"}));
    EXPECT_EQ(rows(), 2);
    table.setTableName("rich_customers");
    // Giving another name closes the table, so it must be opened again before use.
    EXPECT_FALSE(table.isActive());
    table.open();
    EXPECT_EQ(rows(), 1);
}

TEST_P(EngineTableTest, NamesAreQuotedNotPasted)
{
    // Inside a quoted SQL name a doubled quote stands for one, so this creates the table that is
    // named below with single ones.
    db->execute({"CREATE TABLE \"odd \"\"name\"\" table\" (a INTEGER)",
                 "INSERT INTO \"odd \"\"name\"\" table\" VALUES (1)"});
    table.setTableName("odd \"name\" table");
    table.open();
    EXPECT_EQ(rows(), 1);

    // The whole text is taken as one name, which no table has; the count afterwards shows that the
    // second half was not run.
    table.setTableName("orders; DROP TABLE customers");
    EXPECT_THROW(table.open(), EDBEngineError);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM customers").toInt(), 2);
}

TEST_P(EngineTableTest, AMissingTableFails)
{
    table.setTableName("nosuch");
    try {
        table.open();
        FAIL();
    } catch (const EDBEngineError &error) {
        EXPECT_TRUE(error.message().contains("nosuch")) << error.message().toStdString();
    }
    EXPECT_FALSE(table.isActive());
}

TEST_P(EngineTableTest, NeedsAConnectedDatabase)
{
    // The table keeps its database, which is now closed, so the open must fail with its own status
    // and not with a message from the engine.
    database.close();
    table.setTableName("customers");
    try {
        table.open();
        FAIL();
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.errorCode(), EngineStatus::NotConnected);
    }
}

// Rows 1 to count of a one-column table, in that order on both engines.
void fillNumbers(EngineTestDatabase &db, int count)
{
    db.execute({"CREATE TABLE numbers (n INTEGER)",
                QStringLiteral("INSERT INTO numbers (n) WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                               "SELECT n + 1 FROM c WHERE n < %1) SELECT n FROM c")
                    .arg(count)});
}

TEST_P(EngineTableTest, ABigTableKnowsAllItsRowsAndHoldsOnlyAFew)
{
    const int total = 6000;
    const int bound = EngineDataSet::CachedPages * EngineDataSet::FetchChunk;
    // With a total within the bound, the check on held rows below would prove nothing.
    ASSERT_GT(total, bound);
    fillNumbers(*db, total);
    table.setTableName("numbers");
    table.open();
    EXPECT_EQ(table.fetchedRowCount(), EngineDataSet::FetchChunk) << "the first page at once";
    EXPECT_TRUE(table.canFetchMore());
    // One row is asked for, but the table counts its rows and makes the whole remainder known at
    // once.
    EXPECT_EQ(table.fetchMore(1), total - EngineDataSet::FetchChunk) << "then the count";
    EXPECT_EQ(table.fetchedRowCount(), total);
    EXPECT_FALSE(table.canFetchMore());
    EXPECT_EQ(table.value(total - 1, 0).toInt(), total) << "the last row at once";
    EXPECT_EQ(table.value(0, 0).toInt(), 1);
    // Rows are numbered from 0, so the total itself is one past the last row and gives an invalid
    // value.
    EXPECT_EQ(table.value(total, 0), QVariant());

    qlonglong sum = 0;
    int count = 0;
    for (table.first(); !table.eof(); table.next()) {
        sum += table.field(0).value().toInt();
        ++count;
        // Checked at each step, as the limit must hold during the walk and not just at its end.
        // The assertion stops at the first breach.
        ASSERT_LE(table.heldRowCount(), bound);
    }
    EXPECT_EQ(count, total);
    // The sum of 1 to 6000 is 6000 * 6001 / 2 = 18003000. Together with the count it catches a row
    // read twice in place of another, which the count alone would miss.
    EXPECT_EQ(sum, qlonglong(total) * (total + 1) / 2);
    // Opened anew and walked without a call to fetchMore, so the cursor itself has to get beyond
    // the first page.
    table.open();
    int walked = 0;
    for (table.first(); !table.eof(); table.next())
        ++walked;
    EXPECT_EQ(walked, total) << "the cursor counts the rows when it passes the first page";
    table.moveTo(10);
    EXPECT_EQ(table.field(0).value().toInt(), 11);
}

TEST_P(EngineTableTest, AShownTableLeavesItsConnectionAndOthersFree)
{
    fillNumbers(*db, 3000);
    table.setTableName("numbers");
    table.open();
    // Makes the full count known, so that row 2999 can be read below without walking there.
    table.fetchMore(1);
    database.startTransaction();
    EXPECT_EQ(table.value(2999, 0).toInt(), 3000) << "a page read inside a transaction";
    EngineQuery statement;
    statement.setDatabase(&database);
    statement.setSql({"INSERT INTO numbers VALUES (3001)"});
    statement.execSQL();
    EXPECT_NO_THROW(database.commit());

    EngineDatabase other;
    other.setDatabaseName("OTHER");
    other.setAliasName(EngineTestDatabase::Alias);
    other.setParams({"USER NAME=" + db->user(), "PASSWORD=" + db->password()});
    other.open();
    other.startTransaction();
    EngineQuery elsewhere;
    elsewhere.setDatabase(&other);
    elsewhere.setSql({"DELETE FROM numbers WHERE n > 3000"});
    elsewhere.execSQL();
    EXPECT_NO_THROW(other.commit()) << "no read lock is left behind by the shown table";
    // The other connection removed only the row above 3000, so the earlier positions still hold
    // the same values.
    EXPECT_EQ(table.value(1500, 0).toInt(), 1501);
}

// Every row shown comes from the one reading of the table: what others delete or drop
// afterwards neither blanks nor shifts the rows already read.
TEST_P(EngineTableTest, RowsOfTheOneReadingStayWhenTheTableChanges)
{
    fillNumbers(*db, 1000);
    table.setTableName("numbers");
    table.open();
    table.fetchMore(1);
    db->execute({"DELETE FROM numbers WHERE n > 300"});
    EXPECT_EQ(table.value(299, 0).toInt(), 300);
    EXPECT_EQ(table.value(500, 0).toInt(), 501);
    db->execute({"DROP TABLE numbers"});
    EXPECT_EQ(table.value(900, 0).toInt(), 901);
    EXPECT_EQ(table.value(1000, 0), QVariant());
    EXPECT_TRUE(table.fetchError().isEmpty()) << table.fetchError().toStdString();
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(EngineTableTest);

TEST(EnginePostgresTableTest, OpensATableOutsidePublicByItsListedName)
{
    QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
    EngineTestDatabase db(TestDriver::PostgreSQL);
    db.execute({"CREATE SCHEMA s2", "CREATE TABLE s2.items (a INTEGER)",
                "INSERT INTO s2.items VALUES (1), (2)"});
    EngineDatabase database;
    database.setAliasName(EngineTestDatabase::Alias);
    database.setParams({"USER NAME=" + db.user(), "PASSWORD=" + db.password()});
    database.open();
    EngineTable table;
    table.setDatabase(&database);
    // Here the dot parts schema and table. Quoted as one name, "s2.items" would not be found.
    table.setTableName("s2.items");
    table.open();
    int count = 0;
    // After the open the cursor already stands on the first row, so the walk needs no call to
    // first.
    for (; !table.eof(); table.next())
        ++count;
    EXPECT_EQ(count, 2);
}

} // namespace
