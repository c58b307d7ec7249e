#include "DatabaseInterfaceUnit.h"

#include "DatabaseTestWindow.h"
#include "EngineConnection.h"
#include "EngineDatabase.h"
#include "EngineGridModel.h"
#include "EngineQuery.h"
#include "EngineTable.h"
#include "EngineTestDatabase.h"
#include "IniFile.h"
#include "QBDDMUnit.h"
#include "QzBDEObjectsUnit.h"
#include "QzExceptionUnit.h"
#include "QzSQLQueryUnit.h"
#include "QzTabbedEditUnit.h"
#include "ScriptRunGuardUnit.h"
#include "UserDialogs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLayout>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The two modules as the program entry makes them, each reached through its global.
class DatabaseInterfaceTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so without
        // this test the modules would be built with no database prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        module = std::make_unique<TDatabaseInterface>();
        runner = std::make_unique<TQBDDM>();
        // The globals do not own the modules; the unique_ptr members do.
        DatabaseInterface = module.get();
        QBDDM = runner.get();
    }

    void TearDown() override
    {
        // GoogleTest destroys the fixture, and the modules with it, after TearDown. Clearing the
        // globals first keeps them from pointing at deleted modules.
        DatabaseInterface = nullptr;
        QBDDM = nullptr;
    }

    QString connect(const QString &alias, const QString &password)
    {
        // The outcome is a text: empty when the call came back normally, "(abort)" for a failed
        // connect, and the message itself for an error that carries one.
        return outcomeOf([&] { module->Connect(alias, db->driverType(), db->user(), password); });
    }

    QString connect() { return connect(EngineTestDatabase::Alias, db->password()); }

    // Counts through the connection of the test database and not the module's own, so a row shows
    // up here once it has been committed.
    int customers() { return db->scalar("SELECT count(*) FROM customers").toInt(); }

    // Declared before the modules and so destroyed after them: they can still reach the window
    // while they go down.
    DatabaseTestWindow window;
    std::unique_ptr<TDatabaseInterface> module;
    std::unique_ptr<TQBDDM> runner;
};

// A script editor in the window, with its script saved under a file of its own.
class ScriptEditorFixture
{
public:
    explicit ScriptEditorFixture(DatabaseTestWindow &window)
        : editor(new QzTabbedEditor(&window.window))
        , saveDialog(new QzFileDialog(QzFileDialog::Kind::Save, &window.window))
    {
        window.window.layout()->addWidget(editor);
        // An untitled script asks this dialog for its file name; a test answers through dialogs,
        // declared below.
        editor->setSaveDialog(saveDialog);
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    // A saved script, as a file opened in a new tab.
    void open(const QString &name, const QByteArray &text)
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        // Closing writes out the buffered bytes, so it has to come before OpenFile reads the same
        // path.
        file.close();
        editor->OpenFile(path(name));
    }

    QTemporaryDir folder;
    ScopedScriptedDialogs dialogs;
    // The window owns the editor as its Qt parent, so the fixture must not delete it.
    QzTabbedEditor *editor;
    QzFileDialog *saveDialog;
};

// The database starts with two customers, so a count of 3 shows that this statement ran and was
// committed.
const QString insert3 = QStringLiteral("INSERT INTO customers VALUES (3, 'Cy', 0, NULL);");

} // namespace

TEST_P(DatabaseInterfaceTest, ConnectReportsAndKeepsTheConnectionsValues)
{
    EXPECT_FALSE(module->IsConnected());
    EXPECT_EQ(module->GetAlias(), "");
    EXPECT_EQ(connect(), "");
    EXPECT_TRUE(module->IsConnected());
    EXPECT_EQ(window.shownMessage(),
              QStringLiteral("Connected to database TESTDB via %1 driver as user %2")
                  .arg(db->driverType(), db->user()));
    EXPECT_EQ(module->GetAlias(), "TESTDB");
    EXPECT_EQ(module->GetDriver(), db->driverType());
    EXPECT_EQ(module->GetUser(), db->user());
    EXPECT_EQ(module->GetPassword(), db->password());

    // Disconnecting keeps every value.
    module->Disconnect();
    EXPECT_FALSE(module->IsConnected());
    // Scripts depend on this: a run after a disconnect still finds its target through the alias
    // kept here.
    EXPECT_EQ(module->GetAlias(), "TESTDB");
    EXPECT_EQ(module->GetUser(), db->user());
}

