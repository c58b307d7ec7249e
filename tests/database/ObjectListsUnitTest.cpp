#include "ObjectListsUnit.h"

#include "Application.h"
#include "ComponentNames.h"
#include "DatabaseInterfaceUnit.h"
#include "EngineTestDatabase.h"
#include "Exception.h"
#include "IniFile.h"
#include "LoginDialogDriver.h"
#include "QzSQLQueryUnit.h"
#include "QzSettingsUnit.h"
#include "QzStatusBarUnit.h"
#include "QzTabbedListUnit.h"
#include "QzUtilsUnit.h"
#include "TabPages.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A null list reads as no entries, so a test that must tell a missing tab from an empty one also
// compares the tab captions.
QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// How a command ended: empty for a normal end, "(abort)" for the silent abort, else the
// message of the error it raised.
QString outcomeOf(const std::function<void()> &command)
{
    // The abort is caught ahead of the general Exception, so it comes back as the marker and not
    // as a message. Exceptions of other types pass through and fail the test.
    try {
        command();
    } catch (const EAbort &) {
        return QStringLiteral("(abort)");
    } catch (const Exception &error) {
        return error.Message;
    }
    return QString();
}

// What the object lists work in: QBK.INI in a temporary current folder with the settings
// over it, the interactive connection module, and a main window with its status bar and the
// object browser "ObjectTabs" holding the fixed tabs "Tables" and "Views".
class Workbench
{
public:
    // The steps build on each other: folder, then INI file, then settings, then connection module,
    // then window. Failures are thrown because the ASSERT macros return from a void function and
    // cannot be used in a constructor.
    Workbench()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        // Remembered before the switch, because the destructor has to lead the process back to it.
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing. The destructor needs that difference.
        previousKeyFile = qgetenv("QBK_KEYFILE");
        // Places the password key in the temporary folder, so a test run neither uses nor creates
        // a key at the default place.
        qputenv("QBK_KEYFILE", dir.filePath(QStringLiteral("QBK.KEY")).toUtf8());
        QFile ini(iniPath());
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[Settings]\r\n") < 0)
            throw std::runtime_error("cannot write QBK.INI");
        // Closing flushes the buffer, so the section is on disk before the settings are read.
        ini.close();
        InitSettings();

        module = std::make_unique<TDatabaseInterface>();
        // The global only borrows the module; the unique_ptr remains its owner.
        DatabaseInterface = module.get();

