#include "QBDDMUnit.h"

#include "DatabaseTestWindow.h"
#include "EngineConnection.h"
#include "EngineDatabase.h"
#include "EngineTestDatabase.h"
#include "QzExceptionUnit.h"
#include "ScriptRunGuardUnit.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs an action on the n-th pass of the message loop from now (counted from 1), as a
// user's command would run while a script lets the loop run before each statement.
class MessageLoopHook
{
public:
    // The first call is posted here, so a hook has to be built right before the run it is meant
    // for: any earlier pass of the loop would count too. Pass 1 falls before the first statement,
    // pass 2 between the first and the second.
    MessageLoopHook(int pass, std::function<void()> action)
        : m_pass(pass)
        , m_action(std::move(action))
    {
        arm();
    }

    // Lets a test tell an action that had no effect from a run that ended before the n-th pass.
    bool ran() const { return m_ran; }

private:
    // A posted call, not a timer: each pass of the loop delivers what was posted before it,
    // so the count of passes is exact however busy the machine is.
    void arm()
    {
        // With m_context as the receiver, a call still waiting when the hook is destroyed is
        // dropped by Qt and cannot reach a dead object.
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                // For pass 2 the first delivery raises the count to 1 and posts again; the second
                // raises it to 2 and runs the action.
                if (++m_passes < m_pass) {
                    arm();
                    return;
                }
                // Set before the action, so ran() tells that the pass was reached even when the
                // action leaves by an exception.
                m_ran = true;
                m_action();
            },
            Qt::QueuedConnection);
    }

    QObject m_context;
    int m_pass;
    int m_passes = 0;
    bool m_ran = false;
    std::function<void()> m_action;
};

// How a run of Lines by Module against the test database ended, reported into Window.
QString runScript(TQBDDM &module, ScriptLines &lines, const EngineTestDatabase &db,
                  DatabaseTestWindow &window, const QString &alias = EngineTestDatabase::Alias)
{
    // Nothing RunScript might return is looked at: the ending is what outcomeOf makes of the call,
    // such as "" for success, "(abort)" for a run that reported its failure itself, or the text of
    // an error that reached the caller.
    return outcomeOf(
        [&] { module.RunScript(lines, alias, db.user(), db.password(), *window.pane); });
}

// Gives each test its own window and module. The module keeps its connection after a successful
// run, so a test that runs several scripts on it also checks how one run follows another.
class QBDDMTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        // A skip or a fatal failure in the base class only returns from its own SetUp, so it has
        // to be asked for here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // SIDE is a SQLite file on both drivers, so a CONNECT to it changes to another database
        // even when the test database is on a server.
        db->writeAlias("SIDE", {{"TYPE", "SQLITE"}, {"PATH", sideFile()}, {"CREATE", "TRUE"}});
        module = std::make_unique<TQBDDM>();
    }

    QString sideFile() const { return db->folder() + "/side.sqlite"; }

    QString run(ScriptLines &lines, const QString &alias = EngineTestDatabase::Alias)
    {
        return runScript(*module, lines, *db, window, alias);
    }

    QString run(const QString &script, const QString &alias = EngineTestDatabase::Alias)
    {
        ScriptTextLines lines(script);
        return run(lines, alias);
    }

    // Counts through db and not through the module, so work the script has not committed does not
    // show. The test schema starts with two customers: 2 means that nothing was kept, 3 that one
    // insert was, 4 that both were.
    int customers() { return db->scalar("SELECT count(*) FROM customers").toInt(); }

    // The first column of the first row in the side database, through a connection of
    // the test's own; -1 when the query fails.
    int sideScalar(const QString &sql) const
    {
        // Distinct from a count of 0, so a query that fails cannot pass for an empty result.
        int result = -1;
        {
            QSqlDatabase side = QSqlDatabase::addDatabase("QSQLITE", "qbddm-test-side");
            side.setDatabaseName(sideFile());
            QSqlQuery query(side);
            if (side.open() && query.exec(sql) && query.next())
                result = query.value(0).toInt();
        }
        // Qt wants no query or handle of a connection left when it is removed; the inner block has
        // destroyed both by now.
        QSqlDatabase::removeDatabase("qbddm-test-side");
        return result;
    }

    QString connectTo(const QString &alias) const
    {
        // The three-argument form of arg() fills all places at once, so a percent sign in the user
        // or password is not taken for another place. The password stands without quotes, which
        // suits one without blanks or semicolons.
        return QStringLiteral("CONNECT %1 USER %2 PASSWORD %3;")
            .arg(alias, db->user(), db->password());
    }

    QString noSuchTableMessage() const
    {
        return db->isPostgres() ? QStringLiteral("relation \"nosuch\" does not exist")
                                : QStringLiteral("no such table: nosuch");
    }

    // Declared before the module and so destroyed after it: the pane outlives the module that
    // reports into it.
    DatabaseTestWindow window;
    std::unique_ptr<TQBDDM> module;
};