TEST_P(DatabaseInterfaceTest, AFailedConnectKeepsTheLastSuccessfulLogin)
{
    ASSERT_EQ(connect(), "");
    EXPECT_EQ(connect("NOSUCH", "other"), "(abort)");
    EXPECT_EQ(window.shownMessage(),
              "Could not connect to NOSUCH. User name or password may be incorrect\n"
              "Unknown alias: NOSUCH");
    EXPECT_FALSE(module->IsConnected());
    EXPECT_EQ(module->GetAlias(), "NOSUCH");
    EXPECT_EQ(module->GetUser(), db->user());
    EXPECT_EQ(module->GetPassword(), db->password());
    EXPECT_EQ(module->GetDriver(), db->driverType());
}

TEST_P(DatabaseInterfaceTest, ListsTheConnectionsObjectsAndFields)
{
    ASSERT_EQ(connect(), "");
    // The old entry must be gone afterwards: the listing replaces what the caller's list held and
    // does not append to it.
    QStringList tables {"left over"};
    module->GetTables(tables, false);
    EXPECT_EQ(tables, QStringList({"customers", "orders"}));
    QStringList views;
    module->GetViews(views, false);
    EXPECT_EQ(views, QStringList({"rich_customers"}));
    module->GetOtherObjects();

    QStringList fields {"left over"};
    // The name is cut at the blank, so "customers 12" lists the fields of customers.
    module->GetFields("customers 12", fields, false);
    EXPECT_EQ(fields, QStringList({"id", "name", "balance", "note"}));
    // With the last argument true an entry holds the name followed by its type. The type is
    // checked by its beginning, as the rest may differ between the drivers.
    module->GetFields("customers", fields, true);
    ASSERT_EQ(fields.size(), 4);
    EXPECT_TRUE(fields[1].startsWith("name VARCHAR")) << fields[1].toStdString();
    EXPECT_TRUE(fields[2].startsWith("balance NUMERIC")) << fields[2].toStdString();
}

TEST_P(DatabaseInterfaceTest, TableExistsOnlyWhileConnected)
{
    EXPECT_FALSE(module->TableExists("customers"));
    ASSERT_EQ(connect(), "");
    EXPECT_TRUE(module->TableExists("customers"));
    // A view counts as a table here, although GetTables leaves it out of its list.
    EXPECT_TRUE(module->TableExists("rich_customers"));
    EXPECT_FALSE(module->TableExists("nosuch"));
}

TEST_P(DatabaseInterfaceTest, ShowTableFillsTheDataSourceAndABlankNameEmptiesIt)
{
    ASSERT_EQ(connect(), "");
    EngineGridModel grid;
    module->ShowTable("customers", &grid);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 4);
    // The name is trimmed before it is tested, so two blanks close the table and the grid loses
    // its rows, while the connection stays open.
    module->ShowTable("  ", &grid);
    EXPECT_FALSE(module->TheTable->isActive());
    EXPECT_EQ(grid.rowCount(), 0);
}

