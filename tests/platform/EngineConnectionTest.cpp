/*
 * Checks the helpers around an engine connection: the parsing of PostgreSQL connect options, the
 * reduction of a QSqlError to the database's own words, and the quoting of identifiers. The first
 * two are driven by tables of named cases. Two further tests call EngineConnection::open against
 * an address where nothing listens and against a server that lacks the database, to see that each
 * failure gets its own status.
 */
#include "EngineConnection.h"

#include "EngineStatus.h"
#include "EngineTestDatabase.h"
#include "Exception.h"

#include <QSqlError>

#include <gtest/gtest.h>

namespace {

// The expected options are compared only when ok is true; a refused text is checked for a
// non-empty error instead.
struct OptionsCase
{
    const char *name;
    const char *text;
    bool ok;
    const char *options;
};

// Pairs may be separated by blanks or semicolons and come out joined by semicolons, the separator
// Qt's driver expects. That is why a semicolon inside a value is refused even in quotes. Keys such
// as host, user and password are dropped without an error, so the options text can't override what
// the alias and the login supply.
const OptionsCase optionsCases[] = {
    {"Empty", "", true, ""},
    {"One", "sslmode=require", true, "sslmode=require"},
    {"BlanksAndSemicolonsSeparate", " sslmode = require ;connect_timeout=5  application_name=qbk",
     true, "sslmode=require;connect_timeout=5;application_name=qbk"},
    {"QuotedValueKeepsItsBlanks", "application_name='my app'", true, "application_name='my app'"},
    {"EscapesInQuotes", R"(application_name='it\'s')", true, R"(application_name='it\'s')"},
    {"KeysOfTheAliasAndLoginAreDropped",
     "password=secret user=root host=evil port=1 dbname=x hostaddr=1.2.3.4 sslmode=disable", true,
     "sslmode=disable"},
    {"KeyWithoutValue", "sslmode", false, ""},
    {"UnterminatedQuote", "application_name='open", false, ""},
    {"SemicolonInAValue", "application_name='a;b'", false, ""},
    {"NoKey", "=x", false, ""},
};

TEST(EngineConnectionTest, PostgresOptionsReachLibpqSafely)
{
    for (const OptionsCase &c : optionsCases) {
        SCOPED_TRACE(c.name);
        QString options;
        QString error;
        EXPECT_EQ(postgresConnectOptions(c.text, options, error), c.ok) << error.toStdString();
        if (c.ok) {
            EXPECT_EQ(options, c.options);
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(EngineConnectionTest, AnOptionsErrorNeverQuotesTheText)
{
    QString options;
    QString error;
    // An options text may hold a password, so the message must not repeat it, neither as a stray
    // word after a key nor as a quoted value that never ends.
    EXPECT_FALSE(postgresConnectOptions("password secret", options, error));
    EXPECT_FALSE(error.contains("secret")) << error.toStdString();
    EXPECT_FALSE(postgresConnectOptions("password='secret", options, error));
    EXPECT_FALSE(error.contains("secret")) << error.toStdString();
}

struct ErrorTextCase
{
    const char *name;
    const char *databaseText;
    const char *driverText;
    const char *code;
    const char *expected;
};

// From a server message the leading severity and the closing state in parentheses are removed,
// while the DETAIL and LINE parts stay. A failed connection puts the reason first and the server's
// address after it. The driver's own text is not used as it stands: with no database text the
// fallback appears, and SQLite's "not an error" gives way to a full sentence.
const ErrorTextCase errorTextCases[] = {
    {"SqliteAsItIs", "no such table: t", "Unable to execute statement", "1", "no such table: t"},
    {"PostgresSeverityAndStateGo",
     "ERROR:  relation \"t\" does not exist\nLINE 1: select * from t\n                      "
     "^\n(42P01)",
     "QPSQL: Unable to create query", "42P01",
     "relation \"t\" does not exist\nLINE 1: select * from t\n                      ^"},
    {"PostgresDetailStays",
     "ERROR:  duplicate key value violates unique constraint \"k\"\nDETAIL:  Key (a)=(1) already "
     "exists.\n(23505)",
     "", "23505",
     "duplicate key value violates unique constraint \"k\"\nDETAIL:  Key (a)=(1) already exists."},
    {"ConnectionFailureNamesTheServerAfter",
     "connection to server at \"127.0.0.1\", port 5 failed: FATAL:  password authentication failed "
     "for user \"u\"\n",
     "QPSQL: Unable to connect", "",
     "password authentication failed for user \"u\"\n(connection to server at \"127.0.0.1\", port "
     "5)"},
    {"NothingGivesTheFallback", "", "QPSQL: Unable to create query", "", "fallback"},
    {"SqliteSaysWhenATextHoldsTwoStatements", "not an error",
     "Unable to execute multiple statements at a time", "21",
     "The SQL text holds more than one statement, and SQLite runs only one at a time"},
};

TEST(EngineConnectionTest, ErrorTextIsTheDatabasesOwn)
{
    for (const ErrorTextCase &c : errorTextCases) {
        SCOPED_TRACE(c.name);
        // QSqlError takes the driver's text before the database's, the reverse of the order in
        // ErrorTextCase.
        const QSqlError error(c.driverText, c.databaseText, QSqlError::StatementError, c.code);
        EXPECT_EQ(engineErrorText(error, "fallback"), c.expected);
    }
}

TEST(EngineConnectionTest, IdentifiersAreQuotedWithQuotesDoubled)
{
    EXPECT_EQ(quoteIdentifier("orders"), "\"orders\"");
    // A doubled quote stands for one quote inside the name, so a"b becomes "a""b" and the name
    // can't end early.
    EXPECT_EQ(quoteIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(quoteIdentifier("x\"; DROP TABLE y; --"), "\"x\"\"; DROP TABLE y; --\"");
}

TEST(EngineConnectionTest, AServerThatIsNotThereIsAConnectionFailure)
{
    QTemporaryDir folder;
    // There is no fixture here to restore the variable, so the test keeps the old value and puts
    // it back in its last line.
    const QByteArray before = qgetenv("QBK_ALIASES");
    qputenv("QBK_ALIASES", folder.filePath("QBKALIAS.INI").toUtf8());
    // Port 1 on the loopback address: nothing listens there.
    IniFile(folder.filePath("QBKALIAS.INI"))
        .replaceSection("NOWHERE",
                        {{"TYPE", "POSTGRESQL"}, {"SERVER NAME", "127.0.0.1"}, {"PORT", "1"}});
    try {
        EngineConnection::open("NOWHERE", "POSTGRESQL", "u", "p",
                               EngineConnection::Access::ReadOnly);
        // FAIL would return at once and skip the line that restores the variable; ADD_FAILURE lets
        // the test go on.
        ADD_FAILURE();
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.errorCode(), EngineStatus::ConnectionFailed)
            << error.message().toStdString();
        EXPECT_FALSE(error.message().isEmpty());
    }
    qputenv("QBK_ALIASES", before);
}

TEST(EnginePostgresConnectionTest, AMissingDatabaseIsNotALoginFailure)
{
    const auto server = TestPostgresServer::fromEnvironment();
    // Has to come before the first use of server, which is dereferenced below.
    QBK_REQUIRE_POSTGRES(server);
    QTemporaryDir folder;
    qputenv("QBK_ALIASES", folder.filePath("QBKALIAS.INI").toUtf8());
    IniFile(folder.filePath("QBKALIAS.INI"))
        .replaceSection("NODB",
                        {{"TYPE", "POSTGRESQL"},
                         {"SERVER NAME", server->host},
                         {"PORT", QString::number(server->port)},
                         {"DATABASE NAME", "qbk_no_such_database"},
                         {"OPTIONS", "application_name='quillbrook test'"}});
    try {
        // The user and password are the test server's valid ones, so the database name is the only
        // thing wrong.
        EngineConnection::open("NODB", "", server->user, server->password,
                               EngineConnection::Access::ReadWrite);
        FAIL();
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.errorCode(), EngineStatus::DatabaseNotFound);
        EXPECT_TRUE(error.message().startsWith("database \"qbk_no_such_database\" does not exist"))
            << error.message().toStdString();
    }
}

} // namespace