        window.setObjectName(QStringLiteral("QBKMainForm"));
        window.resize(600, 400);
        auto *layout = new QVBoxLayout(&window);
        // The window owns the tabs and the status bar as their parent; the two raw pointers only
        // give access to them.
        tabs = new QzTabbedList(&window);
        tabs->setObjectName(QStringLiteral("ObjectTabs"));
        layout->addWidget(tabs);
        statusBar = new QzStatusBar(&window);
        layout->addWidget(statusBar);
        // The second argument is the page's name, by which ListByName finds it. Neither fixed name
        // starts with the add-on prefix, so removing add-on tabs passes over both.
        tabs->AddList(QStringLiteral("Tables"), QStringLiteral("TableTab"));
        tabs->AddList(QStringLiteral("Views"), QStringLiteral("ViewTab"));
        Application::instance()->setActiveFormForTesting(&window);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            throw std::runtime_error("the window is not shown");
    }

    // This body runs before any member is destroyed. The settings are therefore saved while the
    // temporary folder still exists, and the process has left that folder before QTemporaryDir
    // deletes it.
    ~Workbench()
    {
        Application::instance()->setActiveFormForTesting(nullptr);
        module.reset();
        if (AppSettings)
            SaveSettingsAtExit();
        QDir::setCurrent(previousDir);
        // An unset variable must become unset again; putting back an empty value would leave it
        // defined.
        if (previousKeyFile.isNull())
            qunsetenv("QBK_KEYFILE");
        else
            qputenv("QBK_KEYFILE", previousKeyFile);
    }

    // A bench stands for process-wide state and undoes it once, so there can be no second copy
    // that undoes it again.
    Workbench(const Workbench &) = delete;
    Workbench &operator=(const Workbench &) = delete;

    QString iniPath() const { return dir.filePath(QStringLiteral("QBK.INI")); }
    // The section is replaced as a whole: keys from an earlier call that are not in the new
    // entries are gone. An empty list leaves a section without keys.
    void writeSection(const QString &section, const IniEntries &entries) const
    {
        IniFile(iniPath()).replaceSection(section, entries);
    }

    QzListBox *tableList() const { return tabs->ListByName(QStringLiteral("TableTab")); }
    QzListBox *viewList() const { return tabs->ListByName(QStringLiteral("ViewTab")); }
    // Trimmed, so blanks around the text on the bar do not affect the comparison.
    QString shownMessage() const { return statusBar->text().trimmed(); }

    QStringList tabCaptions() const { return TabCaptions(*tabs); }
    QStringList pageNames() const { return PageNames(*tabs); }
    // Finds the page by the name derived from its caption, so "Order Count" is looked up as
    // "AddOn_Order_Count".
    QStringList addOnLines(const QString &caption) const
    {
        return entries(tabs->ListByName(AddOnTabName(caption)));
    }

    // Picks Item in the database list and logs in through the dialog. Records the messages
    // that the status bar showed before the connect's own, and what the dialog showed.
    QString connect(const QString &item, const QString &user, const QString &password)
    {
        // Reset because tests connect repeatedly on one bench: a call that shows no dialog must
        // leave empty values and not those of the call before.
        shownDatabase.clear();
        connectingMessage.clear();
        connected = false;
        // The driver must be alive while the command runs, since it answers the dialog from inside
        // that call. The database name is read before the login is carried out, and the watch
        // starts here because ConnectToDatabase returns only after its final message.
        LoginDialogDriver driver([&](TLoginForm &form) {
            shownDatabase = form.DatabaseName->text();
            LoginDialogDriver::login(user, password)(form);
            watchForConnectingMessage();
        });
        // The assignment happens only when the command returns. If it throws, connected keeps the
        // false set above and the outcome carries the reason.
        const QString outcome = outcomeOf([&] { connected = ConnectToDatabase(item); });
        dialogShown = driver.dialogShown();
        return outcome;
    }

    void setSetting(const char *name, bool on) { AppSettings->Get(name)->SetBool(on); }

    // Declared first and so destroyed last: the folder outlives the module and the window.
    QTemporaryDir dir;
    QString previousDir;
    QByteArray previousKeyFile;
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<TDatabaseInterface> module;
    QWidget window;
    QzTabbedList *tabs = nullptr;
    QzStatusBar *statusBar = nullptr;

    QString shownDatabase;
    QString connectingMessage;
    bool connected = false;
    bool dialogShown = false;

private:
    // The status bar lets the message loop run when it shows a message: the first such turn
    // after the dialog is gone is the one of the report made before the connect.
    void watchForConnectingMessage()
    {
        // A zero timer fires on the next turn of the message loop. While LoginForm is still set
        // the watch arms itself again; the first turn without it reads the bar, which catches
        // "Connecting to TESTDB..." before "Connected to database..." replaces it. With the window
        // as context, a pending timer dies with it.
        QTimer::singleShot(0, &window, [this] {
            if (LoginForm)
                watchForConnectingMessage();
            else
                connectingMessage = shownMessage();
        });
    }
};

// ---- Against each driver ------------------------------------------------------------------

class ObjectListsTest : public EngineDriverTest
{
protected:
    // A skip or fatal failure inside the base SetUp returns only from that function, so it is
    // checked here before a bench is built on a database that may not be there.
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bench = std::make_unique<Workbench>();
    }
    // The bench holds the connection module, so it goes before the database it is connected to.
    // Both resets do nothing when SetUp stopped early.
    void TearDown() override
    {
        bench.reset();
        db.reset();
    }

    // Built like an entry of the database list: alias, colon, blank, driver, as in "TESTDB:
    // SQLITE".
    QString item() const { return QStringLiteral("TESTDB: ") + db->driverType(); }
    QString addOnSection() const { return db->driverType() + QStringLiteral(".ADDONS"); }
    void connect()
    {
        // Both checks are needed: a cancelled login also ends with an empty outcome, and only the
        // flag tells it from a real connect. A failed assertion leaves this helper, not the test
        // that called it.
        ASSERT_EQ(bench->connect(item(), db->user(), db->password()), "");
        ASSERT_TRUE(bench->connected);
    }
    // A catalogue table that every database of the engine has. The PostgreSQL one is listed with
    // its schema in front.
    QString systemTable() const
    {
        return db->isPostgres() ? QStringLiteral("pg_catalog.pg_class")
                                : QStringLiteral("sqlite_master");
    }
    // The bare file name is found because the Workbench made its folder the current one.
    void loadAddOns() { LoadAddOnTabs(QStringLiteral("QBK.INI"), addOnSection(), bench->tabs); }

    std::unique_ptr<Workbench> bench;
};