TEST_P(DatabaseInterfaceTest, ExecuteStatementOpensSelectsAndRunsTheRestInATransaction)
{
    ASSERT_EQ(connect(), "");
    // The rows run in order on one database, so the counts build up: 2, then 3 with Eve, still 3,
    // then 4 with insert3. Whether a result set stays open depends on a line that begins with the
    // word select: the two-line insert has one, "SELECT*FROM" does not count as one.
    const struct
    {
        const char *name;
        QString text;
        bool resultSet;
        int customersAfter;
    } cases[] = {
        {"a select", "SELECT name FROM customers ORDER BY id", true, 2},
        {"a select on a later line", "INSERT INTO customers (id, name)\r\nSELECT 5, 'Eve'", true,
         3},
        {"a select written against its star", "SELECT*FROM customers", false, 3},
        {"an insert", insert3, false, 4},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(module->ExecuteStatement(c.text))
            << c.name << ": " << module->GetLastError().toStdString();
        EXPECT_EQ(module->TheQuery->isActive(), c.resultSet) << c.name;
        // The transaction must be over when the call returns, or the count from the other
        // connection would miss the new row.
        EXPECT_FALSE(module->Thedatabase->inTransaction()) << c.name;
        EXPECT_EQ(customers(), c.customersAfter) << c.name << ", seen from another connection";
    }
    module->ExecuteStatement("SELECT name FROM customers ORDER BY id");
    EXPECT_EQ(module->TheQuery->field(0).asString(), "Ann");
}

// The data view's result, a table or a selection, holds nothing that stops the next
// statement, even one that drops the table shown; the next result shown ends it.
TEST_P(DatabaseInterfaceTest, TheShownResultLeavesTheNextStatementFreeAndEndsWithTheNextAction)
{
    ASSERT_EQ(connect(), "");
    db->execute({"CREATE TABLE numbers (n INTEGER)",
                 "INSERT INTO numbers (n) WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                 "FROM c WHERE n < 5000) SELECT n FROM c"});
    EngineGridModel grid;
    module->ShowTable("numbers", &grid);
    ASSERT_TRUE(module->TheTable->canFetchMore()) << "the rest not read yet";
    EXPECT_TRUE(module->ExecuteStatement("ALTER TABLE numbers ADD COLUMN m INTEGER"))
        << module->GetLastError().toStdString();
    EXPECT_EQ(module->TheTable->value(4999, 0).toInt(), 5000);

    ASSERT_TRUE(module->ExecuteStatement("SELECT n FROM numbers ORDER BY n DESC"));
    grid.setDataSet(module->TheQuery);
    EXPECT_TRUE(module->TheQuery->isPaged());
    EXPECT_EQ(grid.rowCount(), EngineDataSet::FetchChunk) << "the first page at once";
    module->TheQuery->fetchMore(1);
    EXPECT_EQ(module->TheQuery->value(4999, 0).toInt(), 1);
    module->ShowTable("numbers", &grid);
    EXPECT_FALSE(module->TheQuery->isActive()) << "a table click ends the selection";
    if (db->isPostgres()) {
        // A selection the server cannot hand over row by row while it locks them.
        ASSERT_TRUE(module->ExecuteStatement("SELECT n FROM numbers ORDER BY n FOR UPDATE"))
            << module->GetLastError().toStdString();
        module->TheQuery->fetchMore(1);
        EXPECT_EQ(module->TheQuery->fetchedRowCount(), 5000);
    }
    module->Disconnect();
    EXPECT_FALSE(module->TheTable->isActive());
    EXPECT_FALSE(module->TheQuery->isActive());
}

// A script run while the grid still reads the rest of a selection does not wait on it, even
// one that alters the table shown: the rest is read first, and the grid keeps every row.
TEST_P(DatabaseInterfaceTest, AScriptRunWhileTheGridReadsTheRestDoesNotWaitOnIt)
{
    ASSERT_EQ(connect(), "");
    const int rows = 200000;
    db->execute({"CREATE TABLE numbers (n INTEGER)",
                 QStringLiteral("INSERT INTO numbers (n) WITH RECURSIVE c(n) AS (SELECT 1 UNION "
                                "ALL SELECT n + 1 FROM c WHERE n < %1) SELECT n FROM c")
                     .arg(rows)});
    ScriptEditorFixture scripts(window);
    // The server would wait for the grid's reading for ever: the script's own thread is the
    // one that reads.
    scripts.open("alter.sql",
                 db->isPostgres() ? "SET lock_timeout = 5000;\nALTER TABLE numbers ADD COLUMN m "
                                    "INTEGER;\n"
                                  : "ALTER TABLE numbers ADD COLUMN m INTEGER;\n");
    // On PostgreSQL more than the connection's buffers take, so that the server is still
    // sending, and holds the table, when the script starts.
    ASSERT_TRUE(module->ExecuteStatement(db->isPostgres()
                                             ? "SELECT n, repeat('x', 200) FROM numbers ORDER BY n"
                                             : "SELECT n FROM numbers ORDER BY n"));
    EngineGridModel grid;
    grid.setDataSet(module->TheQuery);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.rowCount() > EngineDataSet::FetchChunk; }));
    ASSERT_TRUE(module->TheQuery->canFetchMore()) << "still reading";
    EXPECT_EQ(outcomeOf([&] { module->ExecuteScript(scripts.editor, *window.pane); }), "");
    EXPECT_EQ(window.shownMessage(), "Script completed successfully");
    EXPECT_EQ(grid.rowCount(), rows);
    EXPECT_EQ(module->TheQuery->value(rows - 1, 0).toInt(), rows);
}

