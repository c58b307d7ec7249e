/*
 * Checks EngineDatabase together with the queries that use it, against real databases. The first
 * group runs for both drivers: opening and login, transactions, error messages, closing, and
 * finding a database by session and name. The tests after it cover what is particular to SQLite,
 * such as its journal mode and deferred foreign keys, or to PostgreSQL, such as error details and
 * aborted transactions. Whether work was committed is mostly judged from a second connection,
 * because a connection sees its own uncommitted changes.
 */
#include "EngineDatabase.h"

#include "EngineQuery.h"
#include "EngineStatus.h"
#include "EngineTestDatabase.h"
#include "Exception.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The base class supplies db, the test database for the driver under test; the helpers here open
// connections to it and run statements on them.
class EngineDatabaseTest : public EngineDriverTest
{
protected:
    std::unique_ptr<EngineDatabase> connect(const QString &name, const QString &password)
    {
        auto database = std::make_unique<EngineDatabase>();
        // The name is what data sets look the database up by, while the alias says what to open.
        // The login goes in as NAME=value entries and must be in the list before open().
        database->setDatabaseName(name);
        database->setAliasName(EngineTestDatabase::Alias);
        database->addParam("USER NAME=" + db->user());
        database->addParam("PASSWORD=" + password);
        database->open();
        return database;
    }

    std::unique_ptr<EngineDatabase> connect(const QString &name)
    {
        return connect(name, db->password());
    }

    // The customers another connection sees now.
    int customersSeenElsewhere()
    {
        // Each call opens a fresh connection, so the count holds committed rows only. The query is
        // declared after the connection and is therefore destroyed before it.
        const std::unique_ptr<EngineDatabase> other = connect("OTHER");
        EngineQuery query;
        query.setDatabase(other.get());
        query.setSql({"SELECT count(*) FROM customers"});
        query.open();
        return query.field(0).value().toInt();
    }

    // Runs one statement on the given connection, and so inside its transaction if one is open.
    static void execute(EngineDatabase &database, const QString &sql)
    {
        EngineQuery query;
        query.setDatabase(&database);
        query.setSql({sql});
        query.execSQL();
    }

    // Turns the expected kind of failure into its status code for comparison; exceptions of other
    // types pass through to the test.
    static quint16 statusOf(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const EDBEngineError &error) {
            return error.errorCode();
        }
        return EngineStatus::Ok;
    }
};

TEST_P(EngineDatabaseTest, OpensWithTheParameterListsUserAndPassword)
{
    const std::unique_ptr<EngineDatabase> database = connect("MYDB");
    EXPECT_TRUE(database->isConnected());
    EXPECT_EQ(database->driverTypeName(), db->driverType());
    database->close();
    EXPECT_FALSE(database->isConnected());
}

TEST_P(EngineDatabaseTest, WrongPasswordIsALoginFailureOnTheServerOnly)
{
    // SQLite has no login, so there the open succeeds whatever the password is. Each branch checks
    // that it was reached with the right driver, which catches a wrong outcome either way.
    try {
        const std::unique_ptr<EngineDatabase> database = connect("MYDB", "wrong password");
        EXPECT_FALSE(db->isPostgres()) << "the server took a wrong password";
        EXPECT_TRUE(database->isConnected());
    } catch (const EDBEngineError &error) {
        EXPECT_TRUE(db->isPostgres()) << error.message().toStdString();
        EXPECT_EQ(error.errorCode(), EngineStatus::LoginFailed);
        EXPECT_TRUE(error.message().startsWith("password authentication failed for user"))
            << error.message().toStdString();
        EXPECT_FALSE(error.message().contains("wrong password"));
    }
}

// Pairs a way of ending a transaction with the customers a second connection should then count.
// The schema starts with two, so 3 means the insert was kept and 2 that it was undone.
struct TransactionCase
{
    const char *name;
    std::function<void(EngineDatabase &)> end;
    int seenAfter;
};