TEST_P(ObjectListsTest, ConnectingThroughTheDialogFillsTheObjectLists)
{
    connect();
    EXPECT_EQ(bench->shownDatabase, "TESTDB");
    EXPECT_EQ(bench->connectingMessage, "Connecting to TESTDB...");
    EXPECT_EQ(bench->shownMessage(),
              QStringLiteral("Connected to database TESTDB via %1 driver as user %2")
                  .arg(db->driverType(), db->user()));
    EXPECT_TRUE(DatabaseInterface->IsConnected());

    // Comparing whole lists pins the order as well, and shows that neither the view nor system
    // tables appear among the tables.
    FillObjectList(QStringLiteral("Tables"), bench->tableList());
    FillObjectList(QStringLiteral("Views"), bench->viewList());
    EXPECT_EQ(entries(bench->tableList()), QStringList({"customers", "orders"}));
    EXPECT_EQ(entries(bench->viewList()), QStringList({"rich_customers"}));

    // The kind is read as a caption is: trimmed, any letter case.
    QStringList lines;
    FillObjectList(QStringLiteral("  tables "), lines);
    EXPECT_EQ(lines, QStringList({"customers", "orders"}));
    FillObjectList(QStringLiteral(" VIEWS"), lines);
    EXPECT_EQ(lines, QStringList({"rich_customers"}));

    // The setting takes effect at the next fill, without a new connect. Only membership is checked
    // here, because the rest of the catalogue differs between engines and server versions.
    bench->setSetting("ShowSystemTables", true);
    FillObjectList(QStringLiteral("Tables"), bench->tableList());
    EXPECT_TRUE(entries(bench->tableList()).contains(systemTable()));
    EXPECT_TRUE(entries(bench->tableList()).contains("customers"));
    FillObjectList(QStringLiteral("Views"), lines);
    EXPECT_TRUE(lines.contains("rich_customers"));
    // System objects widen each list but do not mix the kinds: a plain table stays out of the
    // views.
    EXPECT_FALSE(lines.contains("customers"));
    bench->setSetting("ShowSystemTables", false);
    // An exact match after switching back shows that a fill replaces the earlier entries and does
    // not add to them.
    FillObjectList(QStringLiteral("Tables"), bench->tableList());
    EXPECT_EQ(entries(bench->tableList()), QStringList({"customers", "orders"}));
}

TEST_P(ObjectListsTest, AnotherKindOfObjectListsNothing)
{
    connect();
    // The singular "Table" is among the kinds because a near match must not count, and the null
    // string because no kind at all must behave the same way.
    for (const QString &kind : {QStringLiteral("Procedures"), QStringLiteral("Table"),
                                QStringLiteral("Stored Procs"), QString()}) {
        // The old entry makes the check meaningful: an empty result proves that the list was
        // cleared, not merely left alone.
        QStringList lines = {"left over"};
        FillObjectList(kind, lines);
        EXPECT_EQ(lines, QStringList()) << kind.toStdString();
        bench->viewList()->addItem(QStringLiteral("left over"));
        FillObjectList(kind, bench->viewList());
        EXPECT_EQ(entries(bench->viewList()), QStringList()) << kind.toStdString();
    }
}