TEST_P(DatabaseInterfaceTest, AFailingStatementLeavesItsMessageAndNothingOpen)
{
    ASSERT_EQ(connect(), "");
    // Opens a result first, so that the failure below has something to close.
    ASSERT_TRUE(module->ExecuteStatement("SELECT * FROM customers"));
    EXPECT_FALSE(module->ExecuteStatement("UPDATE nosuch SET x = 1"));
    EXPECT_TRUE(module->GetLastError().contains("nosuch")) << module->GetLastError().toStdString();
    EXPECT_FALSE(module->TheQuery->isActive()) << "the previous result stays closed";
    EXPECT_FALSE(module->Thedatabase->inTransaction());

    // The message stays until the next failure.
    const QString message = module->GetLastError();
    EXPECT_TRUE(module->ExecuteStatement(insert3));
    // A success does not clear the message, so it tells something about the latest statement just
    // when ExecuteStatement has returned false.
    EXPECT_EQ(module->GetLastError(), message);
}

TEST_P(DatabaseInterfaceTest, TwoStatementsInOneTextNeverRunOnlyTheFirst)
{
    if (!db->isPostgres()) {
        ASSERT_EQ(connect(), "");
        EXPECT_FALSE(module->ExecuteStatement(insert3 + " DELETE FROM customers;"));
        EXPECT_EQ(module->GetLastError(), multipleStatementsMessage());
        // Still the two customers of the start: the text was refused as a whole, so neither the
        // insert nor the delete took effect.
        EXPECT_EQ(customers(), 2);
        EXPECT_FALSE(module->Thedatabase->inTransaction());
        return;
    }
    // The server takes them all, in the one transaction of the statement.
    ASSERT_EQ(connect(), "");
    EXPECT_TRUE(module->ExecuteStatement(insert3 + " DELETE FROM customers WHERE id = 1;"));
    // Two customers, plus number 3, minus number 1, gives 2. Had the first statement run alone,
    // the count would be 3.
    EXPECT_EQ(customers(), 2);
}

TEST_P(DatabaseInterfaceTest, ExecuteStatementWhileNotConnectedFails)
{
    // A missing connection is reported by a false result and a message, not by an exception, both
    // before the first connect and after a disconnect.
    EXPECT_FALSE(module->ExecuteStatement("SELECT 1"));
    EXPECT_EQ(module->GetLastError(), "Not connected to a database");
    ASSERT_EQ(connect(), "");
    module->Disconnect();
    EXPECT_FALSE(module->ExecuteStatement(insert3));
    EXPECT_EQ(module->GetLastError(), "Not connected to a database");
    EXPECT_EQ(customers(), 2);
}