TEST_P(EngineDatabaseTest, TransactionsAsSeenFromASecondConnection)
{
    const TransactionCase cases[] = {
        {"Committed", [](EngineDatabase &d) { d.commit(); }, 3},
        {"RolledBack", [](EngineDatabase &d) { d.rollback(); }, 2},
        {"LeftOpenWhenClosedIsCommitted", [](EngineDatabase &d) { d.close(); }, 3},
    };
    int next = 100;
    for (const TransactionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the row an earlier case committed, so that each case starts from two customers.
        // The inserted ids begin at 100 to fall within this range.
        db->execute({"DELETE FROM customers WHERE id >= 100"});
        const std::unique_ptr<EngineDatabase> database = connect("MYDB");
        database->startTransaction();
        EXPECT_TRUE(database->inTransaction());
        execute(*database,
                QStringLiteral("INSERT INTO customers (id, name) VALUES (%1, 'new')").arg(next++));
        EXPECT_EQ(customersSeenElsewhere(), 2) << "uncommitted work is visible";
        c.end(*database);
        EXPECT_FALSE(database->inTransaction());
        EXPECT_EQ(customersSeenElsewhere(), c.seenAfter);
    }
}

TEST_P(EngineDatabaseTest, TransactionFlagGuardsEveryEnd)
{
    const std::unique_ptr<EngineDatabase> database = connect("MYDB");
    // With no transaction open, both ways of ending one are reported as a misuse with its own
    // status.
    EXPECT_EQ(statusOf([&] { database->commit(); }), EngineStatus::NoTransaction);
    EXPECT_EQ(statusOf([&] { database->rollback(); }), EngineStatus::NoTransaction);
    database->startTransaction();
    EXPECT_EQ(statusOf([&] { database->startTransaction(); }), EngineStatus::TransactionActive);
    database->rollback();
    database->close();
    // On a closed database the missing connection is what gets reported.
    EXPECT_EQ(statusOf([&] { database->startTransaction(); }), EngineStatus::NotConnected);
}

TEST_P(EngineDatabaseTest, ACommitInTheScriptItselfLeavesNothingToFail)
{
    const std::unique_ptr<EngineDatabase> database = connect("MYDB");
    database->startTransaction();
    execute(*database, "INSERT INTO customers (id, name) VALUES (7, 'x')");
    // The statement ends the transaction in the database, but the EngineDatabase still counts it
    // as open. The commit() that follows finds nothing left to commit and must pass quietly.
    execute(*database, "COMMIT");
    EXPECT_NO_THROW(database->commit());
    // The two customers of the schema and the one the script committed.
    EXPECT_EQ(customersSeenElsewhere(), 3);
}

// Holds the same faulty statement with the message each database gives for it, word for word.
struct ErrorCase
{
    const char *name;
    const char *sql;
    const char *sqliteMessage;
    const char *postgresMessage; // the first line
};

const ErrorCase errorCases[] = {
    {"MissingTable", "SELECT * FROM nosuch_table", "no such table: nosuch_table",
     "relation \"nosuch_table\" does not exist"},
    {"SyntaxError", "SELEC 1", "near \"SELEC\": syntax error", "syntax error at or near \"SELEC\""},
    {"DuplicateKey", "INSERT INTO customers (id) VALUES (1)",
     "UNIQUE constraint failed: customers.id",
     "duplicate key value violates unique constraint \"customers_pkey\""},
    {"MissingColumn", "SELECT nosuch_column FROM customers", "no such column: nosuch_column",
     "column \"nosuch_column\" does not exist"},
};

TEST_P(EngineDatabaseTest, EngineErrorsCarryTheDatabasesOwnMessage)
{
    const std::unique_ptr<EngineDatabase> database = connect("MYDB");
    for (const ErrorCase &c : errorCases) {
        SCOPED_TRACE(c.name);
        try {
            execute(*database, c.sql);
            ADD_FAILURE() << "the statement succeeded";
        } catch (const EDBEngineError &error) {
            EXPECT_EQ(error.errorCode(), EngineStatus::StatementFailed);
            // The server may add further lines, such as the one showing the position in the
            // statement, so only the first is compared.
            const QString firstLine = error.message().section(u'\n', 0, 0);
            EXPECT_EQ(firstLine, db->isPostgres() ? c.postgresMessage : c.sqliteMessage)
                << error.message().toStdString();
            // Traces of wrapping that must not reach the user: the driver's name, its general
            // sentence, the severity, and the start of a state code such as (42P01).
            for (const char *addition : {"QPSQL", "QSQLITE", "Unable to", "ERROR:", "(42"}) {
                EXPECT_FALSE(error.message().contains(addition)) << error.message().toStdString();
            }
        }
    }
}

TEST_P(EngineDatabaseTest, ClosedConnectionFailsWithAMessageOfItsOwn)
{
    const std::unique_ptr<EngineDatabase> database = connect("MYDB");
    database->close();
    try {
        execute(*database, "SELECT 1");
        FAIL();
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.errorCode(), EngineStatus::NotConnected);
        // No database was asked here, so the text is the engine's own and names the database by
        // the name given in connect().
        EXPECT_EQ(error.message(), "Database MYDB is not connected");
    }
}

