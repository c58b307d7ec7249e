#pragma once

// A throw-away database for engine tests, of either driver, with an alias file of its own
// that QBK_ALIASES names. SQLite: a file in a temporary folder. PostgreSQL: a database of
// its own on the server that tools/with-postgres.sh starts, dropped again at the end, so
// that tests running side by side never see each other's tables.

#include "EngineDatabase.h"
#include "IniFile.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>

enum class TestDriver { SQLite, PostgreSQL };

// The text serves both failure messages and test names, so it must stay letters, digits or
// underscores, which is what GoogleTest accepts in a name.
inline const char *testDriverName(TestDriver driver)
{
    return driver == TestDriver::SQLite ? "SQLite" : "PostgreSQL";
}

// GoogleTest finds this by argument-dependent lookup; without it a failing test would show a raw
// value instead of the driver's name.
inline void PrintTo(TestDriver driver, std::ostream *os)
{
    *os << testDriverName(driver);
}

struct TestPostgresServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;

    static std::optional<TestPostgresServer> fromEnvironment()
    {
        // The host alone decides whether there is a server. Other variables that are unset give
        // empty strings, and an unset or non-numeric port gives 0.
        if (!qEnvironmentVariableIsSet("QBK_PG_HOST"))
            return std::nullopt;
        // The values are matched to the fields by position, so this order has to follow the
        // declarations above; swapping two string fields there would still compile.
        return TestPostgresServer {
            qEnvironmentVariable("QBK_PG_HOST"), qEnvironmentVariableIntValue("QBK_PG_PORT"),
            qEnvironmentVariable("QBK_PG_USER"), qEnvironmentVariable("QBK_PG_PASSWORD"),
            qEnvironmentVariable("QBK_PG_DATABASE")};
    }
};

// Skips a PostgreSQL test where no server was started; under CI a missing server fails.
#define QBK_REQUIRE_POSTGRES(server)                                                               \
    do {                                                                                           \
        if (!(server)) {                                                                           \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                FAIL() << "CI runs without the PostgreSQL server of tools/with-postgres.sh";       \
            GTEST_SKIP() << "no PostgreSQL server (run under tools/with-postgres.sh)";             \
        }                                                                                          \
    } while (false)

class EngineTestDatabase
{
public:
    static constexpr char Alias[] = "TESTDB";

    // With PostgreSQL and no server the constructor still succeeds but leaves m_ready false, so
    // callers check ready() before they use the database.
    explicit EngineTestDatabase(TestDriver driver)
        : m_driver(driver)
        , m_server(TestPostgresServer::fromEnvironment())
    {
        if (!m_folder.isValid())
            throw std::runtime_error("no temporary folder");
        // The environment belongs to the whole process, so the object built last decides which
        // alias file is named.
        qputenv("QBK_ALIASES", aliasFile().toUtf8());
        if (driver == TestDriver::SQLite) {
            writeAlias(Alias, {{"TYPE", "SQLITE"}, {"PATH", databaseFile()}, {"CREATE", "TRUE"}});
            m_ready = true;
        } else if (m_server) {
            // The random number is written as 16 hex digits padded with zeros: 255 would give
            // qbk_e_00000000000000ff. Letters are lower case, so the name works unquoted in the
            // CREATE and DROP statements as well as in a connection's settings.
            m_databaseName
                = QStringLiteral("qbk_e_%1")
                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
            // This has to run on the server's existing database, since a connection to the new one
            // is possible only afterwards.
            runOn(m_server->database, {QStringLiteral("CREATE DATABASE ") + m_databaseName});
            // The file's password is the right one, and the engine must not use it.
            writeAlias(Alias,
                       {{"TYPE", "POSTGRESQL"},
                        {"SERVER NAME", m_server->host},
                        {"PORT", QString::number(m_server->port)},
                        {"DATABASE NAME", m_databaseName},
                        {"PASSWORD", m_server->password}});
            // Set only after CREATE DATABASE has succeeded, so the destructor never drops a
            // database that was not made here.
            m_ready = true;
        }
        // Written for both drivers, with or without a server. With a database the file holds three
        // aliases, without one just these two.
        writeAlias("PARADOX", {{"TYPE", "STANDARD"}, {"PATH", m_folder.path()}});
        writeAlias("ODDITY", {{"TYPE", "FOOBAR"}});
    }