TEST_P(ObjectListsTest, TheFieldListShowsTypesWhenTheSettingAsks)
{
    connect();
    // The table list stands in for a details list here; the fill replaces whatever the box held.
    QzListBox *details = bench->tableList();
    FillFieldList(QStringLiteral("customers"), details);
    EXPECT_EQ(entries(details), QStringList({"id", "name", "balance", "note"}));

    bench->setSetting("ShowFieldTypes", true);
    // An entry with more words after the name, as an add-on line has, names the object too.
    FillFieldList(QStringLiteral("customers  12  "), details);
    // One literal serves both drivers, so the type text must not depend on the engine. Sized types
    // carry their length or precision in brackets, while INTEGER and TEXT stand alone.
    EXPECT_EQ(
        entries(details),
        QStringList({"id INTEGER", "name VARCHAR( 30 )", "balance NUMERIC( 15,2 )", "note TEXT"}));
    QStringList lines = {"left over"};
    // A view's columns are described like a table's, and the string list version also drops what
    // was there before.
    FillFieldList(QStringLiteral("rich_customers"), lines);
    EXPECT_EQ(lines, QStringList({"id INTEGER", "name VARCHAR( 30 )"}));

    bench->setSetting("ShowFieldTypes", false);
    FillFieldList(QStringLiteral("orders"), lines);
    EXPECT_EQ(lines, QStringList({"id", "customer_id", "amount"}));
}

TEST_P(ObjectListsTest, AFailedConnectIsReportedAndLeavesTheListsEmpty)
{
    QString item = this->item();
    QString password = db->password();
    if (db->isPostgres()) {
        password += QStringLiteral("-wrong");
    } else {
        // SQLite has no users: a database that is not there is its failed login.
        db->writeAlias("MISSING", {{"TYPE", "SQLITE"}, {"PATH", db->folder() + "/missing.db"}});
        item = QStringLiteral("MISSING: SQLITE");
    }
    const QString alias = GetWord(item, 0).chopped(1);
    EXPECT_EQ(bench->connect(item, db->user(), password), "(abort)");
    EXPECT_FALSE(bench->connected);
    const QString reason = db->isPostgres()
        ? QStringLiteral("password authentication failed for user \"%1\"").arg(db->user())
        : QStringLiteral("Database file \"%1/missing.db\" of alias \"MISSING\" does not exist")
              .arg(db->folder());
    EXPECT_EQ(bench->shownMessage(),
              QStringLiteral("Could not connect to %1. User name or password may be incorrect\n%2")
                  .arg(alias, reason));
    EXPECT_FALSE(DatabaseInterface->IsConnected());
    EXPECT_TRUE(bench->dialogs->shown.empty()) << "reported on the bar, not in a box";
    EXPECT_EQ(entries(bench->tableList()), QStringList());
    EXPECT_EQ(entries(bench->viewList()), QStringList());
    EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views"}));
}

TEST_P(ObjectListsTest, AddOnTabsFollowTheDriverSectionInFileOrder)
{
    // The four queries cover two columns, an aggregate, no rows and a constant. Their keys are not
    // in alphabetical order, so sorted tabs would be noticed.
    bench->writeSection(addOnSection(),
                        {{"Customer Names", "SELECT name, id FROM customers ORDER BY id"},
                         {"Order Count", "SELECT count(*) FROM orders"},
                         {"Nothing", "SELECT name FROM customers WHERE id < 0"},
                         {"Always", "SELECT 'z'"}});
    // A section of another driver, whose key must not turn into a tab.
    bench->writeSection("OTHER.ADDONS", {{"Not Mine", "SELECT 1"}});
    connect();
    FillObjectList(QStringLiteral("Tables"), bench->tableList());
    loadAddOns();

    EXPECT_EQ(
        bench->tabCaptions(),
        QStringList({"Tables", "Views", "Customer Names", "Order Count", "Nothing", "Always"}));
    EXPECT_EQ(bench->pageNames(),
              QStringList({"TableTab", "ViewTab", "AddOn_Customer_Names", "AddOn_Order_Count",
                           "AddOn_Nothing", "AddOn_Always"}));
    // Each column value is followed by two blanks, the last one too: the row with Ann and 1 reads
    // "Ann  1  ".
    EXPECT_EQ(bench->addOnLines("Customer Names"), QStringList({"Ann  1  ", "Bob  2  "}));
    EXPECT_EQ(bench->addOnLines("Order Count"), QStringList({"1  "}));
    EXPECT_EQ(bench->addOnLines("Nothing"), QStringList());
    EXPECT_EQ(bench->addOnLines("Always"), QStringList({"z  "}));
    EXPECT_EQ(entries(bench->tableList()), QStringList({"customers", "orders"}))
        << "the fixed tabs keep their lists";
    // The shared add-on query is closed once loading ends, leaving no open result on the
    // connection.
    EXPECT_FALSE(DatabaseInterface->GetAddOnQuery()->isActive());
}

