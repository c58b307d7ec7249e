#include "EngineTable.h"

#include "EngineDatabase.h"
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
    EXPECT_FALSE(table.isActive());
    table.open();
    EXPECT_EQ(rows(), 1);
}

TEST_P(EngineTableTest, NamesAreQuotedNotPasted)
{
    db->execute({"CREATE TABLE \"odd \"\"name\"\" table\" (a INTEGER)",
                 "INSERT INTO \"odd \"\"name\"\" table\" VALUES (1)"});
    table.setTableName("odd \"name\" table");
    table.open();
    EXPECT_EQ(rows(), 1);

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
    database.close();
    table.setTableName("customers");
    try {
        table.open();
        FAIL();
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.errorCode(), EngineStatus::NotConnected);
    }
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
    table.setTableName("s2.items");
    table.open();
    int count = 0;
    for (; !table.eof(); table.next())
        ++count;
    EXPECT_EQ(count, 2);
}

} // namespace