// Neither insert ends in a line break; the second begins with one. Joined, they are exactly what
// the pane shows after both have run, so tests can compare the texts directly.
const QString insert3 = QStringLiteral("INSERT INTO customers VALUES (3, 'Cy', 0, NULL);");
const QString insert4 = QStringLiteral("\r\nINSERT INTO customers VALUES (4, 'Di', 0, NULL);");

} // namespace

TEST_P(QBDDMTest, ASuccessfulRunCommitsAndStaysConnected)
{
    // The comment after the last semicolon is neither run nor echoed, which is why the pane is
    // compared with the two inserts alone.
    EXPECT_EQ(run(insert3 + insert4 + "\r\n/* done */\r\n"), "");
    EXPECT_EQ(customers(), 4);
    EXPECT_EQ(window.shownMessage(), "Script completed successfully");
    // Each statement shown as it stands in the script, line by line.
    EXPECT_EQ(window.paneText(), insert3 + insert4);
    EXPECT_EQ(window.colourOf("VALUES (4"), window.pane->InfoColor());
    EXPECT_TRUE(module->QBDDB->isConnected());
    EXPECT_FALSE(module->QBDDB->inTransaction());

    // The next run starts by closing it.
    EXPECT_EQ(run("  \r\n/* nothing */ "), "");
    // The second script has no statement, so no new connection takes the place of the one closed
    // at the start.
    EXPECT_FALSE(module->QBDDB->isConnected());
}

TEST_P(QBDDMTest, AScriptOfBlanksAndCommentsRunsNothingAndSucceeds)
{
    for (const QString &script :
         {QString(), QStringLiteral(" \r\n "), QStringLiteral("/* a */\r\n")}) {
        // With a null alias a run that tried to connect would fail, as in
        // ARunWithoutAnAliasCannotConnect. Success here means that connecting is put off until
        // there is a statement to run.
        EXPECT_EQ(run(script, QString()), "");
        EXPECT_EQ(window.shownMessage(), "Script completed successfully");
        EXPECT_FALSE(module->QBDDB->isConnected());
    }
}

TEST_P(QBDDMTest, AFailingStatementRollsBackItsConnectionsWork)
{
    const QString failing = QStringLiteral("\r\nINSERT INTO nosuch VALUES (1);");
    // One good statement stands on each side of the bad one. A count of 2 therefore shows both
    // that insert3 was rolled back and that insert4 did not run.
    EXPECT_EQ(run(insert3 + failing + insert4), "(abort)");
    EXPECT_EQ(window.shownMessage(), "Script failed");
    EXPECT_EQ(customers(), 2) << "seen from another connection";
    EXPECT_FALSE(module->QBDDB->isConnected());

    // The engine's message on a new line, in the error colour, right after the statement;
    // nothing after it ran.
    const QString pane = window.paneText();
    // Only the start and one phrase are compared, because the rest of the message is in the
    // engine's own words and differs between drivers.
    EXPECT_TRUE(pane.startsWith(insert3 + failing + "\r\n")) << pane.toStdString();
    EXPECT_TRUE(pane.contains(noSuchTableMessage())) << pane.toStdString();
    EXPECT_FALSE(pane.contains("VALUES (4"));
    EXPECT_EQ(window.colourOf(noSuchTableMessage()), window.pane->ErrorColor());
}

TEST_P(QBDDMTest, AStatementEmptyOnceItsCommentsGoIsSkipped)
{
    // Four empty statements stand between the inserts: two bare semicolons, one after a block
    // comment and one after a line comment. Sending any of them to the engine, or echoing it,
    // would show in the outcome or the pane.
    EXPECT_EQ(run(insert3 + "\r\n;;\r\n/* note */;\r\n-- only a comment\r\n;" + insert4), "");
    EXPECT_EQ(window.shownMessage(), "Script completed successfully");
    EXPECT_EQ(customers(), 4);
    EXPECT_EQ(window.paneText(), insert3 + insert4) << "nothing shown for what did not run";
}

// The third comment also holds a semicolon and a block comment opener without an end. If either
// counted, the run would fail or leave fewer than 4 customers. The last comment has no line break
// after it, so the end of the text must close it as well.
TEST_P(QBDDMTest, LineCommentsAreComments)
{
    // Apostrophes in comments used to open strings that joined the statements between them.
    const QString script = "-- don't drop this\r\n" + insert3 + " -- it's the third\r\n"
        + "-- isn't it?; /* not a comment opener\r\n" + insert4 + "\r\n-- the end";
    EXPECT_EQ(run(script), "");
    EXPECT_EQ(window.shownMessage(), "Script completed successfully");
    EXPECT_EQ(customers(), 4);
    EXPECT_FALSE(window.paneText().contains("don't")) << "comments are not echoed";
}