TEST_P(ObjectListsTest, ReloadingAfterARefreshGivesEachKeyOneTab)
{
    bench->writeSection(addOnSection(),
                        {{"First", "SELECT id FROM orders"},
                         {"Second", "SELECT name FROM customers ORDER BY name"}});
    connect();
    loadAddOns();
    // A QPointer turns null when its object is destroyed, which proves that the old list was
    // really freed and not just hidden.
    const QPointer<QzListBox> oldList = bench->tabs->ListByName("AddOn_First");
    // Index 3 is "Second", after Tables, Views and First. The reload therefore has to remove the
    // tab that is currently selected.
    bench->tabs->setCurrentIndex(3);

    DatabaseInterface->Refresh();
    loadAddOns();
    EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views", "First", "Second"}));
    EXPECT_TRUE(oldList.isNull()) << "the old tab and its list are freed";
    EXPECT_EQ(bench->addOnLines("First"), QStringList({"10  "}));

    // The file changed meanwhile: the tabs follow it.
    bench->writeSection(
        addOnSection(),
        {{"Second", "SELECT name FROM customers WHERE id = 2"}, {"Third", "SELECT 3"}});
    // First is gone, Second has a new query and Third is new, so one reload covers removal,
    // replacement and addition.
    loadAddOns();
    EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views", "Second", "Third"}));
    EXPECT_EQ(bench->addOnLines("Second"), QStringList({"Bob  "}));

    // A driver without a section, or with an empty one, keeps none of them.
    IniFile(bench->iniPath()).eraseSection(addOnSection());
    loadAddOns();
    EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views"}));
    bench->writeSection(addOnSection(), {{"Back", "SELECT 1"}});
    loadAddOns();
    // Asserted, because the next check proves something only if there is an add-on tab to remove.
    ASSERT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views", "Back"}));
    bench->writeSection(addOnSection(), {});
    loadAddOns();
    EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views"}));

    // Loads once more with no add-on tab present, where removal has nothing to do, then builds one
    // again for ClearAddOnTabs to take away directly.
    loadAddOns();
    bench->writeSection(addOnSection(), {{"Back", "SELECT 1"}});
    loadAddOns();
    ClearAddOnTabs(bench->tabs);
    EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views"}));
}

TEST_P(ObjectListsTest, AFailingQueryLeavesItsTabEmptyAndStopsTheLaterOnes)
{
    // A key with no query text has to end like a statement that the server refuses: with an engine
    // error, not with a silently skipped tab.
    const struct
    {
        const char *name;
        QString query;
    } cases[] = {
        {"a statement the server refuses", "SELECT * FROM nosuch_table"},
        {"an empty value", ""},
    };
    connect();
    for (const auto &c : cases) {
        // The second round starts with the tabs that the first failure left behind, so it also
        // shows that a reload clears up after a failed one.
        bench->writeSection(addOnSection(),
                            {{"Before", "SELECT id FROM customers ORDER BY id"},
                             {"Broken", c.query},
                             {"After", "SELECT 1"}});
        EXPECT_THROW(loadAddOns(), EDBEngineError) << c.name;
        // A tab is added before its query runs. Broken is therefore present but empty, Before
        // keeps its rows, and After is never reached.
        EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views", "Before", "Broken"}))
            << c.name;
        EXPECT_EQ(bench->addOnLines("Before"), QStringList({"1  ", "2  "})) << c.name;
        EXPECT_EQ(bench->addOnLines("Broken"), QStringList()) << c.name;
        // The query is closed on the failing path as well; the load after the loop uses the same
        // query again.
        EXPECT_FALSE(DatabaseInterface->GetAddOnQuery()->isActive()) << c.name;
    }
    // Mended, the section loads in full over the same query.
    bench->writeSection(addOnSection(), {{"Before", "SELECT 1"}, {"After", "SELECT 2"}});
    loadAddOns();
    EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views", "Before", "After"}));
    EXPECT_EQ(bench->addOnLines("After"), QStringList({"2  "}));
}

