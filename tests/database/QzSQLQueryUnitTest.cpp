/*
 * Checks QzSQLQuery against a live test database: how a row becomes text, and how RunToStrings
 * appends rows to a list and closes the query on success and on failure. The fixture opens its own
 * EngineDatabase with the credentials of the base fixture's connection and binds the query to it,
 * so each test starts with an open database. The last test covers SqlTextLines alone and needs no
 * database.
 */
#include "QzSQLQueryUnit.h"

#include "EngineDatabase.h"
#include "EngineTestDatabase.h"
#include "Exception.h"
#include "QzExceptionUnit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QzSQLQueryTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        // The base goes first because db is read below. A skip or fatal failure inside it only
        // returns from the base, so both are tested before db is used.
        EngineDriverTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        database.setAliasName(EngineTestDatabase::Alias);
        database.addParam("USER NAME=" + db->user());
        database.addParam("PASSWORD=" + db->password());
        database.open();
        query.setDatabase(&database);
    }

    // Declared before query, which is given its address, so it is destroyed after query.
    EngineDatabase database;
    QzSQLQuery query;
};

} // namespace

TEST_P(QzSQLQueryTest, RowTextIsEveryValueFollowedByTwoBlanks)
{
    // NULL gives empty text but keeps its two blanks, hence four blanks after abc.
    query.setSql({"SELECT 1, 'abc', NULL"});
    query.open();
    EXPECT_EQ(query.RowText(), "1  abc    ");
}

TEST_P(QzSQLQueryTest, ARowWithoutFieldsIsEmptyText)
{
    query.setSql({"DELETE FROM orders WHERE id = 0"});
    query.open();
    EXPECT_EQ(query.fieldCount(), 0);
    EXPECT_EQ(query.RowText(), "");
}

TEST_P(QzSQLQueryTest, RunToStringsAppendsOneLinePerRowAndCloses)
{
    QStringList rows {"kept"};
    query.RunToStrings("SELECT id, name\r\nFROM customers\r\nORDER BY id", &rows);
    EXPECT_EQ(rows, QStringList({"kept", "1  Ann  ", "2  Bob  "}));
    EXPECT_FALSE(query.isActive());

    query.RunToStrings("SELECT id FROM customers WHERE id > 99", &rows);
    EXPECT_EQ(rows.size(), 3) << "no rows, nothing added";
}

TEST_P(QzSQLQueryTest, AFailureIsPassedOnAfterTheClose)
{
    // Leaves the query open, so the failing run starts from an active one and must still end
    // closed.
    query.setSql({"SELECT id FROM customers"});
    query.open();
    QStringList rows;
    EXPECT_THROW(query.RunToStrings("SELECT * FROM nosuch", &rows), EDBEngineError);
    EXPECT_FALSE(query.isActive());
    EXPECT_TRUE(rows.isEmpty());
}

TEST_P(QzSQLQueryTest, RunToStringsNeedsAList)
{
    try {
        query.RunToStrings("SELECT 1", nullptr);
        FAIL() << "ran without a list";
    } catch (const QzPreconditionFailure &failure) {
        EXPECT_EQ(failure.Message, "QzLibrary Precondition Failure: Nil result set");
    }
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(QzSQLQueryTest);

TEST(SqlTextLines, SplitsAtEveryKindOfLineBreak)
{
    const struct
    {
        const char *name;
        QString text;
        QStringList lines;
    } cases[] = {
        {"empty", "", {""}},
        {"one line", "SELECT 1", {"SELECT 1"}},
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"LF and CR", "a\nb\rc", {"a", "b", "c"}},
        {"a break first and last", "\r\na;\r\n", {"", "a;", ""}},
        {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlTextLines(c.text), c.lines) << c.name;
}
