/*
 * Checks a session as the place where aliases are listed and open databases are found by name. The
 * fixture activates a named session and opens a database that carries the same session name; this
 * shared name is what ties the two together, as neither is handed the other. The tests then look
 * up aliases, databases and tables through the session, and switch it off.
 */
#include "EngineSession.h"

#include "EngineDatabase.h"
#include "EngineStatus.h"
#include "EngineTestDatabase.h"
#include "Exception.h"

#include <gtest/gtest.h>

namespace {

class EngineSessionTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        session.setSessionName("ACTIVESESSION");
        session.setActive(true);
        database.setSessionName("ACTIVESESSION");
        database.setDatabaseName("ACTIVEDATABASE");
        database.setAliasName(EngineTestDatabase::Alias);
        database.setParams({"USER NAME=" + db->user(), "PASSWORD=" + db->password()});
        database.open();
    }

    EngineSession session;
    EngineDatabase database;
};

TEST_P(EngineSessionTest, ListsTheAliasesAndTheirTypes)
{
    EXPECT_EQ(session.aliasNames(), QStringList({"TESTDB", "PARADOX", "ODDITY"}));
    EXPECT_EQ(session.aliasDriverType("testdb"), db->driverType());
    EXPECT_EQ(session.aliasDriverType("nosuch"), QString());
}

TEST_P(EngineSessionTest, TableNamesOfItsDatabaseMatchAName)
{
    // The lookup ignores case and gives the fixture's own object, not a copy.
    EXPECT_EQ(session.findDatabase("activedatabase"), &database);
    EXPECT_EQ(session.tableNames("ACTIVEDATABASE", "Orders", true), QStringList({"orders"}));
    EXPECT_TRUE(session.tableNames("ACTIVEDATABASE", "nosuch", true).isEmpty());
    // An unknown table gives an empty list, but an unknown database is an error.
    EXPECT_THROW(session.tableNames("OTHER", "orders", true), EDBEngineError);
}

TEST_P(EngineSessionTest, DeactivatingClosesItsDatabasesOnly)
{
    EngineDatabase elsewhere;
    // Same alias and login but another session name, so only the name can keep this connection
    // open.
    elsewhere.setSessionName("QBDSESSION");
    elsewhere.setAliasName(EngineTestDatabase::Alias);
    elsewhere.setParams(database.params());
    elsewhere.open();
    session.setActive(false);
    EXPECT_FALSE(session.isActive());
    EXPECT_FALSE(database.isConnected());
    EXPECT_TRUE(elsewhere.isConnected());
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(EngineSessionTest);

} // namespace