TEST_P(DatabaseInterfaceTest, AScriptRunTargetsTheLastAliasAlsoAfterADisconnect)
{
    ScriptEditorFixture scripts(window);
    scripts.open("run.sql", insert3.toUtf8());
    ASSERT_EQ(connect(), "");
    // Closes the interactive connection but keeps alias and login, and these are what the script
    // run needs.
    module->Disconnect();
    bool ran = false;
    EXPECT_EQ(outcomeOf([&] { ran = module->ExecuteScript(scripts.editor, *window.pane); }), "");
    EXPECT_TRUE(ran);
    EXPECT_EQ(window.shownMessage(), "Script completed successfully");
    EXPECT_EQ(customers(), 3);
    EXPECT_FALSE(module->IsConnected()) << "the script ran on a connection of its own";
}

TEST_P(DatabaseInterfaceTest, AddOnQueryReadsThroughTheInteractiveConnection)
{
    ASSERT_EQ(connect(), "");
    // RunToStrings appends, unlike the listing methods, so the entry already there stays in front.
    // Each field is followed by two blanks, which gives "1  Ann  " for a row of two fields.
    QStringList rows {"kept"};
    module->GetAddOnQuery()->RunToStrings("SELECT id, name FROM customers ORDER BY id", &rows);
    EXPECT_EQ(rows, QStringList({"kept", "1  Ann  ", "2  Bob  "}));
    EXPECT_FALSE(module->GetAddOnQuery()->isActive());
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(DatabaseInterfaceTest);

// A server that is down, a host that is not there and a wrong password read differently: the
// engine's reason follows the report's first line.
class ConnectFailureTest : public DatabaseInterfaceTest
{
};

TEST_P(ConnectFailureTest, TheReportGivesTheEnginesReasonOnItsSecondLine)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedPort = QString::number(closed.serverPort());
    closed.close();
    const struct
    {
        const char *name;
        const char *alias;
        const char *host;
        QString port;
        QString password;
        const char *reason;
    } cases[] = {
        {"a closed port", "PGDOWN", "127.0.0.1", closedPort, db->password(), "Connection refused"},
        {"no such host", "PGNOHOST", "nosuch.invalid", closedPort, db->password(),
         "could not translate host name \"nosuch.invalid\" to address"},
        {"a wrong password", EngineTestDatabase::Alias, nullptr, QString(),
         db->password() + "-wrong", "password authentication failed for user"},
    };
    for (const auto &failure : cases) {
        SCOPED_TRACE(failure.name);
        if (failure.host)
            db->writeAlias(failure.alias,
                           {{"TYPE", "POSTGRESQL"},
                            {"SERVER NAME", failure.host},
                            {"PORT", failure.port},
                            {"DATABASE NAME", "postgres"}});
        EXPECT_EQ(connect(failure.alias, failure.password), "(abort)");
        const QStringList lines = window.shownMessage().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << window.shownMessage().toStdString();
        EXPECT_EQ(lines.at(0),
                  QStringLiteral("Could not connect to %1. User name or password may "
                                 "be incorrect")
                      .arg(failure.alias));
        EXPECT_TRUE(lines.at(1).startsWith(failure.reason)) << lines.at(1).toStdString();
        EXPECT_FALSE(module->IsConnected());
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ConnectFailureTest, ::testing::Values(TestDriver::PostgreSQL),
                         testDriverParamName);

// The server checks a login, so only there does it show where a login goes.
class DatabaseInterfacePostgresTest : public DatabaseInterfaceTest
{
};

// A statement that fails because the server is gone leaves the connection closed.
TEST_P(DatabaseInterfacePostgresTest, AStatementThatFindsTheServerGoneLeavesItDisconnected)
{
    ASSERT_EQ(connect(), "");
    ASSERT_TRUE(module->ExecuteStatement("SELECT pg_backend_pid()"));
    const int backend = module->TheQuery->field(0).value().toInt();
    ASSERT_TRUE(module->ExecuteStatement("SELECT 1"));
    EXPECT_FALSE(module->ExecuteStatement("SELECT * FROM nosuch"));
    EXPECT_TRUE(module->IsConnected()) << "a statement's own failure leaves it connected";
    db->execute({QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)});
    EXPECT_FALSE(module->ExecuteStatement("SELECT name FROM customers"));
    EXPECT_FALSE(module->GetLastError().isEmpty());
    EXPECT_FALSE(module->IsConnected());
}