TEST_P(ObjectListsTest, AddOnQueriesRunOverTheInteractiveConnection)
{
    connect();
    // A temporary table exists for its own connection only.
    ASSERT_TRUE(DatabaseInterface->ExecuteStatement("CREATE TEMP TABLE session_only (x INTEGER)"))
        << DatabaseInterface->GetLastError().toStdString();
    ASSERT_TRUE(DatabaseInterface->ExecuteStatement("INSERT INTO session_only VALUES (7)"));
    // Another connection would not find this table and the load would throw, so reading the 7
    // proves that add-on queries share the session.
    bench->writeSection(addOnSection(), {{"Mine", "SELECT x FROM session_only"}});
    loadAddOns();
    EXPECT_EQ(bench->addOnLines("Mine"), QStringList({"7  "}));
}

// TEST_P only declares a pattern; without this line none of the tests above would run.
QBK_INSTANTIATE_FOR_BOTH_DRIVERS(ObjectListsTest);

// ---- Items of the database list, on SQLite ---------------------------------------------------

class ConnectToDatabaseTest : public ::testing::Test
{
protected:
    // The schema is created before the bench, so tables exist by the time a test connects.
    void SetUp() override
    {
        db = std::make_unique<EngineTestDatabase>(TestDriver::SQLite);
        ASSERT_TRUE(db->ready());
        db->createSchema();
        bench = std::make_unique<Workbench>();
    }
    void TearDown() override
    {
        bench.reset();
        db.reset();
    }

    std::unique_ptr<EngineTestDatabase> db;
    std::unique_ptr<Workbench> bench;
};

TEST_F(ConnectToDatabaseTest, TheItemGivesAliasAndDriver)
{
    // The alias "MY" leads to the same database file, so the item with a blank can really connect
    // although its driver word names no driver.
    db->writeAlias("MY", {{"TYPE", "SQLITE"}, {"PATH", db->databaseFile()}});
    const struct
    {
        const char *name;
        QString item;
        QString alias;
        QString driver;
    } cases[] = {
        {"alias and driver", "TESTDB: SQLITE", "TESTDB", "SQLITE"},
        {"no colon: the whole item", "TESTDB", "TESTDB", ""},
        // The dialog shows the alias's first word and the driver is the item's second word.
        {"alias with a blank", "MY SALES: XYZ", "MY", "SALES:"},
    };
    for (const auto &c : cases) {
        // Each round connects while the previous connection is still open, so alias and driver
        // must be replaced each time. SQLite has no users, so any name and password will do.
        EXPECT_EQ(bench->connect(c.item, "anyone", "any"), "") << c.name;
        EXPECT_TRUE(bench->connected) << c.name;
        EXPECT_EQ(bench->shownDatabase, c.alias) << c.name;
        EXPECT_EQ(DatabaseInterface->GetAlias(), c.alias) << c.name;
        EXPECT_EQ(DatabaseInterface->GetDriver(), c.driver) << c.name;
        EXPECT_EQ(bench->connectingMessage, QStringLiteral("Connecting to %1...").arg(c.alias))
            << c.name;
    }
}

TEST_F(ConnectToDatabaseTest, ABlankAliasAsksNothingAndShowsNothing)
{
    // Nothing but blanks or a tab stands before the colon in these items. That ends normally with
    // no connect, not with an abort, so the outcome is empty and the flag false.
    for (const QString &item : {QString(), QStringLiteral("   "), QStringLiteral(": SQLITE"),
                                QStringLiteral(" \t : SQLITE")}) {
        EXPECT_EQ(bench->connect(item, "anyone", "any"), "") << item.toStdString();
        EXPECT_FALSE(bench->connected);
        EXPECT_FALSE(bench->dialogShown) << item.toStdString();
        EXPECT_EQ(bench->shownMessage(), "");
        EXPECT_FALSE(DatabaseInterface->IsConnected());
    }
    EXPECT_TRUE(bench->dialogs->shown.empty());
}