TEST_P(QBDDMTest, QuotedNamesHoldApostrophesAndSemicolons)
{
    // A scanner that knew only single quotes would open a string at the apostrophe in the table
    // name, and one that ignored double quotes would cut the first statement at the semicolon in
    // the column name.
    const QString script = "CREATE TABLE \"Bob's table\" (\"a;b\" INTEGER);\r\n"
                           "INSERT INTO \"Bob's table\" (\"a;b\") VALUES (1);";
    EXPECT_EQ(run(script), "");
    EXPECT_EQ(window.shownMessage(), "Script completed successfully");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM \"Bob's table\"").toInt(), 1);
}

TEST_P(QBDDMTest, AConnectStatementKeepsTheWorkBeforeIt)
{
    // The quoted password holds a blank, so CONNECT has to read it as one word. The table is
    // created after the change and must end up in the side file, while insert3 must already be
    // committed in the first database.
    const QString script = insert3 + "\r\nCONNECT SIDE USER anyone PASSWORD 'sec ret';"
        + "\r\nCREATE TABLE s (x INTEGER);\r\nINSERT INTO s VALUES (1);";
    EXPECT_EQ(run(script), "");
    EXPECT_EQ(customers(), 3);
    EXPECT_EQ(sideScalar("SELECT count(*) FROM s"), 1);
    // After success the module stays on the connection made last, not on the alias the run was
    // started with.
    EXPECT_EQ(module->QBDDB->aliasName(), "SIDE");
}

TEST_P(QBDDMTest, AFailureAfterAConnectUndoesOnlyTheNewConnectionsWork)
{
    const QString script = insert3
        + "\r\nCONNECT SIDE USER a PASSWORD b;\r\nCREATE TABLE s (x INTEGER);"
        + "\r\nINSERT INTO nosuch VALUES (1);";
    EXPECT_EQ(run(script), "(abort)");
    EXPECT_EQ(window.shownMessage(), "Script failed");
    EXPECT_EQ(customers(), 3);
    // SQLite undoes CREATE TABLE in a rollback, so the table itself is gone. Asking sqlite_master
    // gives 0 for that, whereas counting the rows of s would fail and give -1.
    EXPECT_EQ(sideScalar("SELECT count(*) FROM sqlite_master WHERE name = 's'"), 0);
}

TEST_P(QBDDMTest, AScriptThatBeginsWithConnectNeverUsesTheHandedAlias)
{
    // NOSUCH cannot be opened, so the run could not succeed if the alias handed over were tried
    // before the CONNECT.
    EXPECT_EQ(run(connectTo(EngineTestDatabase::Alias) + "\r\n" + insert3, "NOSUCH"), "");
    EXPECT_EQ(customers(), 3);
}

TEST_P(QBDDMTest, TheEchoOfAConnectStatementHidesItsPassword)
{
    const QString secret = db->isPostgres() ? db->password() : QStringLiteral("s3cr3t");
    // The mask has eight stars whatever the length: the second password is one character longer
    // and gets the same eight. Everything from the password up to the semicolon is replaced, so
    // the stray x in the third case goes too. A semicolon is shown only if the statement had one.
    const struct
    {
        const char *name;
        QString statement;
        QString echo;
    } cases[] = {
        {"plain", "CONNECT TESTDB USER u PASSWORD " + secret + ";",
         "CONNECT TESTDB USER u PASSWORD ********;"},
        {"quoted, any length", "connect TESTDB user u password '" + secret + "x';",
         "connect TESTDB user u password ********;"},
        {"a blank in the password", "CONNECT TESTDB USER u PASSWORD '" + secret + " more' x;",
         "CONNECT TESTDB USER u PASSWORD ********;"},
        {"no semicolon", "CONNECT TESTDB USER u PASSWORD " + secret,
         "CONNECT TESTDB USER u PASSWORD ********"},
        {"no password", "CONNECT TESTDB USER u;", "CONNECT TESTDB USER u;"},
    };
    for (const auto &c : cases) {
        window.pane->Clear();
        // The outcome is left unchecked, since user u need not exist on a server. The password
        // must stay hidden whether or not the connection succeeds, and a failure adds text after
        // the echo, hence the comparison of the start only.
        run(c.statement);
        EXPECT_TRUE(window.paneText().startsWith(c.echo))
            << c.name << ": " << window.paneText().toStdString();
        EXPECT_FALSE(window.paneText().contains(secret)) << c.name;
        EXPECT_FALSE(window.shownMessage().contains(secret)) << c.name;
    }
}