TEST_P(DatabaseInterfacePostgresTest, ALoginGoesOnlyToTheDatabaseItWasGivenFor)
{
    // The same database under another alias: a login handed to it would be accepted.
    const TestPostgresServer server = *db->server();
    db->writeAlias("OTHER",
                   {{"TYPE", "POSTGRESQL"},
                    {"SERVER NAME", server.host},
                    {"PORT", QString::number(server.port)},
                    {"DATABASE NAME", db->scalar("SELECT current_database()").toString()}});
    ScriptEditorFixture scripts(window);
    scripts.open("run.sql", insert3.toUtf8());
    ASSERT_EQ(connect(), "");
    // Leaves the module with the alias OTHER beside the login of TESTDB, the state in which the
    // run and the Refresh below must not use that login.
    EXPECT_EQ(connect("OTHER", "wrong password"), "(abort)");
    EXPECT_EQ(module->GetPassword(), db->password());

    EXPECT_EQ(outcomeOf([&] { module->ExecuteScript(scripts.editor, *window.pane); }), "(abort)");
    EXPECT_EQ(window.shownMessage(), "Script failed");
    EXPECT_TRUE(window.paneText().endsWith("\r\nCould not connect to OTHER"))
        << window.paneText().toStdString();
    // OTHER is the same database, so had the run got in with the old login, insert3 would have
    // made this 3.
    EXPECT_EQ(customers(), 2);

    EXPECT_EQ(outcomeOf([&] { module->Refresh(); }),
              "Failed to open OTHER (POSTGRESQL). Error code: 271E");

    // Back on the alias of the login, the handle opens with it.
    ASSERT_EQ(connect(), "");
    EXPECT_EQ(outcomeOf([&] { module->Refresh(); }), "");
}

// PostgreSQL alone, since the test needs a server with a host and port, and one that refuses a
// wrong password.
INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseInterfacePostgresTest,
                         ::testing::Values(TestDriver::PostgreSQL), testDriverParamName);

