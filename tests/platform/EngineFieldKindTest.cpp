/*
 * Checks which kind the data set classes report for a column, and how their cursor moves through a
 * result. The fixture connects an EngineDatabase through the test alias; tables and queries then
 * borrow it by pointer, so they must go away before it does. Being locals of the test bodies, they
 * do. The tests run on SQLite and PostgreSQL, with expectations that differ just where the engines
 * type an expression differently.
 */
#include "EngineFieldKind.h"
#include "EngineDataSet.h"
#include "EngineDatabase.h"
#include "EngineQuery.h"
#include "EngineTable.h"
#include "EngineTestDatabase.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EngineFieldKindTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        // The base SetUp may have failed or skipped the test, and then db must not be used for the
        // connection.
        if (HasFatalFailure() || IsSkipped())
            return;
        database = std::make_unique<EngineDatabase>();
        database->setDatabaseName("KINDS");
        database->setAliasName(EngineTestDatabase::Alias);
        database->addParam("USER NAME=" + db->user());
        database->addParam("PASSWORD=" + db->password());
        database->open();
    }

    // "name: kind" for every field of the data set.
    static QStringList kindsOf(const EngineDataSet &dataSet)
    {
        QStringList kinds;
        for (int i = 0; i < dataSet.fieldCount(); ++i)
            kinds.append(dataSet.fieldNames()[i] + ": "
                         + engineFieldKindName(dataSet.fieldKind(i)));
        return kinds;
    }

    // Stays empty when SetUp returns early. As a member of the derived fixture it is destroyed
    // before the members of the base class.
    std::unique_ptr<EngineDatabase> database;
};

// Each kind as both engines declare it, read from a table and from a query over it.
TEST_P(EngineFieldKindTest, EachDeclaredTypeGivesItsKind)
{
    const bool pg = db->isPostgres();
    // The engines name two types differently, so those are filled in. The inserted row leaves the
    // columns from b onwards NULL, so their kinds must come from the declaration, not from a
    // value.
    db->execute({QStringLiteral("CREATE TABLE kinds (t VARCHAR(20), m TEXT, i INTEGER, b BIGINT, "
                                "d NUMERIC(10,2), f %1, dt DATE, tm TIME, ts TIMESTAMP, "
                                "ok BOOLEAN, raw %2)")
                     .arg(pg ? "DOUBLE PRECISION" : "REAL", pg ? "BYTEA" : "BLOB"),
                 "INSERT INTO kinds (t, m, i) VALUES ('a', 'long text', 1)"});
    const QStringList expected = {
        "t: text",  "m: memo",  "i: integer",    "b: integer",  "d: decimal",  "f: decimal",
        "dt: date", "tm: time", "ts: date-time", "ok: Boolean", "raw: binary",
    };

    EngineTable table;
    table.setDatabase(database.get());
    table.setTableName("kinds");
    table.open();
    EXPECT_EQ(kindsOf(table), expected);

    EngineQuery query;
    query.setDatabase(database.get());
    // The one row has i = 1, so this query returns nothing and its kinds cannot come from data.
    query.setSql({"SELECT * FROM kinds WHERE i = 99"});
    query.open();
    EXPECT_EQ(kindsOf(query), expected) << "an empty result still knows its kinds";
}

TEST_P(EngineFieldKindTest, ExpressionsTakeTheKindOfTheirValues)
{
    EngineQuery query;
    query.setDatabase(database.get());
    query.setSql({"SELECT 1 + 1 AS n, 'a' || 'b' AS s, 2.5 * 2 AS x FROM customers WHERE id = 1"});
    query.open();
    // PostgreSQL types every expression; SQLite's text expression has no length, but no
    // declared type either, so it is plain text.
    const QStringList expected
        = {"n: integer", "s: " + QString(db->isPostgres() ? "memo" : "text"), "x: decimal"};
    EXPECT_EQ(kindsOf(query), expected);
    query.close();
    // Index 0 is out of range once the query is closed, and the answer falls back to Text.
    EXPECT_EQ(query.fieldKind(0), EngineFieldKind::Text) << "a closed data set has no fields";
}

TEST_P(EngineFieldKindTest, MoveToPutsTheCursorOnAnyRowAndSaysSo)
{
    // Builds one INSERT with 600 rows, "(1),(2),...", so that the result is longer than the first
    // fetch.
    QStringList values;
    for (int i = 1; i <= 600; ++i)
        values.append(QStringLiteral("(%1)").arg(i));
    db->execute(
        {"CREATE TABLE numbers (n INTEGER)", "INSERT INTO numbers VALUES " + values.join(',')});
    EngineQuery query;
    query.setDatabase(database.get());
    query.setSql({"SELECT n FROM numbers ORDER BY n"});
    query.open();
    // Created after the open, so signals sent while opening are not counted.
    QSignalSpy moves(&query, &EngineDataSet::currentRowChanged);

    query.moveTo(520); // past the rows fetched with the open
    // Record numbers start at 0 while the values start at 1, so row 520 holds 521.
    EXPECT_EQ(query.recordNumber(), 520);
    EXPECT_EQ(query.field(0).asString(), "521");
    query.moveTo(2);
    EXPECT_EQ(query.field(0).asString(), "3");
    query.moveTo(2);
    query.next();
    EXPECT_EQ(query.field(0).asString(), "4");
    // A target past the end stops after the last row, where the record number equals the row count
    // of 600.
    query.moveTo(10000);
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.recordNumber(), 600);
    // The four moves go to 520, 2, 3 and 600; the second moveTo(2) sends no signal.
    ASSERT_EQ(moves.count(), 4) << "moving to the row the cursor is on is no move";
    EXPECT_EQ(moves.at(3).at(0).toInt(), 600);
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(EngineFieldKindTest);

} // namespace