TEST_P(EngineDatabaseTest, ClosingTheDatabaseClosesItsDataSets)
{
    const std::unique_ptr<EngineDatabase> database = connect("MYDB");
    EngineQuery query;
    query.setDatabase(database.get());
    query.setSql({"SELECT * FROM customers"});
    query.open();
    ASSERT_TRUE(query.isActive());
    // Closing must reach the query that is still open on this connection and leave it inactive,
    // without fields.
    database->close();
    EXPECT_FALSE(query.isActive());
    EXPECT_EQ(query.fieldCount(), 0);
}

TEST_P(EngineDatabaseTest, DataSetsFindTheirDatabaseBySessionAndName)
{
    const std::unique_ptr<EngineDatabase> database = connect("MYDB");
    database->setSessionName("QBDSESSION");
    EngineQuery query;
    // No database is assigned directly. The query finds it by session and database name, both
    // compared without regard to case.
    query.setSessionName("qbdsession");
    query.setDatabaseName("mydb");
    EXPECT_EQ(query.database(), database.get());
    // Changing the session repeats the lookup. The database found before must not be kept, so
    // opening now fails as not connected.
    query.setSessionName("OTHERSESSION");
    EXPECT_EQ(query.database(), nullptr);
    EXPECT_EQ(statusOf([&] { query.open(); }), EngineStatus::NotConnected);
}

TEST_P(EngineDatabaseTest, TableNamesMatchAPatternWithSystemTablesIncluded)
{
    const std::unique_ptr<EngineDatabase> database = connect("MYDB");
    // Without a star the pattern has to match the whole name, though not its case, so
    // rich_customers is left out. The star in the next call stands for any leading text and brings
    // it in.
    EXPECT_EQ(database->tableNames("CUSTOMERS", true), QStringList({"customers"}));
    EXPECT_EQ(database->tableNames("*customers", false),
              QStringList({"customers", "rich_customers"}));
    EXPECT_TRUE(database->tableNames("nosuch", true).isEmpty());
}

// Supplies the drivers for the TEST_P cases above; without it none of them would run.
QBK_INSTANTIATE_FOR_BOTH_DRIVERS(EngineDatabaseTest);

namespace {

// Does the fixture's connect() for tests outside it. setParams replaces the whole list, so the
// function can be called again on a database that was closed.
void openAsTestUser(EngineDatabase &database, const EngineTestDatabase &db)
{
    database.setAliasName(EngineTestDatabase::Alias);
    database.setParams({"USER NAME=" + db.user(), "PASSWORD=" + db.password()});
    database.open();
}

// A second connection of the test's own in the middle of a read transaction.
class SqliteReader
{
public:
    explicit SqliteReader(const QString &file)
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", Name);
        reader.setDatabaseName(file);
        QSqlQuery query(reader);
        // BEGIN alone takes no lock in SQLite; the read after it does. The flag is true only if
        // each step worked, and a test must check it before relying on the lock.
        m_reading = reader.open() && query.exec("BEGIN")
            && query.exec("SELECT count(*) FROM sqlite_master") && query.next();
    }

    ~SqliteReader()
    {
        // The false keeps database() from opening the connection anew. The temporary object is
        // gone by the end of the statement, as removeDatabase needs.
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }

    bool reading() const { return m_reading; }
    // Ends the read transaction, which frees the file, but leaves the connection open until the
    // destructor.
    void finish() { QSqlQuery(QSqlDatabase::database(Name, false)).exec("COMMIT"); }

private:
    // The connection name is fixed, so only one reader can exist at a time.
    static constexpr char Name[] = "engine-test-reader";
    bool m_reading = false;
};

QString journalMode(EngineDatabase &database)
{
    EngineQuery query;
    query.setDatabase(&database);
    query.setSql({"PRAGMA journal_mode"});
    query.open();
    return query.field(0).asString();
}

} // namespace