TEST(DatabaseInterface, ConnectionValuesByName)
{
    TDatabaseInterface module;
    module.Thedatabase->setAliasName("SALES");
    // The alias is set but nothing is connected, so "database" gives SALES in either letter case
    // and the other names give empty values.
    const struct
    {
        const char *name;
        QString value;
    } cases[] = {{"database", "SALES"}, {"Database", "SALES"}, {" DBTYPE ", ""},
                 {" user ", ""},        {"password", ""},      {"driver", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(module.ConnectionValue(c.name), c.value) << c.name;
}

TEST(DatabaseInterface, IsSelectStatement)
{
    // What counts is the first word of a line, in any letter case and after indentation, and a
    // later line can decide as well. "INSERT INTO t SELECT 1" on one line is therefore no select,
    // while the same text broken before SELECT is one.
    const struct
    {
        const char *name;
        QStringList lines;
        bool select;
    } cases[] = {
        {"no lines", {}, false},
        {"select", {"select * from t"}, true},
        {"indented, any letter case", {"  SeLeCt x"}, true},
        {"on a later line", {"INSERT INTO t", "SELECT 1"}, true},
        {"star against the keyword", {"SELECT*FROM t"}, false},
        {"not the first word", {"INSERT INTO t SELECT 1"}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSelectStatement(c.lines), c.select) << c.name;
}

TEST(DatabaseInterface, ListsTheEnginesDatabasesButOneNamedExactlyAsItsConnection)
{
    EngineTestDatabase db(TestDriver::SQLite);
    TDatabaseInterface module;
    QStringList databases {"left over"};

    // Alias names ignore letter case, so one file holds one of the two at a time.
    db.writeAlias("activedatabase", {{"TYPE", "SQLITE"}, {"PATH", db.folder() + "/a.db"}});
    module.ListDatabases(databases);
    // The name is filtered by exact letter case: "activedatabase" stays in the list, and the
    // capital spelling written below is dropped. An alias with the type FOOBAR is listed like the
    // others.
    EXPECT_EQ(databases,
              QStringList({"TESTDB: SQLITE", "ODDITY: FOOBAR", "activedatabase: SQLITE"}));

    IniFile(db.aliasFile()).eraseSection("activedatabase");
    db.writeAlias("ACTIVEDATABASE", {{"TYPE", "SQLITE"}, {"PATH", db.folder() + "/a.db"}});
    module.ListDatabases(databases);
    EXPECT_EQ(databases, QStringList({"TESTDB: SQLITE", "ODDITY: FOOBAR"}));
}

TEST(DatabaseInterface, SupplyLoginWithoutAModuleGivesAnEmptyLogin)
{
    DatabaseInterface = nullptr;
    QString user = "u";
    QString password = "p";
    // Without a module the answer is still true, and both arguments are emptied, so the values "u"
    // and "p" the caller passed in do not go on as a login.
    EXPECT_TRUE(SupplyLogin(user, password));
    EXPECT_EQ(user, "");
    EXPECT_EQ(password, "");
}

// ---- Handing the active script over ------------------------------------------------------

class ExecuteScriptTest : public DatabaseInterfaceTest
{
protected:
    void SetUp() override
    {
        DatabaseInterfaceTest::SetUp();
        // The parent's SetUp returns early on a skip or failure and leaves module null, so
        // connect() below would go through a null pointer without this second test.
        if (IsSkipped() || HasFatalFailure())
            return;
        scripts = std::make_unique<ScriptEditorFixture>(window);
        ASSERT_EQ(connect(), "");
    }

    QString execute()
    {
        // When ExecuteScript throws, the assignment is not reached and ran keeps its earlier
        // value, so look at the outcome first.
        return outcomeOf([&] { ran = module->ExecuteScript(scripts->editor, *window.pane); });
    }

    std::unique_ptr<ScriptEditorFixture> scripts;
    bool ran = false;
};

TEST_P(ExecuteScriptTest, AnUntitledScriptIsSavedFirst)
{
    scripts->editor->NewEdit(QString());
    scripts->editor->ActiveEdit()->Control().setText(insert3);
    // The answer the save dialog gives when the run asks where to put the untitled script.
    scripts->dialogs->fileNames = {scripts->path("new.sql")};
    EXPECT_EQ(execute(), "");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(QFile::exists(scripts->path("new.sql")));
    EXPECT_EQ(customers(), 3);
}

TEST_P(ExecuteScriptTest, ACancelledSaveRunsNothing)
{
    scripts->editor->NewEdit(QString());
    scripts->editor->ActiveEdit()->Control().setText(insert3);
    // A null name stands for a dialog the user cancelled, and it ends the whole run with an abort.
    scripts->dialogs->fileNames = {QString()};
    EXPECT_EQ(execute(), "(abort)");
    EXPECT_EQ(customers(), 2);
}

TEST_P(ExecuteScriptTest, OnlyAChangedScriptIsSaved)
{
    scripts->open("run.sql", insert3.toUtf8());
    const QString file = scripts->path("run.sql");
    // Dating the file back by a day makes a save visible: a file written moments ago could carry
    // nearly the same time as one just saved.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        // setFileTime needs an open file, and ReadWrite leaves its contents alone where WriteOnly
        // would empty it. The block closes the file before the script runs.
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(old, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(execute(), "");
    EXPECT_EQ(QFileInfo(file).lastModified(), old) << "an unchanged script is not saved";

    scripts->editor->ActiveEdit()->Control().setText(
        "INSERT INTO customers VALUES (4, 'Di', 0, NULL);");
    EXPECT_EQ(execute(), "");
    EXPECT_NE(QFileInfo(file).lastModified(), old);
    EXPECT_FALSE(scripts->editor->ActiveEdit()->FChanged);
    // Two customers at the start and one from each of the two runs.
    EXPECT_EQ(customers(), 4);
}

TEST_P(ExecuteScriptTest, WhileAScriptRunsItsEditorStaysAndNoSecondRunStarts)
{
    GuardScriptEditor(*scripts->editor);
    // Opened first, so it gets tab 0. run.sql is opened after it and is therefore the active
    // script, the one that runs.
    scripts->open("other.sql", QByteArray("SELECT 1;"));
    scripts->open("run.sql",
                  (insert3 + "\r\nINSERT INTO customers VALUES (4, 'Di', 0, NULL);").toUtf8());
    // Kept to show at the end that the surviving tab is this very editor and not a new one.
    QzTabbedEditorEdit *running = scripts->editor->ActiveEdit();

    QStringList refusals;
    QString closingOther;
    auto attempt = [&](const std::function<void()> &command) {
        // The command runs in a statement of its own, so the message read on the next line is the
        // one it left behind.
        const QString outcome = outcomeOf(command);
        refusals << outcome + " " + window.shownMessage();
    };
    // A posted call runs in the first pass of the message loop, before the first statement.
    QObject context;
    // The lambda refers to the locals of this test, which works because it runs inside execute()
    // below. The context is declared after them and so destroyed first, which drops the call
    // should it still be waiting.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            attempt([&] { module->ExecuteScript(scripts->editor, *window.pane); });
            attempt([&] { scripts->editor->CloseActive(); });
            attempt([&] { scripts->editor->DiscardActive(); });
            // Another script may go; closing them all stops at the running one.
            scripts->editor->setCurrentIndex(0);
            // Tab 0 holds other.sql, which is not running, so this close succeeds and its outcome
            // is kept apart from the refusals.
            closingOther = outcomeOf([&] { scripts->editor->CloseActive(); });
            attempt([&] { scripts->editor->CloseAll(); });
        },
        Qt::QueuedConnection);

    EXPECT_EQ(execute(), "");
    // One entry for each attempt, in the order of the calls: the second run, CloseActive,
    // DiscardActive and CloseAll.
    EXPECT_EQ(refusals,
              QStringList({"(abort) A script is already running",
                           "(abort) Cannot close a script while it is running",
                           "(abort) Cannot close a script while it is running",
                           "(abort) Cannot close a script while it is running"}));
    EXPECT_EQ(closingOther, "");
    EXPECT_EQ(scripts->editor->count(), 1);
    EXPECT_EQ(scripts->editor->ActiveEdit(), running);
    // Both inserts of run.sql took effect once: the refused attempts neither stopped the run nor
    // repeated it.
    EXPECT_EQ(customers(), 4);

    // Once the run has ended, the editor closes as any other.
    EXPECT_EQ(outcomeOf([&] { scripts->editor->CloseActive(); }), "");
    EXPECT_EQ(scripts->editor->count(), 0);
}

TEST_P(ExecuteScriptTest, NeedsAnEditor)
{
    try {
        // A null editor breaks a precondition and throws, while the editor without tabs further
        // down is an ordinary case that just returns false.
        module->ExecuteScript(nullptr, *window.pane);
        FAIL() << "ran without an editor";
    } catch (const QzPreconditionFailure &failure) {
        EXPECT_EQ(failure.Message, "QzLibrary Precondition Failure: Nil edit");
    }
    EXPECT_FALSE(module->ExecuteScript(scripts->editor, *window.pane)) << "no script open";
}

// SQLite alone: these tests are about saving, closing and handing over the script, and the driver
// tests above already cover both engines.
INSTANTIATE_TEST_SUITE_P(Drivers, ExecuteScriptTest, ::testing::Values(TestDriver::SQLite),
                         testDriverParamName);