TEST_F(ConnectToDatabaseTest, ACancelledLoginConnectsNothing)
{
    // Starts as true, so the check below proves that the command returned false and did not leave
    // the variable untouched.
    bool connected = true;
    {
        const LoginDialogDriver driver(LoginDialogDriver::cancel());
        // Cancelling returns normally, unlike a failed login, which aborts.
        EXPECT_EQ(outcomeOf([&] { connected = ConnectToDatabase("TESTDB: SQLITE"); }), "");
        EXPECT_TRUE(driver.dialogShown());
    }
    EXPECT_FALSE(connected);
    EXPECT_FALSE(DatabaseInterface->IsConnected());
    EXPECT_EQ(bench->shownMessage(), "") << "no report of a connect that never began";
    EXPECT_TRUE(bench->dialogs->shown.empty());
}

TEST_F(ConnectToDatabaseTest, ACaptionThatMakesNoComponentNameStopsTheLoading)
{
    // A widget outside the tabs that already bears the name for the caption "Taken". The window
    // owns it.
    auto *other = new QWidget(&bench->window);
    other->setObjectName(QStringLiteral("AddOn_Taken"));
    // The second key clashes or is invalid in each case. "My Tab" and "My_Tab" both become
    // "AddOn_My_Tab", and "Procs" and "PROCS" give names that differ in letter case only, which
    // also counts as taken.
    const struct
    {
        const char *name;
        IniEntries keys;
        QString offendingKey;
    } cases[] = {
        {"a character outside identifiers",
         {{"Good", "SELECT 1"}, {"Bad-Name", "SELECT 2"}},
         "Bad-Name"},
        {"blank against underscore", {{"My Tab", "SELECT 1"}, {"My_Tab", "SELECT 2"}}, "My_Tab"},
        {"letter case only", {{"Procs", "SELECT 1"}, {"PROCS", "SELECT 2"}}, "PROCS"},
        {"another component's name", {{"Good", "SELECT 1"}, {"Taken", "SELECT 2"}}, "Taken"},
    };
    ASSERT_EQ(bench->connect("TESTDB: SQLITE", "anyone", "any"), "");
    for (const auto &c : cases) {
        IniEntries keys = c.keys;
        // A valid key behind the offending one shows that loading stops there and does not skip to
        // the next.
        keys.append(IniEntry("After", "SELECT 3"));
        bench->writeSection("SQLITE.ADDONS", keys);
        QString message;
        // Caught by its exact type, because the message is examined too. Another exception type
        // escapes and fails the test.
        try {
            LoadAddOnTabs("QBK.INI", "SQLITE.ADDONS", bench->tabs);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const EComponentError &error) {
            message = error.Message;
        }
        // The message quotes the key as written in the file and names the section, which is enough
        // to find the line to change.
        EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(c.offendingKey)))
            << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains("SQLITE.ADDONS")) << message.toStdString();
        // The bad key leaves no tab at all, unlike a failing query, whose tab stays empty. The tab
        // loaded before it remains.
        EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views", c.keys.first().first}))
            << c.name;
        EXPECT_EQ(bench->addOnLines(c.keys.first().first), QStringList({"1  "})) << c.name;
    }
}

// ---- The add-on tabs without a database -------------------------------------------------------

class AddOnTabsTest : public ::testing::Test
{
protected:
    // The module exists but is never connected, so these tests can only use paths that run no
    // query.
    void SetUp() override { bench = std::make_unique<Workbench>(); }
    void TearDown() override { bench.reset(); }

    std::unique_ptr<Workbench> bench;
};

