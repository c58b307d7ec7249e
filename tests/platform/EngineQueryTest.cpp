#include "EngineQuery.h"

#include "EngineDatabase.h"
#include "EngineStatus.h"
#include "EngineTestDatabase.h"
#include "Exception.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class EngineQueryTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        database = connect("ACTIVEDATABASE");
        query.setDatabase(database.get());
    }

    // Each row as its fields' texts, each followed by two blanks.
    QStringList rowTexts(EngineQuery &q)
    {
        QStringList rows;
        // Starts again from the first row wherever the cursor stood, and leaves it at the end.
        for (q.first(); !q.eof(); q.next()) {
            QString row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row += q.field(i).asString() + "  ";
            rows.append(row);
        }
        return rows;
    }

    void fillNumbers(int count)
    {
        db->execute({"CREATE TABLE numbers (n INTEGER)"});
        QStringList values;
        // Builds the list "(1),(2),(3)" so that one statement inserts the whole range.
        for (int i = 1; i <= count; ++i)
            values.append(QStringLiteral("(%1)").arg(i));
        db->execute({"INSERT INTO numbers VALUES " + values.join(',')});
    }

    // Declared before the query so that it is destroyed after it; the query holds only a plain
    // pointer to the connection.
    std::unique_ptr<EngineDatabase> database;
    EngineQuery query;
};

TEST_P(EngineQueryTest, OpenGivesFieldsAndRowsInOrder)
{
    query.setSql({"SELECT id, name, note", "FROM customers", "ORDER BY id"});
    query.open();
    EXPECT_TRUE(query.isActive());
    EXPECT_EQ(query.fieldNames(), QStringList({"id", "name", "note"}));
    // Bob's note is null: it adds no text but still its two blanks, hence four blanks after his
    // name.
    EXPECT_EQ(rowTexts(query), QStringList({"1  Ann  first  ", "2  Bob    "}));
    EXPECT_TRUE(query.eof());
    // The name is matched without regard to case. The cursor is past the last row here, where a
    // field reads as empty and does not keep Bob's text.
    EXPECT_EQ(query.fieldByName("NAME").asString(), QString());
}

TEST_P(EngineQueryTest, AnEmptyResultIsAtItsEndAtOnce)
{
    query.setSql({"SELECT * FROM customers WHERE id < 0"});
    query.open();
    EXPECT_TRUE(query.eof());
    // A result without rows still knows its columns.
    EXPECT_EQ(query.fieldCount(), 4);
}

TEST_P(EngineQueryTest, OpeningAStatementWithoutResultRunsItOnce)
{
    query.setSql({"INSERT INTO orders (id)", "SELECT id FROM customers"});
    query.open();
    EXPECT_TRUE(query.isActive());
    EXPECT_EQ(query.fieldCount(), 0);
    EXPECT_TRUE(query.eof());
    // The insert copies two customers, so a single run takes the table from one row to three.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM orders").toInt(), 3);
}

TEST_P(EngineQueryTest, ExecSqlRunsWithoutResultAndCountsRows)
{
    query.setSql({"UPDATE customers SET note = 'seen'"});
    query.execSQL();
    EXPECT_FALSE(query.isActive());
    EXPECT_EQ(query.rowsAffected(), 2);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM customers WHERE note = 'seen'").toInt(), 2);
}

TEST_P(EngineQueryTest, MarksOfBoundValuesInTheTextAreSql)
{
    query.setSql({"SELECT '?' AS a, ':name' AS b, 'it''s' AS c"});
    query.open();
    // Marks inside quoted text must reach the engine unchanged, and the doubled quote stands for
    // one.
    EXPECT_EQ(rowTexts(query), QStringList({"?  :name  it's  "}));
}

TEST_P(EngineQueryTest, ValuesReadAsText)
{
    query.setSql({"SELECT balance, name FROM customers WHERE id = 2"});
    query.open();
    // Compared as a number, so that 20.5 and 20.50 would both pass.
    EXPECT_DOUBLE_EQ(query.field(0).asString().toDouble(), 20.5);
    EXPECT_EQ(query.field(1).asString(), "Bob");
    // The result has two fields, so index 2 is the first one outside it.
    EXPECT_THROW(query.field(2), EDBEngineError);
    EXPECT_THROW(query.fieldByName("nosuch"), EDBEngineError);
}