TEST_P(QBDDMTest, AConnectStatementThatFailsEndsTheRun)
{
    EXPECT_EQ(run(insert3 + "\r\nCONNECT NOSUCH USER u PASSWORD hidden;" + insert4), "(abort)");
    // A failed CONNECT statement has a message of its own; a handed alias that cannot be opened
    // ends in "Script failed" instead.
    EXPECT_EQ(window.shownMessage(), "Connection failed");
    EXPECT_TRUE(window.paneText().endsWith("\r\nCould not connect to NOSUCH"))
        << window.paneText().toStdString();
    EXPECT_FALSE(window.paneText().contains("hidden"));
    EXPECT_FALSE(window.paneText().contains("VALUES (4"));
    EXPECT_FALSE(module->QBDDB->isConnected());
    EXPECT_EQ(customers(), 3) << "the work before the CONNECT was left, not failed";
}

TEST_P(QBDDMTest, ARunWithoutAnAliasCannotConnect)
{
    EXPECT_EQ(run(insert3, QString()), "(abort)");
    EXPECT_EQ(window.shownMessage(), "Script failed");
    // The statement is shown before the connection is tried, so the error comes after it. The
    // message ends in a blank because the null alias adds nothing.
    EXPECT_EQ(window.paneText(), insert3 + "\r\nCould not connect to ");
    EXPECT_EQ(window.colourOf("Could not connect to "), window.pane->ErrorColor());
}

TEST_P(QBDDMTest, ScannerErrorsReachTheCallerWithNothingCommitted)
{
    const struct
    {
        const char *name;
        QString rest;
        QString message;
    } cases[] = {
        {"open quote", "\r\nINSERT INTO customers VALUES (4, 'Di",
         "Quotes not terminated correctly"},
        {"open comment", "\r\n/* no end", "Comments not terminated correctly"},
        {"nested comment", "\r\n/* a /* b */ SELECT 1;", "Nested comments not allowed"},
    };
    for (const auto &c : cases) {
        // The scanner's own text reaches the caller here, not "(abort)" as after a failed
        // statement. The complete insert in front of the broken text must not be kept either, so
        // each round starts from two customers again.
        EXPECT_EQ(run(insert3 + c.rest), c.message) << c.name;
        EXPECT_EQ(customers(), 2) << c.name;
        EXPECT_FALSE(module->QBDDB->isConnected()) << c.name;
    }
}