TEST_F(AddOnTabsTest, TheNameOfATabComesFromItsCaption)
{
    // Blanks are turned one by one, neither trimmed nor merged: "  Two  Blanks " gives the prefix
    // "AddOn_" followed by "__Two__Blanks_". An empty caption gives the bare prefix.
    const struct
    {
        QString caption;
        QString name;
    } cases[] = {
        {"Stored Procs", "AddOn_Stored_Procs"},   {"  Two  Blanks ", "AddOn___Two__Blanks_"},
        {"Tab\tOther", "AddOn_Tab\tOther"}, // only the blank itself is turned
        {"Already_Under", "AddOn_Already_Under"}, {"", "AddOn_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddOnTabName(c.caption), c.name) << c.caption.toStdString();
}

TEST_F(AddOnTabsTest, TheNamePrefixMarksAnAddOnTab)
{
    // The prefix must stand at the very start and in this exact letter case; the bare prefix is
    // enough.
    const struct
    {
        QString name;
        bool addOn;
    } cases[] = {
        {"AddOn_Stored_Procs", true},
        {"AddOn_", true},
        {"addon_Procs", false},
        {"ADDON_Procs", false},
        {"MyAddOn_", false},
        {"TableTab", false},
        {"", false},
    };
    for (const auto &c : cases) {
        // A plain object will do, since only its object name decides.
        QObject object;
        object.setObjectName(c.name);
        EXPECT_EQ(IsAddOnTab(&object), c.addOn) << c.name.toStdString();
    }
    EXPECT_FALSE(IsAddOnTab(nullptr));
}

TEST_F(AddOnTabsTest, EveryPageIsLookedAtHoweverManyThereAre)
{
    for (int i = 0; i < 140; ++i)
        AddAddOnTab(QStringLiteral("Extra %1").arg(i), bench->tabs);
    // This ordinary tab sits between add-on tabs, so removal must pass over it and still reach the
    // one behind it.
    bench->tabs->AddList(QStringLiteral("Later"), QStringLiteral("LaterTab"));
    AddAddOnTab(QStringLiteral("Last One"), bench->tabs)->addItem(QStringLiteral("row"));
    // 2 fixed tabs, 140 extra ones, "Later" and "Last One" make 144.
    ASSERT_EQ(bench->tabs->count(), 144);
    ASSERT_EQ(entries(bench->tabs->ListByName("AddOn_Last_One")), QStringList({"row"}));

    RemoveAddOnTabs(bench->tabs);
    EXPECT_EQ(bench->pageNames(), QStringList({"TableTab", "ViewTab", "LaterTab"}));

    // Loading a driver without add-ons clears them the same way.
    for (int i = 0; i < 135; ++i)
        AddAddOnTab(QStringLiteral("Extra %1").arg(i), bench->tabs);
    // The INI file has no such section, so the call only removes tabs and needs no connection.
    LoadAddOnTabs(QStringLiteral("QBK.INI"), QStringLiteral("NODRIVER.ADDONS"), bench->tabs);
    EXPECT_EQ(bench->pageNames(), QStringList({"TableTab", "ViewTab", "LaterTab"}));
}

TEST_F(AddOnTabsTest, AMissingSettingsFileStopsBeforeAnyTabIsRemoved)
{
    // This tab would be lost if the old tabs were removed before the file was looked for.
    AddAddOnTab(QStringLiteral("Kept"), bench->tabs);
    QString message;
    try {
        LoadAddOnTabs(QStringLiteral("NOSUCH.INI"), QStringLiteral("SQLITE.ADDONS"), bench->tabs);
    } catch (const QzException &error) {
        message = error.Message;
    }
    // If nothing is thrown the message stays empty, and this comparison fails.
    EXPECT_EQ(message, "Cannot locate .INI file NOSUCH.INI");
    EXPECT_EQ(bench->tabCaptions(), QStringList({"Tables", "Views", "Kept"}));
}

TEST_F(AddOnTabsTest, AnAddedTabIsTheLastAndItsListIsReturned)
{
    QzListBox *list = AddAddOnTab(QStringLiteral("Stored Procs"), bench->tabs);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(bench->tabCaptions().last(), "Stored Procs");
    // The name belongs to the page widget, while the returned list is what ListByName finds under
    // that name.
    EXPECT_EQ(bench->tabs->widget(bench->tabs->count() - 1)->objectName(), "AddOn_Stored_Procs");
    EXPECT_EQ(bench->tabs->ListByName("AddOn_Stored_Procs"), list);
    // "Stored_Procs" gives the same name as "Stored Procs". The count of 3 below, two fixed tabs
    // and one added, shows that the refused call left no page behind.
    EXPECT_THROW(AddAddOnTab(QStringLiteral("Stored_Procs"), bench->tabs), EComponentError);
    EXPECT_EQ(bench->tabs->count(), 3);
}

} // namespace