TEST_P(EngineQueryTest, ChangingTheTextClosesTheResult)
{
    query.setSql({"SELECT * FROM customers"});
    query.open();
    query.setSql({"SELECT 1"});
    EXPECT_FALSE(query.isActive());
}

TEST_P(EngineQueryTest, AFailedOpenLeavesTheQueryClosed)
{
    query.setSql({"SELECT * FROM customers"});
    query.open();
    // Setting the text has already closed the earlier result, so the last check is about the
    // failed open alone.
    query.setSql({"SELECT * FROM nosuch"});
    EXPECT_THROW(query.open(), EDBEngineError);
    EXPECT_FALSE(query.isActive());
}

TEST_P(EngineQueryTest, RowsAreFetchedAsTheCursorNeedsThem)
{
    fillNumbers(1000);
    query.setSql({"SELECT n FROM numbers ORDER BY n"});
    query.open();
    // Only SQLite is held to stopping after one chunk; a PostgreSQL result may have more rows at
    // hand.
    if (!db->isPostgres()) {
        EXPECT_EQ(query.fetchedRowCount(), EngineDataSet::FetchChunk);
    }
    EXPECT_TRUE(query.canFetchMore() || db->isPostgres());
    int count = 0;
    int last = 0;
    for (; !query.eof(); query.next()) {
        ++count;
        last = query.field(0).value().toInt();
    }
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(last, 1000);
    EXPECT_FALSE(query.canFetchMore());
    // Going back after the end must give the first row again, so rows already passed have to stay
    // readable.
    query.first();
    EXPECT_EQ(query.field(0).value().toInt(), 1);
}

// A result the grid still reads must not make another connection's commit fail.
TEST_P(EngineQueryTest, AnOpenResultDoesNotBlockACommitElsewhere)
{
    // Enough rows that SQLite has not fetched them all when the other connection commits. An
    // unfinished SQLite read can hold a shared lock, which would make such a commit fail as busy.
    fillNumbers(1000);
    query.setSql({"SELECT n FROM numbers"});
    query.open();
    ASSERT_TRUE(query.isActive());

    const std::unique_ptr<EngineDatabase> script = connect("MYDB");
    script->startTransaction();
    EngineQuery insert;
    insert.setDatabase(script.get());
    insert.setSql({"INSERT INTO numbers VALUES (5000)"});
    insert.execSQL();
    EXPECT_NO_THROW(script->commit());

    // And the reader goes on to the end of what it started with.
    int count = 0;
    for (query.first(); !query.eof(); query.next())
        ++count;
    // Still 1000 and not 1001: the row committed after the open is not part of this result, even
    // after going back to the start.
    EXPECT_EQ(count, 1000);
}

// The interactive connection runs other statements while the grid's result is open.
TEST_P(EngineQueryTest, AnotherStatementOnTheSameConnectionLeavesTheResultWhole)
{
    fillNumbers(600);
    query.setSql({"SELECT n FROM numbers"});
    query.open();
    EngineQuery other;
    other.setDatabase(database.get());
    other.setSql({"SELECT count(*) FROM customers"});
    other.open();
    EXPECT_EQ(other.field(0).value().toInt(), 2);
    // A whole transaction begins and ends on the connection while the first result is partly read;
    // its commit must not cut that result short.
    database->startTransaction();
    other.setSql({"INSERT INTO customers (id) VALUES (9)"});
    other.execSQL();
    database->commit();
    int count = 0;
    // There is no call to first, as the cursor still stands on the first row from the open.
    for (; !query.eof(); query.next())
        ++count;
    EXPECT_EQ(count, 600);
}