TEST_P(QBDDMTest, EditsWhileTheScriptRunsAreSeenFromTheNextStatementOn)
{
    QPlainTextEdit edit;
    edit.setPlainText(insert3);
    ScriptEditLines lines(&edit);
    // Before the first statement runs, the user adds a second one.
    MessageLoopHook hook(1, [&] {
        QTextCursor cursor(edit.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(insert4);
    });
    // The run goes by the editor's current text: a copy taken at the start would hold only insert3
    // and leave 3 customers.
    EXPECT_EQ(run(lines), "");
    EXPECT_TRUE(hook.ran());
    EXPECT_EQ(customers(), 4);
}

TEST_P(QBDDMTest, DeletingTheRestOfTheScriptEndsTheRunWithACommit)
{
    QPlainTextEdit edit;
    edit.setPlainText(insert3 + insert4 + "\r\nINSERT INTO nosuch VALUES (1);");
    ScriptEditLines lines(&edit);
    // The text shrinks to the first statement before that statement runs. The insert into nosuch
    // would fail the run if it were still reached, so success with 3 customers shows that the
    // deleted part was dropped.
    MessageLoopHook hook(1, [&] { edit.setPlainText(insert3); });
    EXPECT_EQ(run(lines), "");
    EXPECT_EQ(window.shownMessage(), "Script completed successfully");
    EXPECT_EQ(customers(), 3);
}

TEST_P(QBDDMTest, ASecondRunWhileOneRunsDoesNotTakeEffect)
{
    ScriptTextLines other("INSERT INTO customers VALUES (9, 'Zed', 0, NULL);");
    QString secondOutcome;
    QString shownThen;
    // The inner run() enters RunScript on the same module while the outer call is still on the
    // stack. It has to be refused before it touches the connection, since a run otherwise starts
    // by closing the one it finds.
    MessageLoopHook hook(1, [&] {
        EXPECT_TRUE(ScriptRunGuard::Busy());
        secondOutcome = run(other);
        // Read inside the hook, because the outer run puts its own message in the window when it
        // ends.
        shownThen = window.shownMessage();
    });
    EXPECT_EQ(run(insert3 + insert4), "");
    EXPECT_EQ(secondOutcome, "(abort)");
    EXPECT_EQ(shownThen, "A script is already running");
    EXPECT_EQ(customers(), 4) << "the first run went on, the second ran nothing";
    EXPECT_FALSE(ScriptRunGuard::Busy());
    EXPECT_EQ(module->QBDDB->aliasName(), EngineTestDatabase::Alias);
}

TEST_P(QBDDMTest, TheRunningEditorIsKnownToTheGuardUntilTheRunEnds)
{
    QPlainTextEdit edit;
    QPlainTextEdit elsewhere;
    edit.setPlainText(insert3);
    ScriptEditLines lines(&edit);
    // Both flags start as the opposite of what is expected, so the test also fails if the hook
    // never runs.
    bool runningThen = false;
    bool elsewhereThen = true;
    MessageLoopHook hook(1, [&] {
        runningThen = ScriptRunGuard::IsRunning(&edit);
        elsewhereThen = ScriptRunGuard::IsRunning(&elsewhere);
    });
    EXPECT_EQ(run(lines), "");
    EXPECT_TRUE(runningThen);
    EXPECT_FALSE(elsewhereThen);
    EXPECT_FALSE(ScriptRunGuard::IsRunning(&edit));
}

TEST_P(QBDDMTest, AnEditorFreedWhileItsScriptRunsEndsTheRunWithoutACommit)
{
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->setPlainText(insert3 + insert4);
    ScriptEditLines lines(edit.get());
    // Destroys the editor while lines still refers to it. Unlike text deleted by the user, which
    // ends a run normally with a commit, a vanished editor ends it with an error and keeps
    // nothing.
    MessageLoopHook hook(1, [&] { edit.reset(); });
    EXPECT_EQ(run(lines), "Script editor closed while its script was running");
    EXPECT_EQ(customers(), 2);
    EXPECT_FALSE(module->QBDDB->isConnected());
}

TEST_P(QBDDMTest, TransactionsNeedAConnection)
{
    // Beginning without a connection is the caller's mistake and throws, while committing or
    // rolling back with nothing open is allowed; an exception from either of those calls would
    // fail the test.
    try {
        module->BeginTransaction();
        FAIL() << "began a transaction without a connection";
    } catch (const QzPreconditionFailure &failure) {
        EXPECT_EQ(failure.Message, "QzLibrary Precondition Failure: Database is not connected");
    }
    // Nothing open, nothing to end.
    module->CommitPending();
    module->RollbackPending();
}

TEST_P(QBDDMTest, BeginTransactionCommitsTheOpenOne)
{
    // Works the module's steps by hand instead of through RunScript. Connect has to come first,
    // because BeginTransaction throws without a connection.
    ASSERT_TRUE(
        module->Connect(EngineTestDatabase::Alias, db->user(), db->password(), *window.pane));
    module->BeginTransaction();
    ASSERT_TRUE(module->RunStatement(insert3, *window.pane));
    // The second call commits insert3 before it opens a new transaction, so the row is visible
    // from outside while inTransaction() is still true. The rollback that follows has only the
    // new, empty transaction to end.
    module->BeginTransaction();
    EXPECT_EQ(customers(), 3);
    EXPECT_TRUE(module->QBDDB->inTransaction());
    module->RollbackPending();
    EXPECT_FALSE(module->QBDDB->inTransaction());
}

// Every TEST_P above runs once for each driver; db->isPostgres() tells a test which one it has.
QBK_INSTANTIATE_FOR_BOTH_DRIVERS(QBDDMTest);

// The cases that need a server's backend, which an embedded engine has not: they run on the
// server engine alone (and skip, saying why, where no server is configured).
class QBDDMServerTest : public QBDDMTest
{
};

TEST_P(QBDDMServerTest, AServerCutOffMidScriptIsReportedAsTheFailureItIs)
{
    // Between the first statement and the second, the script connection's backend is ended
    // from a connection of the test's own, as an administrator or a restart would end it.
    MessageLoopHook hook(2, [&] {
        db->execute({"SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                     "WHERE datname = current_database() AND pid <> pg_backend_pid()"});
    });
    EXPECT_EQ(run(insert3 + insert4 + "\r\nINSERT INTO customers VALUES (5, 'Ed', 0, NULL);"),
              "(abort)");
    EXPECT_TRUE(hook.ran());
    EXPECT_EQ(window.shownMessage(), "Script failed");
    EXPECT_TRUE(window.paneText().contains("terminating connection due to administrator command"))
        << window.paneText().toStdString();
    EXPECT_FALSE(window.paneText().contains("VALUES (5"));
    EXPECT_FALSE(module->QBDDB->isConnected());
    EXPECT_EQ(customers(), 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, QBDDMServerTest, ::testing::Values(TestDriver::PostgreSQL),
                         testDriverParamName);

TEST(QBDDMPostgresTest, AFinalCommitThatFailsKeepsNothingAndReportsNoSuccess)
{
    QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
    EngineTestDatabase db(TestDriver::PostgreSQL);
    ASSERT_TRUE(db.ready());
    // The deferred foreign key is checked at the commit and not at the insert. The child row
    // refers to parent 2, which does not exist, so both inserts succeed and only the final commit
    // fails.
    db.execute({"CREATE TABLE parent (id INTEGER PRIMARY KEY)",
                "CREATE TABLE child (parent_id INTEGER REFERENCES parent (id) "
                "DEFERRABLE INITIALLY DEFERRED)"});
    DatabaseTestWindow window;
    TQBDDM module;
    ScriptTextLines lines("INSERT INTO parent VALUES (1);\r\nINSERT INTO child VALUES (2);");

    const QString outcome = runScript(module, lines, db, window);
    EXPECT_EQ(outcome, "(abort)");
    EXPECT_EQ(window.shownMessage(), "Script failed");
    const QString pane = window.paneText();
    EXPECT_TRUE(pane.startsWith(lines.Text()
                                + "\r\ninsert or update on table \"child\" violates "
                                  "foreign key constraint"))
        << pane.toStdString();
    EXPECT_EQ(window.colourOf("violates"), window.pane->ErrorColor());
    EXPECT_FALSE(module.QBDDB->isConnected());
    // A commit that fails undoes the whole transaction, so the valid parent row is lost along with
    // the child.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM parent").toInt(), 0);
}

// A CONNECT statement commits the work of the connection it leaves; when that commit fails,
// the work is lost like that of a failed statement, and the run says so alike.
TEST(QBDDMPostgresTest, ACommitThatFailsAtAConnectIsAFailedRun)
{
    QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
    EngineTestDatabase db(TestDriver::PostgreSQL);
    ASSERT_TRUE(db.ready());
    db.execute({"CREATE TABLE parent (id INTEGER PRIMARY KEY)",
                "CREATE TABLE child (parent_id INTEGER REFERENCES parent (id) "
                "DEFERRABLE INITIALLY DEFERRED)"});
    DatabaseTestWindow window;
    TQBDDM module;
    const QString connect = QStringLiteral("\r\nCONNECT %1 USER %2 PASSWORD %3;")
                                .arg(EngineTestDatabase::Alias, db.user(), db.password());
    ScriptTextLines lines("INSERT INTO parent VALUES (1);\r\nINSERT INTO child VALUES (2);"
                          + connect + "\r\nINSERT INTO parent VALUES (3);");

    const QString outcome = runScript(module, lines, db, window);
    EXPECT_EQ(outcome, "(abort)");
    // It is the commit that failed and not the new connection, so the message is not "Connection
    // failed".
    EXPECT_EQ(window.shownMessage(), "Script failed");
    const QString pane = window.paneText();
    // The error stands right after the echo of the CONNECT, since that statement sets off the
    // commit. The insert behind it is neither shown nor run.
    EXPECT_TRUE(pane.contains("PASSWORD ********;\r\ninsert or update on table \"child\" "
                              "violates foreign key constraint"))
        << pane.toStdString();
    EXPECT_FALSE(pane.contains("VALUES (3)"));
    EXPECT_FALSE(module.QBDDB->isConnected());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM parent").toInt(), 0);
}

TEST(QBDDMPostgresTest, DollarQuotedBodiesReachTheServerWhole)
{
    QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
    EngineTestDatabase db(TestDriver::PostgreSQL);
    ASSERT_TRUE(db.ready());
    db.execute({"CREATE TABLE notes (id INTEGER, body TEXT)"});
    DatabaseTestWindow window;
    TQBDDM module;
    // Three statements for the scanner: CREATE FUNCTION, SELECT and DO. The semicolons inside a
    // dollar-quoted body must not end a statement, and only the tag that opened a body closes it:
    // the $$2$$ within $body$ is part of the text. SELECT adds the row with id 1, DO the one with
    // id 2.
    ScriptTextLines lines("CREATE FUNCTION add_note(n INTEGER) RETURNS INTEGER AS $$\r\n"
                          "BEGIN\r\n"
                          "  INSERT INTO notes VALUES (n, 'it''s; /* kept */ -- kept');\r\n"
                          "  RETURN n;\r\n"
                          "END;\r\n"
                          "$$ LANGUAGE plpgsql;\r\n"
                          "SELECT add_note(1);\r\n"
                          "DO $body$ BEGIN PERFORM add_note($$2$$::INTEGER); END $body$;");

    EXPECT_EQ(runScript(module, lines, db, window), "");
    EXPECT_EQ(window.shownMessage(), "Script completed successfully");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM notes").toInt(), 2);
    // The comment marks are inside a string in the body and have to arrive untouched; only the
    // doubled apostrophe becomes a single one, in the server.
    EXPECT_EQ(db.scalar("SELECT body FROM notes WHERE id = 1").toString(),
              "it's; /* kept */ -- kept");
}

TEST(QBDDMSqliteTest, ATriggerIsCreatedWhole)
{
    EngineTestDatabase db(TestDriver::SQLite);
    db.createSchema();
    DatabaseTestWindow window;
    TQBDDM module;
    // The trigger has semicolons in a string and after each inner statement, yet has to be sent as
    // one piece up to END. The last insert then fires it: audit receives "added; Cy" and the new
    // customer's balance goes from 0 to 1.
    ScriptTextLines lines("CREATE TABLE audit (what TEXT);\r\n"
                          "CREATE TRIGGER customer_added AFTER INSERT ON customers\r\n"
                          "BEGIN\r\n"
                          "  INSERT INTO audit VALUES ('added; ' || NEW.name);\r\n"
                          "  UPDATE customers SET balance = 1 WHERE id = NEW.id;\r\n"
                          "END;\r\n"
                          "INSERT INTO customers VALUES (3, 'Cy', 0, NULL);");

    EXPECT_EQ(runScript(module, lines, db, window), "");
    EXPECT_EQ(window.shownMessage(), "Script completed successfully");
    EXPECT_EQ(db.scalar("SELECT what FROM audit").toString(), "added; Cy");
    EXPECT_EQ(db.scalar("SELECT balance FROM customers WHERE id = 3").toInt(), 1);
}

// Posted events reach the loop before every statement; a timer, like input, needs the loop to
// ask the system, and must still be served while a long script runs.
TEST(QBDDMSqliteTest, TimersFireWhileALongScriptRuns)
{
    EngineTestDatabase db(TestDriver::SQLite);
    db.execute({"CREATE TABLE numbers (x INTEGER)"});
    DatabaseTestWindow window;
    TQBDDM module;
    QString script;
    for (int i = 0; i < 20000; ++i)
        script += QStringLiteral("INSERT INTO numbers VALUES (%1);\r\n").arg(i);
    ScriptTextLines lines(script);
    // Stays -1 if the timer never fires. Otherwise it holds the number of lines in the pane at
    // that moment, which has to be below 20000 if statements were still to come.
    qsizetype firedAfter = -1;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] { firedAfter = window.pane->LineCount(); });
    timer.start();
    EXPECT_EQ(runScript(module, lines, db, window), "");
    EXPECT_GE(firedAfter, 0) << "the timer never fired during the run";
    EXPECT_LT(firedAfter, 20000) << "the timer fired only at the end";
}

TEST(QBDDMSqliteTest, TextThatIsStillTwoStatementsFailsSayingSo)
{
    // "$a$" is a parameter name to SQLite, so what reads as one dollar-quoted statement is
    // two to the engine; it must not run the first and drop the second.
    EngineTestDatabase db(TestDriver::SQLite);
    db.createSchema();
    DatabaseTestWindow window;
    TQBDDM module;
    ScriptTextLines lines("SELECT $a$; DELETE FROM customers; $a$;");

    EXPECT_EQ(runScript(module, lines, db, window), "(abort)");
    EXPECT_EQ(window.shownMessage(), "Script failed");
    EXPECT_TRUE(window.paneText().endsWith("\r\n" + multipleStatementsMessage()))
        << window.paneText().toStdString();
    // Both customers are still there, so the DELETE in the middle of the text was not run.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM customers").toInt(), 2);
}

TEST(QBDDMSqliteTest, AReaderOnTheFileFailsTheCommitAfterOneWaitAndTheRunSaysSo)
{
    EngineTestDatabase db(TestDriver::SQLite);
    db.createSchema();
    // A reader in the middle of a read transaction on a rollback-journal file: no writer can
    // commit until it ends, and the journal mode cannot change.
    QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "qbddm-test-reader");
    reader.setDatabaseName(db.databaseFile());
    ASSERT_TRUE(reader.open());
    {
        QSqlQuery query(reader);
        ASSERT_TRUE(query.exec("PRAGMA journal_mode") && query.next());
        // In write-ahead mode a reader would not block the commit and the test would prove
        // nothing, so the rollback journal is made sure of first.
        ASSERT_EQ(query.value(0).toString(), "delete");
        // A plain BEGIN locks nothing in SQLite; the SELECT after it takes the read lock. The lock
        // outlives this block, because the transaction stays open until the COMMIT further down.
        ASSERT_TRUE(query.exec("BEGIN"));
        ASSERT_TRUE(query.exec("SELECT count(*) FROM customers") && query.next());
    }
    DatabaseTestWindow window;
    TQBDDM module;
    ScriptTextLines lines(insert3);

    QElapsedTimer timer;
    timer.start();
    const QString outcome = runScript(module, lines, db, window);
    // A single wait takes about 5000 ms and two would take 10000, so a limit of 8000 tells them
    // apart and leaves room for a slow machine.
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(outcome, "(abort)");
    EXPECT_EQ(window.shownMessage(), "Script failed");
    // The insert itself gets through, as SQLite lets a writer prepare its changes beside a reader.
    // Only the commit needs the file to itself, so the error follows the statement's echo.
    EXPECT_EQ(window.paneText(), insert3 + "\r\ndatabase is locked");
    EXPECT_EQ(window.colourOf("database is locked"), window.pane->ErrorColor());
    EXPECT_FALSE(module.QBDDB->isConnected());
    // The commit waits the busy timeout of five seconds once; the open must not have waited
    // as long again to change the journal mode.
    EXPECT_LT(elapsed, 8000);

    {
        QSqlQuery query(reader);
        EXPECT_TRUE(query.exec("COMMIT"));
        ASSERT_TRUE(query.exec("PRAGMA journal_mode") && query.next());
        EXPECT_EQ(query.value(0).toString(), "delete") << "the file keeps its mode";
    }
    reader.close();
    reader = QSqlDatabase();
    // Assigning an empty handle to reader gave up the last reference, which Qt wants gone before
    // the connection is removed.
    QSqlDatabase::removeDatabase("qbddm-test-reader");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM customers").toInt(), 2);
}

TEST(QBDDMSqliteTest, TheRunningStatementShowsWhileItRuns)
{
    EngineTestDatabase db(TestDriver::SQLite);
    db.execute({"CREATE TABLE numbers (x INTEGER)"});
    DatabaseTestWindow window;
    TQBDDM module;
    // Counts from 1 to 2000000 inside a single statement, which keeps the engine busy long enough
    // for a repaint and gives the loop no pause between statements to do it in.
    ScriptTextLines lines("INSERT INTO numbers WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                          "SELECT x + 1 FROM c WHERE x < 2000000) SELECT x FROM c;");

    // Right before the long statement, the pane is brought up to date and a line follows
    // that would wait for the next refresh; a paint during the statement must show it.
    bool shownDuringTheStatement = false;
    struct PaintWatch : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            // Lets the event go on to the viewport, so watching does not suppress the paint.
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        // Requiring an open transaction rules out the paints that come after the commit, when MARK
        // would be visible in any case.
        if (module.QBDDB->isConnected() && module.QBDDB->inTransaction()
            && window.pane->toPlainText().contains("MARK"))
            shownDuringTheStatement = true;
    };
    window.pane->viewport()->installEventFilter(&watch);
    MessageLoopHook hook(1, [&] {
        // A Flush with something to insert starts the pane's refresh interval afresh; on a
        // busy machine its own repaint may outlast the interval, so it is tried again.
        int attempts = 0;
        do {
            window.pane->ShowInfo(" ");
            window.pane->Flush();
            window.pane->ShowInfo("MARK");
        } while (!window.pane->HasPendingText() && ++attempts < 100);
        // MARK must still be waiting at this point. Had it been inserted at once, a paint could
        // show it without any refresh during the statement.
        ASSERT_TRUE(window.pane->HasPendingText());
    });

    EXPECT_EQ(runScript(module, lines, db, window), "");
    EXPECT_TRUE(hook.ran());
    EXPECT_TRUE(shownDuringTheStatement);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM numbers").toInt(), 2000000);
}