// Readers never hold up a writer in WAL mode, so the engine switches a file to it; but the
// switch needs the file to itself, and a reader must not make the open wait for it.
TEST(EngineSqliteDatabaseTest, AReaderOnTheFileNeitherDelaysTheOpenNorLosesItsMode)
{
    EngineTestDatabase db(TestDriver::SQLite);
    db.createSchema();
    SqliteReader reader(db.databaseFile());
    ASSERT_TRUE(reader.reading());

    QElapsedTimer timer;
    timer.start();
    EngineDatabase database;
    openAsTestUser(database, db);
    // Well below the busy timeout of five seconds, which a wait would have taken.
    EXPECT_LT(timer.elapsed(), 2500);
    // The reader kept the file from being switched, so it still has SQLite's default rollback
    // journal, and the open succeeded all the same.
    EXPECT_EQ(journalMode(database), "delete");
    database.close();

    reader.finish();
    // The same object is opened again, now with the reader's transaction ended, and the switch is
    // tried anew.
    openAsTestUser(database, db);
    EXPECT_EQ(journalMode(database), "wal") << "with nobody reading, the switch is made";
}

// SQLite keeps a transaction open when its commit fails; it must not stay open behind a
// flag that says it has ended.
TEST(EngineSqliteDatabaseTest, AFailedCommitRollsTheTransactionBack)
{
    EngineTestDatabase db(TestDriver::SQLite);
    db.execute({"CREATE TABLE parent (id INTEGER PRIMARY KEY)",
                "CREATE TABLE child (parent_id INTEGER REFERENCES parent (id) "
                "DEFERRABLE INITIALLY DEFERRED)"});
    EngineDatabase database;
    openAsTestUser(database, db);
    EngineQuery query;
    query.setDatabase(&database);
    query.setSql({"PRAGMA foreign_keys = ON"});
    query.execSQL();
    database.startTransaction();
    // There is no parent 2, but the constraint is deferred, so the insert succeeds and the
    // violation comes up at the commit.
    query.setSql({"INSERT INTO child VALUES (2)"});
    query.execSQL();
    try {
        database.commit();
        ADD_FAILURE() << "a commit against a deferred foreign key succeeded";
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.errorCode(), EngineStatus::TransactionFailed);
        EXPECT_EQ(error.message(), "FOREIGN KEY constraint failed");
    }
    EXPECT_FALSE(database.inTransaction());
    // SQLite refuses a BEGIN inside a transaction, so this succeeds only if the failed one was
    // really rolled back.
    EXPECT_NO_THROW(database.startTransaction()) << "the failed transaction is still open";
    query.setSql({"SELECT count(*) FROM child"});
    query.open();
    // The child row went with the rollback.
    EXPECT_EQ(query.field(0).value().toInt(), 0);
}

// SQLite's messages are one line; the server adds its detail after the primary message.
TEST(EnginePostgresDatabaseTest, ServerDetailFollowsThePrimaryMessage)
{
    // Stands before the test database is built, because that needs the server.
    QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
    EngineTestDatabase db(TestDriver::PostgreSQL);
    db.createSchema();
    EngineDatabase database;
    openAsTestUser(database, db);
    EngineQuery query;
    query.setDatabase(&database);
    // The schema already holds a customer with id 1, so the insert breaks the primary key.
    query.setSql({"INSERT INTO customers (id) VALUES (1)"});
    try {
        query.execSQL();
        FAIL();
    } catch (const EDBEngineError &error) {
        EXPECT_TRUE(error.message().contains("\nDETAIL:  Key (id)=(1) already exists."))
            << error.message().toStdString();
    }
}

// A statement that failed leaves the server's transaction aborted: its commit fails.
TEST(EnginePostgresDatabaseTest, ACommitAfterAFailedStatementFails)
{
    QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
    EngineTestDatabase db(TestDriver::PostgreSQL);
    db.createSchema();
    EngineDatabase database;
    openAsTestUser(database, db);
    database.startTransaction();
    EngineQuery query;
    query.setDatabase(&database);
    query.setSql({"INSERT INTO customers (id) VALUES (50)"});
    query.execSQL();
    // The insert above worked, but this division by zero aborts the whole transaction on the
    // server, and the insert is lost with it.
    query.setSql({"SELECT 1/0"});
    EXPECT_THROW(query.open(), EDBEngineError);
    try {
        // PostgreSQL answers a COMMIT of an aborted transaction by rolling back, without raising
        // an error. The commit() must throw even so, or the caller would take the insert for
        // saved.
        database.commit();
        ADD_FAILURE() << "the commit of an aborted transaction succeeded";
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.errorCode(), EngineStatus::TransactionFailed);
    }
    EXPECT_FALSE(database.inTransaction());
    // Just the schema's two customers are left; the one with id 50 was never kept.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM customers").toInt(), 2);
}

} // namespace