TEST_P(EngineQueryTest, AStatementWithNoSqlInItFailsAlikeOnBothDrivers)
{
    for (const char *sql : {";", "", "  ;  "}) {
        SCOPED_TRACE(sql);
        query.setSql({sql});
        try {
            query.execSQL();
            // Reached only if nothing was thrown. Unlike FAIL, this does not leave the test, so
            // the remaining texts are still tried.
            ADD_FAILURE() << "an empty statement ran";
        } catch (const EDBEngineError &error) {
            EXPECT_EQ(error.errorCode(), EngineStatus::StatementFailed);
            EXPECT_EQ(error.message(), "The SQL statement is empty");
        }
    }
}

// Executing takes a shorter way to SQLite than opening a result does; what a statement does
// and how it fails must not tell the two apart.
TEST_P(EngineQueryTest, ExecutingFailsWithTheMessagesOfOpening)
{
    db->execute({"CREATE TABLE keyed (k INTEGER PRIMARY KEY)", "INSERT INTO keyed VALUES (1)"});
    // Reduces a run to one text, either "ran" or the error code and message, so that opening and
    // executing can be compared as strings. The result is closed after a success so that the next
    // run starts afresh.
    const auto outcome = [this](const QString &sql, bool execute) {
        query.setSql({sql});
        try {
            execute ? query.execSQL() : query.open();
            query.close();
            return QStringLiteral("ran");
        } catch (const EDBEngineError &error) {
            return QStringLiteral("%1: %2").arg(error.errorCode()).arg(error.message());
        }
    };
    const struct
    {
        const char *name;
        const char *sql;
    } cases[] = {
        {"no such table", "INSERT INTO nosuch VALUES (1)"},
        {"syntax", "INSERT INTO keyed VALUS (2)"},
        {"a message that ends in parentheses", "SELECT count(1, 2) FROM keyed"},
        {"a key taken", "INSERT INTO keyed VALUES (1)"},
        {"two statements", "SELECT 1; SELECT 2"},
        {"a comment after the statement", "SELECT 1; -- done"},
        {"a select", "SELECT k FROM keyed"},
        {"blanks after the semicolon", "SELECT 1;  \n "},
    };
    // Each statement runs twice, opened and then executed, so none may change what the second run
    // finds. The inserts here fail and the rest only select.
    for (const auto &c : cases) {
        const QString opened = outcome(c.sql, false);
        EXPECT_EQ(outcome(c.sql, true), opened) << c.name;
    }
    // The comparison above would also pass if both ways kept an empty pair of parentheses in the
    // message, so one of them is checked directly.
    EXPECT_EQ(outcome("SELECT count(1, 2) FROM keyed", true).contains("()"), false);
}

TEST_P(EngineQueryTest, ExecutingCountsTheRowsItChanged)
{
    // Setting a column to its own value still counts the rows matched, not those whose contents
    // differ.
    query.setSql({"UPDATE customers SET name = name"});
    query.execSQL();
    EXPECT_EQ(query.rowsAffected(), 2);
    query.setSql({"DELETE FROM customers WHERE id < 0"});
    query.execSQL();
    // A statement that matches nothing must replace the earlier count of 2.
    EXPECT_EQ(query.rowsAffected(), 0);
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(EngineQueryTest);

// NUMERIC values pass through as the server writes them, never through a double.
TEST(EnginePostgresQueryTest, NumericValuesKeepEveryDigit)
{
    QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
    EngineTestDatabase db(TestDriver::PostgreSQL);
    EngineDatabase database;
    database.setAliasName(EngineTestDatabase::Alias);
    database.setParams({"USER NAME=" + db.user(), "PASSWORD=" + db.password()});
    database.open();
    EngineQuery query;
    query.setDatabase(&database);
    // A double keeps about 15 to 17 significant digits, so the 30-digit value would come back
    // altered; the trailing zero of 1.50 would be lost as well.
    query.setSql(
        {"SELECT 12345678901234567890.1234567891::numeric(30,10), 1.50::numeric(15,2), true"});
    query.open();
    EXPECT_EQ(query.field(0).asString(), "12345678901234567890.1234567891");
    EXPECT_EQ(query.field(1).asString(), "1.50");
    EXPECT_EQ(query.field(2).asString(), "True");
}

} // namespace