TEST(ScriptLines, TheRevisionOfAnEditorsLinesFollowsEveryChange)
{
    QPlainTextEdit edit;
    edit.setPlainText("a\nb");
    ScriptEditLines lines(&edit);
    // Lines are joined with a carriage return and line feed, although the editor itself separates
    // them with a line feed alone.
    EXPECT_EQ(lines.Text(), "a\r\nb");
    EXPECT_EQ(lines.Owner(), &edit);

    const quint64 first = lines.Revision();
    EXPECT_EQ(lines.Revision(), first) << "reading changes nothing";
    edit.appendPlainText("c");
    const quint64 second = lines.Revision();
    EXPECT_NE(second, first);
    edit.undo();
    EXPECT_NE(lines.Revision(), second) << "an undo is a change too";

    // A document put in the editor's place counts as a change whatever its own revision.
    QTextDocument replacement;
    // QPlainTextEdit accepts only a document with this kind of layout.
    replacement.setDocumentLayout(new QPlainTextDocumentLayout(&replacement));
    const quint64 before = lines.Revision();
    edit.setDocument(&replacement);
    EXPECT_NE(lines.Revision(), before);
    // The replacement is destroyed before the editor, being declared later; this gives the editor
    // a document of its own again first.
    edit.setDocument(nullptr);
}