    ~EngineTestDatabase()
    {
        // m_ready also guarantees that m_server holds a value. FORCE ends sessions still open on
        // the database, which would otherwise block the drop, and the final false lets a failed
        // DROP pass without an exception. The SQLite file needs no step here: it goes with
        // m_folder.
        if (m_driver == TestDriver::PostgreSQL && m_ready)
            runOn(m_server->database,
                  {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_databaseName)},
                  false);
    }

    EngineTestDatabase(const EngineTestDatabase &) = delete;
    EngineTestDatabase &operator=(const EngineTestDatabase &) = delete;

    bool ready() const { return m_ready; }
    TestDriver driver() const { return m_driver; }
    bool isPostgres() const { return m_driver == TestDriver::PostgreSQL; }
    const std::optional<TestPostgresServer> &server() const { return m_server; }
    QString driverType() const { return isPostgres() ? "POSTGRESQL" : "SQLITE"; }
    // For PostgreSQL, user() and password() read m_server and so need a server to be present. The
    // SQLite values are mere fillers.
    QString user() const { return isPostgres() ? m_server->user : QStringLiteral("anyone"); }
    QString password() const { return isPostgres() ? m_server->password : QStringLiteral("any"); }
    QString folder() const { return m_folder.path(); }
    QString aliasFile() const { return m_folder.filePath("QBKALIAS.INI"); }
    QString databaseFile() const { return m_folder.filePath("test.sqlite"); }

    void writeAlias(const QString &name, const IniEntries &entries)
    {
        IniFile(aliasFile()).replaceSection(name, entries);
    }

    // Runs statements on a connection of the test's own, not the engine's.
    void execute(const QStringList &statements) { runOn(QString(), statements); }

    // The first column of the first row of a query, through a connection of the test's own.
    QVariant scalar(const QString &sql)
    {
        QVariant result;
        withConnection(QString(), [&](QSqlDatabase &db) {
            QSqlQuery query(db);
            // A query that yields no row throws just like one that fails. A row whose first column
            // is NULL does not: it comes back as a null QVariant.
            if (!query.exec(sql) || !query.next())
                throw std::runtime_error(
                    ("test query failed: " + query.lastError().text()).toStdString());
            result = query.value(0);
        });
        return result;
    }

    // The tables of the common test schema: two tables and a view, and rows in both.
    void createSchema()
    {
        // The statements run in order on one connection, so the tables exist before the view and
        // the rows. Ann's 150.00 is above 100 and Bob's 20.50 is not, so rich_customers shows only
        // Ann. The SQL must stay within what both drivers accept, and a second call throws because
        // the tables already exist.
        execute({
            "CREATE TABLE customers (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(30), "
            "balance NUMERIC(15,2), note TEXT)",
            "CREATE TABLE orders (id INTEGER, customer_id INTEGER, amount NUMERIC(10,2))",
            "CREATE VIEW rich_customers AS SELECT id, name FROM customers WHERE balance > 100",
            "INSERT INTO customers VALUES (1, 'Ann', 150.00, 'first'), (2, 'Bob', 20.50, NULL)",
            "INSERT INTO orders VALUES (10, 1, 5.00)",
        });
    }

private:
    // An empty postgresDatabase means the test's own database; a name is given only to reach the
    // server's existing one. SQLite ignores the argument.
    template<class Work>
    void withConnection(const QString &postgresDatabase, Work work)
    {
        const QString name = QStringLiteral("qbk-test-%1").arg(++m_connections);
        {
            // The inner braces destroy db before removeDatabase runs. Qt requires that no
            // QSqlDatabase or query still uses a connection when it is removed, so work must not
            // keep either beyond its call.
            QSqlDatabase db = QSqlDatabase::addDatabase(isPostgres() ? "QPSQL" : "QSQLITE", name);
            if (isPostgres()) {
                db.setHostName(m_server->host);
                db.setPort(m_server->port);
                db.setUserName(m_server->user);
                db.setPassword(m_server->password);
                db.setDatabaseName(postgresDatabase.isEmpty() ? m_databaseName : postgresDatabase);
            } else {
                db.setDatabaseName(databaseFile());
                // Waits up to 5000 ms for a lock that another connection holds on the file,
                // instead of failing at once.
                db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
            }
            if (!db.open())
                throw std::runtime_error(
                    ("test connection failed: " + db.lastError().text()).toStdString());
            work(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // With strict false a failing statement is skipped and the next one runs. This covers
    // statements only: a connection that cannot be opened throws either way.
    void runOn(const QString &postgresDatabase, const QStringList &statements, bool strict = true)
    {
        withConnection(postgresDatabase, [&](QSqlDatabase &db) {
            for (const QString &sql : statements) {
                QSqlQuery query(db);
                if (!query.exec(sql) && strict)
                    throw std::runtime_error(
                        ("test statement failed: " + sql + ": " + query.lastError().text())
                            .toStdString());
            }
        });
    }

    TestDriver m_driver;
    std::optional<TestPostgresServer> m_server;
    QTemporaryDir m_folder;
    // Stays empty for SQLite and when there is no server.
    QString m_databaseName;
    bool m_ready = false;
    int m_connections = 0;
};

// The fixture of the tests that every driver must pass alike.
class EngineDriverTest : public ::testing::TestWithParam<TestDriver>
{
protected:
    void SetUp() override
    {
        // The macro leaves SetUp by returning from it, so it has to stand directly in this
        // function and not in a helper. GoogleTest then does not run the test body.
        if (GetParam() == TestDriver::PostgreSQL)
            QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
        db = std::make_unique<EngineTestDatabase>(GetParam());
        ASSERT_TRUE(db->ready());
        db->createSchema();
    }

    // A database component of that name, connected to the test database with its login.
    std::unique_ptr<EngineDatabase> connect(const QString &name)
    {
        auto connection = std::make_unique<EngineDatabase>();
        connection->setDatabaseName(name);
        connection->setAliasName(EngineTestDatabase::Alias);
        connection->addParam("USER NAME=" + db->user());
        connection->addParam("PASSWORD=" + db->password());
        connection->open();
        return connection;
    }

    std::unique_ptr<EngineTestDatabase> db;
};

inline std::string testDriverParamName(const ::testing::TestParamInfo<TestDriver> &info)
{
    return testDriverName(info.param);
}

// Use it at file scope with a fixture whose parameter is a TestDriver. A test then appears as, for
// example, Drivers/EngineDriverTest.Name/SQLite.
#define QBK_INSTANTIATE_FOR_BOTH_DRIVERS(Fixture)                                                  \
    INSTANTIATE_TEST_SUITE_P(Drivers, Fixture,                                                     \
                             ::testing::Values(TestDriver::SQLite, TestDriver::PostgreSQL),        \
                             testDriverParamName)
