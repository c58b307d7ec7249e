#include "QBKMainFormUnit.h"

#include "WorkbenchFixture.h"

#include "AppWindows.h"
#include "CompletionFormUnit.h"
#include "EngineDataSet.h"
#include "EngineGridModel.h"
#include "ExecHistoryFormUnit.h"
#include "FileHistoryManagerUnit.h"
#include "MacroManagerUnit.h"
#include "MemoViewUnit.h"
#include "ModalDialogDriver.h"
#include "PdfText.h"
#include "PrintFormUnit.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzSplitPanelUnit.h"
#include "QzTabbedListUnit.h"
#include "ScriptRunGuardUnit.h"
#include "UserDialogs.h"
#include "database/LoginDialogDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSharedMemory>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The reference state for the other tests: several of them take the version text in the status bar
// as the sign that nothing was reported since the start.
TEST(MainWindowStartTest, AStartWithoutArgumentsOpensOneUntitledScript)
{
    Workbench bench;
    bench.start();
    EXPECT_EQ(bench.main->windowTitle(), "Quillbrook");
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));
    EXPECT_EQ(bench.status(), "Quillbrook Version 1.2");
    EXPECT_EQ(bench.main->ClickerPanel->SplitterPosition(), 300);
    EXPECT_EQ(bench.main->focusWidget(), bench.edit());
    EXPECT_TRUE(bench.main->DataViewGrid->isVisible());
    EXPECT_FALSE(bench.main->SQLExecStatus->isVisible());
    EXPECT_EQ(bench.main->ObjectTabs->count(), 2);
    EXPECT_EQ(bench.main->ObjectTabs->tabText(0), "Tables");
    EXPECT_EQ(bench.main->ObjectTabs->tabText(1), "Views");
    EXPECT_NE(bench.main->TableList(), nullptr);
    EXPECT_NE(bench.main->ViewList(), nullptr);
    // The alias is listed as the first entry, yet nothing is selected: the start alone does not
    // connect.
    EXPECT_EQ(bench.main->DatabaseCombo->findText("TESTDB: SQLITE"), 0);
    EXPECT_EQ(bench.main->DatabaseCombo->currentIndex(), -1);
    // The settings' defaults: the keyword window shown, the history window hidden.
    ASSERT_NE(CompletionForm, nullptr);
    EXPECT_TRUE(CompletionForm->isVisible());
    ASSERT_NE(ExecHistoryForm, nullptr);
    EXPECT_FALSE(ExecHistoryForm->isVisible());
}

TEST(MainWindowStartTest, ShowingToolWindowsFollowTheMainWindow)
{
    Workbench bench;
    bench.start();
    const QPoint keyword = CompletionForm->pos();
    const QPoint history = ExecHistoryForm->pos();
    bench.main->move(bench.main->pos() + QPoint(40, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return CompletionForm->pos() == keyword + QPoint(40, 0); }))
        << CompletionForm->x() << " " << keyword.x();
    EXPECT_EQ(ExecHistoryForm->pos(), history);
    // Down, not up: the keyword window stands at the screen's top edge, which it never
    // crosses.
    bench.main->move(bench.main->pos() + QPoint(0, 15));
    EXPECT_TRUE(QTest::qWaitFor([&] { return CompletionForm->pos() == keyword + QPoint(40, 15); }));
}

TEST(MainWindowStartTest, ToolWindowsStayOnTheScreenOfTheMainWindow)
{
    Workbench bench;
    bench.start();
    const QRect screen = bench.main->screen()->availableGeometry();
    const auto onScreen = [&](const QWidget *window) {
        return screen.contains(window->frameGeometry());
    };
    ASSERT_TRUE(CompletionForm->isVisible());
    ASSERT_TRUE(onScreen(CompletionForm)) << screen.width() << "x" << screen.height();

    const struct
    {
        const char *name;
        QPoint mainAt;
    } moves[] = {
        {"the main window beyond the top left corner", screen.topLeft() - QPoint(600, 400)},
        {"the main window beyond the bottom right corner", screen.bottomRight() - QPoint(100, 50)},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(m.name);
        bench.main->move(m.mainAt);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bench.main->pos() == m.mainAt; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(onScreen(CompletionForm)) << CompletionForm->x() << "," << CompletionForm->y();
    }

    // A window shown where it would reach below the bottom edge: the history window.
    bench.main->move(screen.topLeft());
    ExecHistoryForm->move(screen.left() + 10, screen.bottom() - 20);
    bench.action("HistoryMI")->trigger();
    ASSERT_TRUE(ExecHistoryForm->isVisible());
    EXPECT_TRUE(onScreen(ExecHistoryForm)) << ExecHistoryForm->x() << "," << ExecHistoryForm->y();
    EXPECT_EQ(ExecHistoryForm->x(), screen.left() + 10) << "moved no more than it has to";
}

TEST(MainWindowStartTest, ACreationStepThatFailsIsReportedAndTheRestGoesOn)
{
    Workbench bench;
    // A block of the same name, too small for the hand-off, already there.
    QSharedMemory blocker(
        QStringLiteral("QBKSharedMemory-%1-%2").arg(::getuid()).arg(InstanceName()));
    // The block must exist before start() and outlive it; it is released when the test ends. Its
    // 16 bytes make the window's own step fail while the name is taken.
    ASSERT_TRUE(blocker.create(16));
    bench.start();
    EXPECT_EQ(bench.status(), "Error mapping shared memory object QBKSharedMemory");
    // The member stays null after the failed step. The checks below show that the steps after it
    // still ran.
    EXPECT_EQ(bench.main->FSharedMemory, nullptr);
    EXPECT_EQ(bench.main->DatabaseCombo->findText("TESTDB: SQLITE"), 0);
    EXPECT_EQ(bench.main->ObjectTabs->count(), 2);
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));
    EXPECT_EQ(bench.main->ClickerPanel->SplitterPosition(), 300);
    // Later commands find every object they use, and requests still arrive.
    QTest::keyClicks(bench.edit(), "sel");
    EXPECT_EQ(GetKeywordText(), "SELECT");
    QTest::mouseClick(bench.main->CommentOutButton, Qt::LeftButton);
    // The caret stood behind "sel" with nothing selected, so the empty comment is put in right
    // there.
    EXPECT_EQ(bench.edit()->Control().text(), "sel/*  */");
    const QString name = bench.file("x.sql", "select 1;\n");
    bench.main->HandOffReceived(WM_QBK_EDITFILE, name);
    EXPECT_EQ(bench.main->EditTabs->ActiveFileName(), name);
}

TEST(MainWindowStartTest, TheToolbarHasItsTwelveButtonsWithTheirHints)
{
    Workbench bench;
    bench.start();
    // The hint is part of the contract, including the empty one of SQLHelpButton.
    const struct
    {
        const char *name;
        const char *hint;
    } buttons[] = {
        {"NewFileButton", "New script"},
        {"OpenFileButton", "Open script"},
        {"SaveFileButton", "Save script"},
        {"PrintButton", "Print script"},
        {"CommentOutButton", "Comment out"},
        {"ParensButton", "Parenthesise"},
        {"ExecSQLTextButton", "Execute text"},
        {"ExecSQlScriptButton", "Execute script"},
        {"ReefreshSQLButton", "Refresh database"},
        {"DisconnectButton", "Disconnect"},
        {"SQLHelpButton", ""},
        {"HelpButton", "Help"},
    };
    // Direct children only, so tool buttons inside other widgets of the panel do not count. The
    // number catches a button too many, the loop below a missing or renamed one.
    const QList<QToolButton *> found
        = bench.main->Panel1->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(found.size(), 12);
    for (const auto &expected : buttons) {
        SCOPED_TRACE(expected.name);
        const auto *button = bench.main->findChild<QToolButton *>(expected.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), expected.hint);
        EXPECT_FALSE(button->icon().isNull());
        // A button that took the focus on a click would pull it out of the editor, and the
        // commands work on the editor's text and selection.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
}

// How the user leaves the program.
enum class ExitRoad { FileExitKeys, CloseBox };

struct ExitCase
{
    const char *name;
    ExitRoad road;
    bool modified;
};

class ExitTest : public ::testing::TestWithParam<ExitCase>
{
};

// The program's own message loop runs, and one exit ends it whatever tool windows are shown;
// the next start shows the keyword window as the user left it.
TEST_P(ExitTest, OneExitEndsTheProgramAndTheNextStartShowsTheKeywordWindowAgain)
{
    const ExitCase &exit = GetParam();
    Workbench bench;
    bench.start();
    bench.main->Terminate = bench.programTerminate;
    ASSERT_TRUE(CompletionForm->isVisible());
    bench.action("HistoryMI")->trigger();
    ASSERT_TRUE(ExecHistoryForm->isVisible());
    bench.main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench.main));
    if (exit.modified) {
        QTest::keyClicks(bench.edit(), "select 1");
        bench.dialogs->answers = {UserDialogs::Button::No};
    }

    QTimer::singleShot(0, bench.main, [&] {
        if (exit.road == ExitRoad::CloseBox) {
            bench.main->close();
            return;
        }
        QTest::keyClick(bench.main, Qt::Key_F, Qt::AltModifier);
        QWidget *fileMenu = QApplication::activePopupWidget();
        ASSERT_NE(fileMenu, nullptr) << "Alt+F opened no menu";
        QTest::keyClick(fileMenu, Qt::Key_X);
    });
    // A refused exit leaves the loop running: the test ends it with a code of its own. The
    // timer goes with the test, so that it never ends a later test's loop.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    EXPECT_EQ(QApplication::exec(), 0) << "the program kept running after one exit";
    // The last window closed asks for a quit once more; in the program the loop is over, in
    // the test's process it would close the windows of the tests that follow.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    EXPECT_EQ(bench.dialogs->answers.size(), 0u);

    bench.restart();
    const QByteArray ini = readBytes(bench.path("QBK.INI"));
    EXPECT_FALSE(ini.contains("KeywordCompletionDisplay=False")) << ini.toStdString();
    EXPECT_TRUE(CompletionForm->isVisible());

    // The user's own close of the keyword window is what switches it off.
    CompletionForm->close();
    bench.restart();
    EXPECT_FALSE(CompletionForm->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ExitTest,
    ::testing::Values(ExitCase {"FileExitByKeys", ExitRoad::FileExitKeys, false},
                      ExitCase {"FileExitAfterTheSaveQuestion", ExitRoad::FileExitKeys, true},
                      ExitCase {"TheWindowsCloseBox", ExitRoad::CloseBox, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

using Button = UserDialogs::Button;

// A null list gives an empty result, so a comparison fails with a readable difference and not with
// a crash.
QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A click on an entry of a list, where the user sees it.
void clickEntry(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    // Scrolling comes first, because the entry's rectangle is given relative to the visible part
    // of the list.
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
}

// A plain click goes first, as with a real mouse, so whatever a click does to the list has
// happened when the double click arrives. There is no scrolling here: the entry has to be in view
// already.
void doubleClickEntry(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    const QPoint at = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// The connected database of the test, picked in the combo box and logged into as a user.
class ConnectedWorkbenchTest : public ::testing::TestWithParam<TestDriver>
{
protected:
    // The order matters: schema and macro file are in place before start(), so the window finds
    // them. The connection itself is left to the tests, since some of them check the state before
    // it.
    void SetUp() override
    {
        if (GetParam() == TestDriver::PostgreSQL)
            QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
        bench = std::make_unique<Workbench>(GetParam(), settings());
        ASSERT_TRUE(bench->database.ready());
        bench->database.createSchema();
        // The name with a quote in it shows whether values are quoted correctly when they are
        // turned into SQL.
        bench->database.execute({"CREATE TABLE people (name VARCHAR(20), n INTEGER)",
                                 "INSERT INTO people VALUES ('O''Brien', 7)"});
        // One common tab and one for each driver, so a test can see which of them appear before
        // and after connecting. The abbreviation "sf" points to the macro "select" of the common
        // tab.
        bench->file("MACROS/MACROS.INI",
                    "[Macro.Tabs]\r\nDefault=Default\r\nDriverSQLITE=SQLite\r\n"
                    "DriverPOSTGRESQL=PostgreSQL\r\n"
                    "[Default]\r\nselect sf=\"SELECT {fields}\\nFROM {object};\"\r\n"
                    "[DriverSQLITE]\r\ncount cnt=\"SELECT COUNT(*) FROM {object};\"\r\n"
                    "[DriverPOSTGRESQL]\r\ncount cnt=\"SELECT COUNT(*) FROM {object};\"\r\n"
                    "[Abbreviations]\r\nsf=Default:select sf\r\n");
        bench->start();
        // A shortcut to the window of `bench`, set once per test; it must not be used after
        // `bench` is gone.
        main = bench->main;
    }

    // Each driver's section of add-on tabs: one tab listing one row.
    virtual QByteArray settings() const
    {
        // Both drivers get the same section, so the tests can expect a third object tab after
        // connecting whichever driver runs.
        return "[SQLITE.ADDONS]\r\nNumbers=SELECT 'one'\r\n"
               "[POSTGRESQL.ADDONS]\r\nNumbers=SELECT 'one'\r\n";
    }

    // Picks the test database in the combo box as a user does and answers the login.
    void pickDatabase(const LoginDialogDriver::Step &step)
    {
        // The entry reads alias, colon, blank and driver type, for example "TESTDB: SQLITE".
        const int index = main->DatabaseCombo->findText("TESTDB: " + bench->database.driverType());
        ASSERT_GE(index, 0);
        // The driver has to exist before the signal: the login dialog is modal, and control does
        // not come back from the emit until it is closed.
        LoginDialogDriver driver(step);
        main->DatabaseCombo->setCurrentIndex(index);
        // Setting the index from code does not emit activated(), which Qt keeps for choices of the
        // user, so it is emitted by hand.
        emit main->DatabaseCombo->activated(index);
        EXPECT_TRUE(driver.dialogShown());
    }

    // Logs in with the test's own user and password. The ASSERT leaves this helper only, but it
    // prints the status text, which tells why a login failed.
    void connect()
    {
        pickDatabase(LoginDialogDriver::login(bench->database.user(), bench->database.password()));
        ASSERT_TRUE(DatabaseInterface->IsConnected()) << bench->status().toStdString();
    }

    std::unique_ptr<Workbench> bench;
    TQBKMainForm *main = nullptr;
};

// Connecting fills the table and view lists, but the field list stays empty until a table is
// clicked. The focus returns to the editor, so the user can type at once.
TEST_P(ConnectedWorkbenchTest, PickingADatabaseConnectsAndFillsTheBrowser)
{
    connect();
    EXPECT_EQ(main->DatabaseCombo->currentText(), "TESTDB: " + bench->database.driverType());
    EXPECT_EQ(entries(main->TableList()), QStringList({"customers", "orders", "people"}));
    EXPECT_EQ(entries(main->ViewList()), QStringList({"rich_customers"}));
    EXPECT_TRUE(main->DetailList->count() == 0);
    EXPECT_EQ(main->focusWidget(), bench->edit());
}

// The box is picked with the keyboard and the login answered, with the main window active as
// a user's is: it becomes active again as the login dialog closes, while the connection is
// still being made.
TEST_P(ConnectedWorkbenchTest, TheDatabaseBoxShowsTheConnectedAliasAfterEveryLogin)
{
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    const QString item = "TESTDB: " + bench->database.driverType();
    ASSERT_EQ(main->DatabaseCombo->findText(item), 0);
    const auto login = [&] {
        LoginDialogDriver driver([&](TLoginForm &form) {
            LoginDialogDriver::login(bench->database.user(), bench->database.password())(form);
            main->activateWindow();
        });
        main->DatabaseCombo->setFocus();
        QTest::keyClick(main->DatabaseCombo, Qt::Key_Down);
        EXPECT_TRUE(driver.dialogShown());
        ASSERT_TRUE(DatabaseInterface->IsConnected()) << bench->status().toStdString();
        QTest::qWait(50);
    };
    for (const char *when : {"from the start", "after Disconnect"}) {
        SCOPED_TRACE(when);
        login();
        EXPECT_EQ(main->DatabaseCombo->currentText(), item);
        EXPECT_EQ(entries(main->TableList()), QStringList({"customers", "orders", "people"}));
        bench->dialogs->answers = {Button::Yes};
        bench->action("DisconnectMI")->trigger();
        ASSERT_FALSE(DatabaseInterface->IsConnected());
        EXPECT_EQ(main->DatabaseCombo->currentIndex(), -1);
    }
}

TEST_P(ConnectedWorkbenchTest, TheMenuStatesFollowTheConnectionTheMacrosAndTheWindows)
{
    const char *whileConnected[]
        = {"DisconnectMI", "RefreshMI", "SystemTablesMI", "FieldDetailsMI", "ObjectCommasMI"};
    const char *withAMacro[] = {"EditMacroMI", "RenamemacroMI", "DeleteMacroMI"};
    // The states are worked out when the menus are updated, not when something changes, so each
    // question updates them first.
    const auto enabled = [&](const char *name) {
        bench->menus->UpdateMenuItems();
        return bench->action(name)->isEnabled();
    };
    for (const char *name : whileConnected)
        EXPECT_FALSE(enabled(name)) << name;
    connect();
    bench->edit()->setFocus();
    for (const char *name : whileConnected)
        EXPECT_TRUE(enabled(name)) << name;

    for (const char *name : withAMacro)
        EXPECT_FALSE(enabled(name)) << name;
    // The macro commands need a current entry in the active macro list; a connection alone is not
    // enough.
    main->Macrotabs->ActiveList()->setCurrentRow(0);
    for (const char *name : withAMacro)
        EXPECT_TRUE(enabled(name)) << name;

    QGuiApplication::clipboard()->setText("x");
    EXPECT_TRUE(enabled("PasteMI"));
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(enabled("PasteMI"));

    // Both windows are switched against their defaults, so check marks left from the start would
    // be wrong in both places.
    ExecHistoryForm->show();
    CompletionForm->hide();
    bench->menus->UpdateMenuItems();
    EXPECT_TRUE(bench->action("HistoryMI")->isChecked());
    EXPECT_FALSE(bench->action("KeywordViewMI")->isChecked());

    // Back to the first state: the same five commands must be disabled again, not just enabled
    // once.
    DatabaseInterface->Disconnect();
    for (const char *name : whileConnected)
        EXPECT_FALSE(enabled(name)) << name;
}

// One click does three things: it lists the fields, shows the rows and gives the field list its
// popup menu. The focus still ends up in the editor.
TEST_P(ConnectedWorkbenchTest, AClickOnATableListsItsFieldsAndShowsItsRows)
{
    connect();
    clickEntry(main->TableList(), "customers");
    EXPECT_EQ(entries(main->DetailList), QStringList({"id", "name", "balance", "note"}));
    EXPECT_EQ(main->DetailListPopup(), bench->menus->FieldListPopup);
    EXPECT_EQ(bench->status(), "Viewing customers");
    EXPECT_TRUE(main->DataViewGrid->isVisible());
    EXPECT_EQ(main->DataViewSource->rowCount(), 2);
    EXPECT_EQ(main->DataViewSource->columnCount(), 4);
    // Row and column count from 0, so this is the name in the second row.
    EXPECT_EQ(main->DataViewSource->index(1, 1).data().toString(), "Bob");
    EXPECT_EQ(main->focusWidget(), bench->edit());

    // An entry of an add-on tab is no table: nothing to list, the grid shows nothing.
    ASSERT_EQ(main->ObjectTabs->count(), 3);
    // The third tab exists only with a connection; a start without one has just Tables and Views.
    main->ObjectTabs->setCurrentIndex(2);
    EXPECT_EQ(main->ObjectTabs->ActiveTabName(), "AddOn_Numbers");
    // The add-on lists show their rows as the engine pads them.
    ASSERT_EQ(main->ObjectTabs->ActiveList()->count(), 1);
    clickEntry(main->ObjectTabs->ActiveList(), main->ObjectTabs->ActiveList()->item(0)->text());
    EXPECT_EQ(main->DetailList->count(), 0);
    EXPECT_EQ(main->DetailListPopup(), nullptr);
    // The rows of customers must be gone, or the grid would show data that does not belong to the
    // selected entry.
    EXPECT_EQ(main->DataViewSource->rowCount(), 0);
}

TEST_P(ConnectedWorkbenchTest, RefreshReloadsTheListsAndDisconnectEmptiesThem)
{
    connect();
    // Created by the test's own connection, so the window cannot know of the table until it is
    // told to refresh. It then shows up between "customers" and "orders".
    bench->database.execute({"CREATE TABLE later (x INTEGER)"});
    QTest::mouseClick(main->ReefreshSQLButton, Qt::LeftButton);
    EXPECT_EQ(entries(main->TableList()), QStringList({"customers", "later", "orders", "people"}));
    EXPECT_EQ(bench->status(), "Quillbrook Version 1.2");

    clickEntry(main->TableList(), "orders");
    // With No the connection stays and the question is counted once. Yes below goes on from the
    // same state.
    bench->dialogs->answers = {Button::No};
    QTest::mouseClick(main->DisconnectButton, Qt::LeftButton);
    EXPECT_TRUE(DatabaseInterface->IsConnected());
    ASSERT_EQ(bench->dialogs->shown.size(), 1u);
    EXPECT_EQ(bench->dialogs->shown.back().text, "Disconnect from TESTDB");

    bench->dialogs->answers = {Button::Yes};
    QTest::mouseClick(main->DisconnectButton, Qt::LeftButton);
    EXPECT_FALSE(DatabaseInterface->IsConnected());
    EXPECT_EQ(bench->status(), "Disconnected");
    EXPECT_EQ(main->DatabaseCombo->currentIndex(), -1);
    // All lists and the field popup are emptied, since their names would refer to a database that
    // is no longer connected.
    EXPECT_EQ(main->TableList()->count(), 0);
    EXPECT_EQ(main->ViewList()->count(), 0);
    EXPECT_EQ(main->DetailList->count(), 0);
    EXPECT_EQ(main->DetailListPopup(), nullptr);
    EXPECT_EQ(main->focusWidget(), bench->edit());

    // Without a connection both buttons just report it; neither asks nor fails.
    for (QToolButton *button : {main->ReefreshSQLButton, main->DisconnectButton}) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(bench->status(), "Not connected to a database");
    }
}

// Connects first, so that there is something to lose: picking a database gives up the old
// connection, and a cancelled login does not bring it back.
TEST_P(ConnectedWorkbenchTest, CancellingTheLoginLeavesTheProgramDisconnected)
{
    connect();
    pickDatabase(LoginDialogDriver::cancel());
    EXPECT_FALSE(DatabaseInterface->IsConnected());
    EXPECT_EQ(main->DatabaseCombo->currentIndex(), -1);
    EXPECT_EQ(main->TableList()->count(), 0);
    EXPECT_EQ(main->ViewList()->count(), 0);
}

// The failed connect has closed the database that was open: the window must not go on showing
// it, its name in the box and its tables in the lists, as if it were still connected.
TEST_P(ConnectedWorkbenchTest, AFailedLoginLeavesTheWindowShowingNoConnection)
{
    connect();
    const int index = main->DatabaseCombo->findText("ODDITY: FOOBAR");
    ASSERT_GE(index, 0);
    LoginDialogDriver driver(
        LoginDialogDriver::login(bench->database.user(), bench->database.password()));
    main->DatabaseCombo->setCurrentIndex(index);
    emit main->DatabaseCombo->activated(index);
    EXPECT_TRUE(driver.dialogShown());
    EXPECT_TRUE(bench->status().startsWith("Could not connect to ODDITY"))
        << bench->status().toStdString();
    EXPECT_FALSE(DatabaseInterface->IsConnected());
    EXPECT_EQ(main->DatabaseCombo->currentIndex(), -1);
    EXPECT_EQ(main->TableList()->count(), 0);
    EXPECT_EQ(main->ViewList()->count(), 0);
}

TEST_P(ConnectedWorkbenchTest, TheMacroSymbolsReadTheSelections)
{
    connect();
    // The value starts as "unchanged", so a symbol that is answered with empty text can be told
    // from one that is not answered at all.
    const auto symbol = [this](const char *name) {
        QString value = "unchanged";
        main->ObjectMacroText(QString::fromLatin1(name), value);
        return value;
    };
    EXPECT_EQ(symbol("object"), "");
    EXPECT_EQ(symbol("valuelist"), "");

    clickEntry(main->TableList(), "customers");
    // The symbol's name is taken without its surrounding blanks and in either case.
    EXPECT_EQ(symbol(" OBJECT "), "customers");
    // Nothing selected in the field list: every field.
    main->DetailList->clearSelection();
    // Fields come one to a line, each behind a tab, with commas between them. The parameters stay
    // on one line, and each name gets a colon.
    EXPECT_EQ(symbol("fields"), "\r\n\tid,\r\n\tname,\r\n\tbalance,\r\n\tnote");
    EXPECT_EQ(symbol("parameters"), ":id,:name,:balance,:note");
    // With fields selected, only those appear, in the order of the list: items 1 and 2 are name
    // and balance.
    main->DetailList->item(1)->setSelected(true);
    main->DetailList->item(2)->setSelected(true);
    EXPECT_EQ(symbol("fields"), "\r\n\tname,\r\n\tbalance");
    // The right side of each assignment is left blank for the user to fill in.
    EXPECT_EQ(symbol("setclause"), "SET \r\n\tname = ,\r\n\tbalance = ");
    EXPECT_EQ(symbol("parameters"), ":name,:balance");

    main->DetailList->clearSelection();
    clickEntry(main->DetailList, "name");
    EXPECT_EQ(symbol("field"), "name");
    // The setting puts the table in front of the field. The case setting further down then applies
    // to the whole of it, so "customers.name" becomes "CUSTOMERS.NAME".
    AppSettings->Get("FullyQualifiedFieldNames")->SetBool(true);
    EXPECT_EQ(symbol("field"), "customers.name");
    AppSettings->Get("SQLObjectCase")->SetValue("Uppercase");
    EXPECT_EQ(symbol("field"), "CUSTOMERS.NAME");
    EXPECT_EQ(symbol("object"), "CUSTOMERS");
    AppSettings->Get("SQLObjectCase")->SetValue("Lowercase");

    EXPECT_EQ(symbol("filename"), "");
    // An unknown symbol is answered with empty text and not left as it was.
    EXPECT_EQ(symbol("nosuch"), "");
    // The list holds the values of the grid's current row: text in quotes, numbers bare.
    // PostgreSQL returns the balance with two decimals, so 150 reads 150.00 there.
    EXPECT_EQ(symbol("valuelist"),
              "1,\r\n'Ann',\r\n150" + QString(bench->database.isPostgres() ? ".00" : "")
                  + ",\r\n'first'");
    // Another row gives other values; the column of the current cell plays no part, as every field
    // is listed. A null value becomes the bare word NULL.
    main->DataViewGrid->setCurrentIndex(main->DataViewSource->index(1, 2));
    EXPECT_EQ(symbol("valuelist"),
              "2,\r\n'Bob',\r\n20.5" + QString(bench->database.isPostgres() ? "0" : "")
                  + ",\r\nNULL");

    clickEntry(main->TableList(), "people");
    // The quote inside the name is doubled, so the list can be pasted into an INSERT as it is.
    EXPECT_EQ(symbol("valuelist"), "'O''Brien',\r\n7");
}

// Each result's columns are as wide as what its first rows hold, a timestamp whole, within a
// floor and a cap.
TEST_P(ConnectedWorkbenchTest, TheGridsColumnsFitTheirFirstRows)
{
    connect();
    const QString stamp = "2024-03-02 12:34:56.789";
    const QString statement = "SELECT id, '" + stamp + "' AS placed, '" + QString(120, u'w')
        + "' AS wide FROM customers";
    bench->edit()->setPlainText(statement);
    bench->edit()->Control().setSelection(0, int(statement.size()));
    QTest::mouseClick(main->ExecSQLTextButton, Qt::LeftButton);
    ASSERT_EQ(bench->status(), "Statement executed successfully");
    QTableView *grid = main->DataViewGrid;
    const QFontMetrics metrics = grid->fontMetrics();
    EXPECT_GE(grid->columnWidth(0), 8 * metrics.averageCharWidth()) << "a floor for numbers";
    EXPECT_GT(grid->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("00000000")))
        << "an eight-digit number further down shows whole";
    EXPECT_GT(grid->columnWidth(1), metrics.horizontalAdvance(stamp)) << "the timestamp whole";
    EXPECT_EQ(grid->columnWidth(2), 40 * metrics.averageCharWidth()) << "the cap";
}

// The numbers of a result grow down it: once every row is read, its columns show the last
// row whole too.
TEST_P(ConnectedWorkbenchTest, TheGridsColumnsWidenForTheLastRowOnceEveryRowIsRead)
{
    connect();
    const QString statement = "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                              "WHERE n < 3000)\nSELECT n * 100000000000 AS big FROM c";
    bench->edit()->setPlainText(statement);
    bench->edit()->Control().setSelection(0, bench->edit()->Control().textLength());
    QTest::mouseClick(main->ExecSQLTextButton, Qt::LeftButton);
    ASSERT_EQ(bench->status(), "Statement executed successfully");
    QTableView *grid = main->DataViewGrid;
    const QFontMetrics metrics = grid->fontMetrics();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->model()->canFetchMore(QModelIndex()); }));
    ASSERT_EQ(grid->model()->rowCount(), 3000);
    EXPECT_GT(grid->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("300000000000000")));
}

// With nothing selected the command refuses to guess and runs nothing. A selection is sent as one
// statement, whose rows replace those in the grid.
TEST_P(ConnectedWorkbenchTest, ASelectionRunsAsOneStatementWithItsRowsInTheGrid)
{
    connect();
    bench->edit()->setPlainText("select id, name from customers order by id\nnot this line");
    QTest::mouseClick(main->ExecSQLTextButton, Qt::LeftButton);
    EXPECT_EQ(bench->status(), "No text selected to execute");

    // The 42 characters end right behind "order by id", so the second line, which is no SQL, is
    // left out.
    bench->edit()->Control().setSelection(0, 42);
    QTest::mouseClick(main->ExecSQLTextButton, Qt::LeftButton);
    EXPECT_EQ(bench->status(), "Statement executed successfully");
    EXPECT_TRUE(main->DataViewGrid->isVisible());
    EXPECT_EQ(main->DataViewSource->rowCount(), 2);
    EXPECT_EQ(main->DataViewSource->columnCount(), 2);
    EXPECT_EQ(main->DataViewSource->index(0, 1).data().toString(), "Ann");

    // The values symbol belongs to the selected table only.
    QString values = "unchanged";
    main->ObjectMacroText("valuelist", values);
    EXPECT_EQ(values, "");

    bench->edit()->setPlainText("select * from nosuch");
    bench->edit()->selectAll();
    QTest::mouseClick(main->ExecSQLTextButton, Qt::LeftButton);
    EXPECT_TRUE(bench->status().contains("nosuch")) << bench->status().toStdString();
    // A failed statement empties the grid, so rows of the statement before cannot be taken for its
    // result.
    EXPECT_EQ(main->DataViewSource->rowCount(), 0);

    bench->edit()->setPlainText("insert into orders values (11, 2, 7.5)");
    bench->edit()->selectAll();
    // The same command by its menu action, this time with a statement that returns no rows.
    bench->action("ExecTextMI")->trigger();
    EXPECT_EQ(bench->status(), "Statement executed successfully");
    // Read through the test's own database object, which shows that the insert reached the
    // database and not just the window. The table held one row before.
    EXPECT_EQ(bench->database.scalar("SELECT count(*) FROM orders").toInt(), 2);
}

TEST_P(ConnectedWorkbenchTest, AScriptRunsStatementByStatementIntoThePane)
{
    connect();
    QTest::keyClicks(bench->edit(), "insert into orders values (12, 1, 1.5);");
    QTest::keyClick(bench->edit(), Qt::Key_Return);
    QTest::keyClicks(bench->edit(), "update customers set note = 'done' where id = 2;");

    // An untitled script is saved first; a cancelled save runs nothing.
    bench->dialogs->fileNames = {QString()};
    QTest::mouseClick(main->ExecSQlScriptButton, Qt::LeftButton);
    EXPECT_EQ(bench->database.scalar("SELECT count(*) FROM orders").toInt(), 1);

    bench->dialogs->fileNames = {bench->path("run.sql")};
    QTest::mouseClick(main->ExecSQlScriptButton, Qt::LeftButton);
    EXPECT_EQ(bench->status(), "Script completed successfully");
    EXPECT_TRUE(main->SQLExecStatus->isVisible());
    EXPECT_FALSE(main->DataViewGrid->isVisible());
    const QString pane = main->SQLExecStatus->Text();
    // Typed with completion on: the blank after a keyword of the test's list takes it.
    EXPECT_TRUE(pane.contains("INSERT into orders values (12, 1, 1.5)")) << pane.toStdString();
    EXPECT_TRUE(pane.contains("UPDATE customers set note = 'done' WHERE id = 2"));
    EXPECT_EQ(bench->database.scalar("SELECT count(*) FROM orders").toInt(), 2);
    EXPECT_EQ(bench->database.scalar("SELECT note FROM customers WHERE id = 2").toString(), "done");
    EXPECT_EQ(bench->tabCaptions(), QStringList({"run.sql"}));

    // A failing statement stops the run and shows its error in the pane, whichever road ran
    // it and whatever the data view pane showed before.
    const std::pair<const char *, std::function<void()>> runs[] = {
        {"the toolbar button",
         [&] {
             QTest::mouseClick(main->ExecSQlScriptButton, Qt::LeftButton);
         }},
        {"Database > Execute > Script",
         [&] {
             bench->action("ExecScriptMI")->trigger();
         }},
    };
    for (const auto &[road, run] : runs) {
        SCOPED_TRACE(road);
        clickEntry(main->TableList(), "customers");
        ASSERT_TRUE(main->DataViewGrid->isVisible());
        bench->edit()->setPlainText(
            "insert into orders values (13, 1, 1);\ninsert into nosuch values (1);\n");
        run();
        EXPECT_EQ(bench->status(), "Script failed");
        EXPECT_TRUE(main->SQLExecStatus->isVisible());
        EXPECT_FALSE(main->DataViewGrid->isVisible());
        EXPECT_TRUE(main->SQLExecStatus->Text().contains("nosuch"));
        EXPECT_EQ(bench->database.scalar("SELECT count(*) FROM orders").toInt(), 2);
    }
}

// Table names and field names are inserted at the caret one after the other, so each expected text
// contains all the steps before it.
TEST_P(ConnectedWorkbenchTest, NamesFromTheBrowserGoIntoTheScript)
{
    connect();
    // CRInSQLList is set and AddCommaToObject is not: the name and a line break.
    doubleClickEntry(main->TableList(), "customers");
    EXPECT_EQ(bench->edit()->Control().text(), "customers\r\n");
    EXPECT_EQ(main->focusWidget(), bench->edit());

    AppSettings->Get("CRInSQLList")->SetBool(false);
    clickEntry(main->DetailList, "id");
    QTest::keyClick(main->DetailList, Qt::Key_Return);
    // With the line break switched off the field is followed by a comma and a blank.
    EXPECT_EQ(bench->edit()->Control().text(), "customers\r\nid, ");

    AppSettings->Get("FullyQualifiedFieldNames")->SetBool(true);
    doubleClickEntry(main->DetailList, "name");
    EXPECT_EQ(bench->edit()->Control().text(), "customers\r\nid, customers.name, ");
    // Enter inserts the field alone, however names are qualified.
    clickEntry(main->DetailList, "note");
    QTest::keyClick(main->DetailList, Qt::Key_Return);
    EXPECT_EQ(bench->edit()->Control().text(), "customers\r\nid, customers.name, note, ");
}

// Keys go to the main window as the desktop sends them, to whatever has the focus there.
void pressKeys(QWidget *window, const QKeySequence &keys)
{
    QTest::keySequence(window->windowHandle(), keys);
}

TEST_P(ConnectedWorkbenchTest, TheObjectListIsUsedFromTheKeyboard)
{
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    connect();
    QzListBox *tables = main->TableList();
    pressKeys(main, QKeySequence("Ctrl+O"));
    ASSERT_EQ(main->focusWidget(), tables);

    // The arrow keys move through the list and show each table's fields; the focus stays.
    pressKeys(main, QKeySequence(Qt::Key_Down));
    EXPECT_EQ(main->focusWidget(), tables);
    ASSERT_NE(tables->currentItem(), nullptr);
    EXPECT_EQ(tables->currentItem()->text(), "orders");
    EXPECT_EQ(entries(main->DetailList), QStringList({"id", "customer_id", "amount"}));
    pressKeys(main, QKeySequence(Qt::Key_Down));
    pressKeys(main, QKeySequence(Qt::Key_Up));
    EXPECT_EQ(main->focusWidget(), tables);

    // Enter inserts the name as a double click does, and the script has the focus again.
    pressKeys(main, QKeySequence(Qt::Key_Return));
    EXPECT_EQ(bench->edit()->Control().text(), "orders\r\n");
    EXPECT_EQ(main->focusWidget(), bench->edit());

    // A click selects and hands the focus to the script.
    clickEntry(tables, "people");
    EXPECT_EQ(main->focusWidget(), bench->edit());
    EXPECT_EQ(entries(main->DetailList), QStringList({"name", "n"}));
}

TEST_P(ConnectedWorkbenchTest, SortedInTheFieldListsMenuSortsTheListAtOnce)
{
    connect();
    clickEntry(main->TableList(), "customers");
    ASSERT_EQ(entries(main->DetailList), QStringList({"id", "name", "balance", "note"}));
    ASSERT_FALSE(AppSettings->Get("DetailsSorted")->GetBool());
    QMenu *popup = main->DetailListPopup();
    ASSERT_NE(popup, nullptr);
    QAction *sorted = nullptr;
    for (QAction *item : popup->actions()) {
        if (item->objectName() == "DetailsSortedMI")
            sorted = item;
    }
    ASSERT_NE(sorted, nullptr);
    emit popup->aboutToShow();
    sorted->trigger();
    EXPECT_EQ(entries(main->DetailList), QStringList({"balance", "id", "name", "note"}));
    // Off again: the order stays until the list is filled anew.
    sorted->trigger();
    EXPECT_EQ(entries(main->DetailList), QStringList({"balance", "id", "name", "note"}));
    clickEntry(main->TableList(), "customers");
    EXPECT_EQ(entries(main->DetailList), QStringList({"id", "name", "balance", "note"}));
}

// Covers the way from the browser's selection through the macro's symbols into the editor, by
// double click and by abbreviation.
TEST_P(ConnectedWorkbenchTest, MacrosPutTheBrowserSelectionIntoTheScript)
{
    // Before connecting, only the common macro tab exists.
    ASSERT_EQ(main->Macrotabs->count(), 1);
    connect();
    // The connected driver's tab follows the common one.
    ASSERT_EQ(main->Macrotabs->count(), 2);
    EXPECT_EQ(main->Macrotabs->tabText(1), bench->database.isPostgres() ? "PostgreSQL" : "SQLite");

    clickEntry(main->TableList(), "customers");
    clickEntry(main->DetailList, "name");
    main->Macrotabs->setCurrentIndex(0);
    // The list shows a macro with its abbreviation in brackets, so the entry for "select sf" reads
    // "select  (sf)".
    doubleClickEntry(main->Macrotabs->ActiveList(), "select  (sf)");
    // The field symbol brings its own line break and tab, which is why "name" stands on a line of
    // its own. A blank is added behind the macro's text.
    EXPECT_EQ(bench->edit()->Control().text(), "SELECT \r\n\tname\r\nFROM customers; ");

    main->Macrotabs->setCurrentIndex(1);
    // The editor is emptied, so the comparison sees this macro's text alone.
    bench->edit()->Control().setText(QString());
    doubleClickEntry(main->Macrotabs->ActiveList(), "count  (cnt)");
    EXPECT_EQ(bench->edit()->Control().text(), "SELECT COUNT(*) FROM customers; ");

    // An abbreviation and a blank: the macro in its place.
    bench->edit()->Control().setText(QString());
    // The blank at the end sets off the replacement. Only the start of the text is compared, which
    // leaves open what follows the semicolon.
    QTest::keyClicks(bench->edit(), "sf ");
    EXPECT_TRUE(bench->edit()->Control().text().startsWith("SELECT \r\n\tname\r\nFROM customers;"))
        << bench->edit()->Control().text().toStdString();
}

TEST_P(ConnectedWorkbenchTest, TheMemoViewFollowsTheGridsMemoColumn)
{
    connect();
    clickEntry(main->TableList(), "customers");
    ASSERT_NE(MemoViewForm, nullptr);
    EXPECT_FALSE(MemoViewForm->isVisible());
    // The rectangle is looked up at each call, so the position fits the grid's layout at that
    // moment.
    const auto cellCentre = [this](int row, int column) {
        const QModelIndex index = main->DataViewSource->index(row, column);
        return main->DataViewGrid->visualRect(index).center();
    };
    QWidget *cells = main->DataViewGrid->viewport();

    // A double click on another column shows nothing.
    QTest::mouseDClick(cells, Qt::LeftButton, {}, cellCentre(0, 1));
    EXPECT_FALSE(MemoViewForm->isVisible());

    // Column 3 is "note", the one memo column of the table. The click makes the cell current
    // before the double click opens the window on it.
    QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(0, 3));
    QTest::mouseDClick(cells, Qt::LeftButton, {}, cellCentre(0, 3));
    EXPECT_TRUE(MemoViewForm->isVisible());
    EXPECT_EQ(MemoViewForm->windowTitle(), "Memo View: note");
    EXPECT_EQ(MemoViewForm->MemoDisplay->toPlainText(), "first");

    // Another column: the window stays, bound to nothing new.
    main->DataViewGrid->setCurrentIndex(main->DataViewSource->index(0, 1));
    EXPECT_TRUE(MemoViewForm->isVisible());
    // The title loses the field's name along with the binding.
    EXPECT_EQ(MemoViewForm->windowTitle(), "Memo View");

    // Once closed, moving between columns keeps it closed.
    MemoViewForm->close();
    main->DataViewGrid->setCurrentIndex(main->DataViewSource->index(0, 3));
    EXPECT_FALSE(MemoViewForm->isVisible());
}

// Four statements run and two entries remain. The failing one is not recorded, and the last
// differs from the first in case alone, so it takes that one's place and stands on top in its new
// spelling.
TEST_P(ConnectedWorkbenchTest, AStatementThatRanGoesOnTopOfTheHistory)
{
    connect();
    // Replaces the whole text and runs it as a selection, so each call is one statement, even over
    // two lines.
    const auto run = [this](const QString &text) {
        bench->edit()->setPlainText(text);
        bench->edit()->selectAll();
        QTest::mouseClick(main->ExecSQLTextButton, Qt::LeftButton);
    };
    run("select id from customers");
    run("select name\nfrom customers");
    run("select * from nosuch");
    run("SELECT ID FROM CUSTOMERS");
    // One line each: the CR and the LF of the line break each become a blank.
    QStringList shown;
    for (int i = 0; i < ExecHistoryForm->HistoryList->count(); ++i)
        shown << ExecHistoryForm->HistoryList->item(i)->text();
    EXPECT_EQ(shown, QStringList({"SELECT ID FROM CUSTOMERS", "select name  from customers"}));
}

// Each command that would meet the running script, issued from a timer while the script's
// run lets the message loop run, is refused with the run guard's text; the run goes on to the
// end undisturbed.
TEST_P(ConnectedWorkbenchTest, EveryRoadThatWouldMeetARunningScriptIsRefused)
{
    // `issue` gives the command, and `refusal` is the status text expected right after it.
    struct Road
    {
        const char *name;
        std::function<void()> issue;
        const char *refusal;
    };
    // Two texts are in use: one for commands that would start another run, one for those that
    // would close the running script.
    const char *const busy = "A script is already running";
    const char *const cannotClose = "Cannot close a script while it is running";
    const QString handedOver = bench->file("handed.sql", "select 1;\n");
    const Road roads[] = {
        {"Execute Text",
         [&] {
             bench->edit()->selectAll();
             bench->menus->UpdateMenuItems();
             bench->action("ExecTextMI")->trigger();
         },
         busy},
        {"Execute Script", [&] { bench->action("ExecScriptMI")->trigger(); }, busy},
        {"the Execute Script button",
         [&] { QTest::mouseClick(main->ExecSQlScriptButton, Qt::LeftButton); }, busy},
        {"a statement of the history",
         [&] {
             // A statement is added first, so there is an entry to double-click whatever the
             // history holds at that time.
             ExecHistoryForm->AddStatement(QStringLiteral("select 1"));
             ExecHistoryForm->HistoryList->setCurrentRow(0);
             QListWidget *list = ExecHistoryForm->HistoryList;
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                                list->visualItemRect(list->item(0)).center());
         },
         busy},
        {"Close", [&] { bench->action("CloseMI")->trigger(); }, cannotClose},
        {"Close All", [&] { bench->action("CloseAllMI")->trigger(); }, cannotClose},
        {"Exit", [&] { bench->action("ExitMI")->trigger(); }, cannotClose},
        {"closing the window", [&] { main->close(); }, cannotClose},
        {"-X hand-off", [&] { main->HandOffReceived(WM_QBK_EXECUTEFILE, handedOver); }, busy},
    };
    connect();
    bench->database.execute({"CREATE TABLE numbers (x INTEGER)"});
    // Enough statements for the run to be still going when the timer fires. With a handful the
    // command could come after the end, which the ASSERT on duringRun would report.
    const int statements = 2000;
    QByteArray script;
    for (int i = 0; i < statements; ++i)
        script += "INSERT INTO numbers VALUES (" + QByteArray::number(i) + ");\r\n";
    main->EditTabs->OpenFile(bench->file("long.sql", script));
    const QStringList tabs = bench->tabCaptions();
    int runs = 0;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // Emptied for each command, so the count at the end belongs to this run alone.
        bench->database.execute({"DELETE FROM numbers"});
        bool duringRun = false;
        QString statusAfter;
        QTimer timer;
        timer.setSingleShot(true);
        // The timer can fire only when events are handled, and the trigger below does not return
        // until the run is over. So a callback that finds the guard busy was called from inside
        // the run.
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            duringRun = ScriptRunGuard::Busy();
            road.issue();
            // Read straight after the command, because the run goes on and sets its own status
            // text over the refusal.
            statusAfter = bench->status();
        });
        timer.start();
        bench->action("ExecScriptMI")->trigger();
        ++runs;
        ASSERT_TRUE(duringRun) << "the command came after the run";
        EXPECT_EQ(statusAfter, road.refusal);
        EXPECT_EQ(bench->status(), "Script completed successfully");
        // The pane still holds the run from its first statement.
        EXPECT_TRUE(main->SQLExecStatus->Text().contains("INSERT INTO numbers VALUES (0)"));
        // Exactly 2000 rows: fewer would mean that the command broke the run off, more that a
        // second run got in.
        EXPECT_EQ(bench->database.scalar("SELECT count(*) FROM numbers").toInt(), statements);
        EXPECT_EQ(bench->tabCaptions(), tabs);
        EXPECT_EQ(bench->main->EditTabs->ActiveFileName(), bench->path("long.sql"));
        // Neither of the two ways to leave the program may get through, not even once the run has
        // ended.
        EXPECT_EQ(bench->terminated, 0);
        EXPECT_TRUE(main->isVisible());
    }
    EXPECT_EQ(runs, int(std::size(roads)));
}

// A session as a user has it, by the menus and keys alone: open, connect, run a statement and
// the script, edit and save, print, reopen, and exit with the question about the changes.
TEST_P(ConnectedWorkbenchTest, ARoundTripByMenusAndKeys)
{
    // Shortcuts reach only the active window, so the test waits for it before sending any.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The first statement's semicolon stands on the next line, so the first line can be selected
    // and run by itself.
    const QString name = bench->file(
        "round.sql", "select name, n from people\r\n;\r\nupdate people set n = n + 1;\r\n");
    bench->dialogs->fileNames = {name};
    bench->action("OpenMI")->trigger();
    ASSERT_EQ(main->EditTabs->ActiveFileName(), name);
    EXPECT_EQ(bench->tabCaptions().last(), "round.sql");

    // The database is picked with the keyboard in the combo box, then logged in to.
    const int index = main->DatabaseCombo->findText("TESTDB: " + bench->database.driverType());
    // The index has to be 0 because nothing is selected yet: one press of the Down key then moves
    // to the first entry.
    ASSERT_EQ(index, 0) << main->DatabaseCombo->count();
    {
        // The driver is in place before the key press, which opens the modal login, and the block
        // ends its life with that dialog.
        LoginDialogDriver driver(
            LoginDialogDriver::login(bench->database.user(), bench->database.password()));
        main->DatabaseCombo->setFocus();
        QTest::keyClick(main->DatabaseCombo, Qt::Key_Down);
        EXPECT_TRUE(driver.dialogShown());
    }
    ASSERT_TRUE(DatabaseInterface->IsConnected()) << bench->status().toStdString();
    EXPECT_EQ(main->DatabaseCombo->currentIndex(), index);
    QzTabbedEditorEdit *edit = bench->edit();
    ASSERT_EQ(main->focusWidget(), edit);
    // Selects from the start to the end of the first line, as Shift+End would.
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    QTest::keySequence(edit, QKeySequence("Ctrl+E"));
    EXPECT_EQ(bench->status(), "Statement executed successfully");
    ASSERT_EQ(main->DataViewSource->rowCount(), 1);
    EXPECT_EQ(main->DataViewSource->index(0, 0).data().toString(), "O'Brien");
    EXPECT_TRUE(main->DataViewGrid->isVisible());

    bench->action("ExecScriptMI")->trigger();
    EXPECT_EQ(bench->status(), "Script completed successfully");
    EXPECT_TRUE(main->SQLExecStatus->isVisible());
    EXPECT_TRUE(main->SQLExecStatus->Text().contains("update people set n = n + 1"));
    // The table started with 7, so 8 means that the update ran exactly once; the selection run
    // before did not touch it.
    EXPECT_EQ(bench->database.scalar("SELECT n FROM people").toInt(), 8);

    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    // Typed without a blank, so completion has no chance to change it. The characters mark the end
    // of the text and are looked for in the saved file and in the print.
    QTest::keyClicks(edit, "--1");
    QTest::keySequence(edit, QKeySequence("Ctrl+S"));
    EXPECT_TRUE(readAll(name).endsWith("--1")) << readAll(name).toStdString();

    {
        // The print dialog is modal too: the driver has to wait for it before the action is
        // triggered, and presses its button from within.
        ModalDialogDriver<TPrintForm> driver(
            [](TPrintForm &form) { QTest::mouseClick(form.PrintButton, Qt::LeftButton); });
        bench->action("PrintMI")->trigger();
        EXPECT_TRUE(driver.dialogShown());
    }
    const QString printed = PdfText(bench->path("printed.pdf"));
    // Printed with the keywords' case of the print settings.
    EXPECT_TRUE(printed.contains("people set n = n + 1;\n--1")) << printed.toStdString();

    // The script was saved, so closing it asks nothing; the count of dialogs further down relies
    // on that.
    bench->action("CloseMI")->trigger();
    EXPECT_FALSE(bench->tabCaptions().contains("round.sql"));
    bench->menus->UpdateMenuItems();
    ASSERT_TRUE(bench->menus->ReopenMenu->menuAction()->isEnabled());
    QAction *entry = nullptr;
    // Compared by the file name that belongs to the entry, not by the text the menu shows.
    for (QAction *action : bench->menus->ReopenMenu->actions()) {
        if (FileHistoryManager::FileNameOf(action) == name)
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_EQ(main->EditTabs->ActiveFileName(), name);

    bench->edit()->setFocus();
    bench->edit()->moveCursor(QTextCursor::End);
    // One more character makes the reopened script a modified one, which is what the exit has to
    // ask about.
    QTest::keyClicks(bench->edit(), "2");
    bench->dialogs->answers = {Button::Yes};
    // Dialogs of the steps before are counted too, so the check is for one more and not for one in
    // all.
    const std::size_t shownBefore = bench->dialogs->shown.size();
    bench->action("ExitMI")->trigger();
    ASSERT_EQ(bench->dialogs->shown.size(), shownBefore + 1);
    EXPECT_TRUE(bench->dialogs->shown.back().text.contains("round.sql"))
        << bench->dialogs->shown.back().text.toStdString();
    EXPECT_EQ(bench->terminated, 1);
    // Yes saves under the known name before the program ends: "--1" from the first save plus the
    // "2" typed after reopening.
    EXPECT_TRUE(readAll(name).endsWith("--12")) << readAll(name).toStdString();
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(ConnectedWorkbenchTest);

// ---- Scripts --------------------------------------------------------------------------------

TEST(ScriptCommandsTest, ClosingTheLastScriptStartsTheNumberingAgain)
{
    Workbench bench;
    bench.start();
    // The tab closed is the only one, so a new empty script takes its place and gets number 1
    // again.
    bench.action("CloseMI")->trigger();
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));

    bench.main->EditTabs->OpenFile(bench.file("a.sql", "a\n"));
    bench.main->EditTabs->OpenFile(bench.file("b.sql", "b\n"));
    bench.action("CloseAllMI")->trigger();
    // Close All does not begin at 1 again. The 4 fits one number for each tab opened since: the
    // untitled one, a.sql and b.sql.
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled4]"}));
}

// The names a file dialog's list shows now.
QStringList listedFiles(QFileDialog &dialog)
{
    QStringList names;
    if (const auto *view = dialog.findChild<QListView *>("listView")) {
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names << view->model()->index(row, 0, root).data().toString();
    }
    return names;
}

// Types the name into a file dialog's name field and confirms it with Enter.
void chooseFile(QFileDialog &dialog, const QString &name)
{
    auto *field = dialog.findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    ModalDialogDriver<QFileDialog>::typeInto(field, name);
    QTest::keyClick(field, Qt::Key_Return);
}

// Qt's own file dialogs, driven as a user does, rather than the tests' scripted ones.
TEST(ScriptCommandsTest, TheRealSaveDialogAddsTheSuffixThatTheOpenDialogLists)
{
    Workbench bench;
    bench.start();
    std::unique_ptr<UserDialogs> scripted = setUserDialogs(std::make_unique<QtUserDialogs>());
    QTest::keyClicks(bench.edit(), "select 1;");
    {
        ModalDialogDriver<QFileDialog> driver([](QFileDialog &dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Save Script");
            chooseFile(dialog, "first");
        });
        bench.action("SaveFileMI")->trigger();
        EXPECT_TRUE(driver.dialogShown());
    }
    EXPECT_TRUE(QFileInfo::exists(bench.path("first.SQL")));
    EXPECT_FALSE(QFileInfo::exists(bench.path("first")));
    EXPECT_EQ(bench.tabCaptions(), QStringList({"first.SQL"}));

    bench.action("CloseMI")->trigger();
    {
        ModalDialogDriver<QFileDialog> driver([](QFileDialog &dialog) {
            if (!QTest::qWaitFor([&] { return listedFiles(dialog).contains("first.SQL"); })) {
                ADD_FAILURE() << "listed: " << listedFiles(dialog).join(", ").toStdString();
                dialog.reject();
                return;
            }
            chooseFile(dialog, "first.SQL");
        });
        bench.action("OpenMI")->trigger();
        EXPECT_TRUE(driver.dialogShown());
    }
    EXPECT_EQ(bench.main->EditTabs->ActiveFileName(), bench.path("first.SQL"));
    setUserDialogs(std::move(scripted));
}

// A machine without a printer: each print asks for the PDF file it goes to, and the print
// form keeps what the user typed whatever became of the attempt.
TEST(ScriptCommandsTest, WithoutAPrinterFilePrintWritesAPdfTheUserNames)
{
    Workbench bench;
    bench.start();
    QPrinter &printer = ProgramPrinter();
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::PdfFormat);
    ASSERT_FALSE(HasPrintDestination(printer));
    bench.edit()->setPlainText("select 1;");

    const struct
    {
        const char *name;
        QString pdfName;
        QString status;
    } attempts[] = {
        {"the file dialog cancelled", QString(), ""},
        {"a folder that is not there", bench.path("no/such/folder/x"),
         "Could not start printing on " + bench.path("no/such/folder/x.pdf")},
        {"a file named without its suffix", bench.path("script"), ""},
    };
    QString typed;
    for (const auto &attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        bench.dialogs->fileNames = {attempt.pdfName};
        const std::size_t shownBefore = bench.dialogs->shown.size();
        ModalDialogDriver<TPrintForm> driver([&](TPrintForm &form) {
            EXPECT_EQ(form.HeaderEdit->text(), typed);
            typed = QString::fromLatin1(attempt.name);
            ModalDialogDriver<TPrintForm>::typeInto(form.HeaderEdit, typed);
            QTest::mouseClick(form.PrintButton, Qt::LeftButton);
        });
        bench.action("PrintMI")->trigger();
        EXPECT_TRUE(driver.dialogShown());
        ASSERT_EQ(bench.dialogs->shown.size(), shownBefore + 1);
        EXPECT_EQ(bench.dialogs->shown.back().caption, "Print to File (PDF)");
        EXPECT_EQ(bench.dialogs->shown.back().defaultSuffix, "pdf");
        if (!attempt.status.isEmpty()) {
            EXPECT_EQ(bench.status(), attempt.status);
        }
        // The next print asks again rather than writing over this one's file.
        EXPECT_FALSE(HasPrintDestination(printer));
    }
    const QString printed = PdfText(bench.path("script.pdf"));
    EXPECT_TRUE(printed.contains("a file named without its suffix")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("SELECT 1;")) << printed.toStdString();

    // The toolbar's button prints without the form, and asks the same.
    bench.dialogs->fileNames = {bench.path("button.pdf")};
    QTest::mouseClick(bench.main->PrintButton, Qt::LeftButton);
    EXPECT_TRUE(PdfText(bench.path("button.pdf")).contains("SELECT 1;"));
}

TEST(ScriptCommandsTest, CancelKeepsAModifiedScriptOpenAndUnchanged)
{
    Workbench bench;
    bench.start();
    QTest::keyClicks(bench.edit(), "select 1");
    bench.dialogs->answers = {Button::Cancel};
    bench.action("CloseMI")->trigger();
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));
    // The capitals come from completion at the blank while typing, not from the command: the text
    // is as it was before Cancel.
    EXPECT_EQ(bench.edit()->toPlainText(), "SELECT 1");
}

// Through the window's own key handling and its Completion command (Ctrl+Q): quoted text and
// comments stay as typed, also on a line that a comment opened above goes on over.
TEST(ScriptCommandsTest, CompletionLeavesQuotedTextAndCommentsAsTyped)
{
    Workbench bench;
    bench.start();
    QzEdit *edit = bench.edit();
    QTest::keyClicks(edit, "select 'select from' from t /* where");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "sel");
    EXPECT_EQ(GetKeywordText(), "");
    bench.action("Completion1")->trigger();
    QTest::keyClicks(edit, " */ where x = 'upd");
    bench.action("Completion1")->trigger();
    QTest::keyClicks(edit, "' sel");
    EXPECT_EQ(GetKeywordText(), "SELECT");
    bench.action("Completion1")->trigger();
    EXPECT_EQ(edit->Control().text(),
              "SELECT 'select from' FROM t /* where\r\nsel */ WHERE x = 'upd' SELECT");
}

TEST(ScriptCommandsTest, OpenAndReopenRefuseANamedPipeOnTheStatusBar)
{
    Workbench bench;
    bench.start();
    const QString name = bench.file("once.sql", "select 1;\n");
    bench.main->EditTabs->OpenFile(name);
    bench.action("CloseMI")->trigger();
    // What was a script when it went into the history is a named pipe now.
    ASSERT_TRUE(QFile::remove(name));
    const NamedPipe pipe(name);
    const QString message = "Cannot open file " + name + ": it is not a regular file";
    const QStringList before = bench.tabCaptions();

    bench.dialogs->fileNames = {name};
    bench.action("OpenMI")->trigger();
    EXPECT_EQ(bench.status(), message) << "File > Open";
    EXPECT_EQ(bench.tabCaptions(), before);

    bench.main->StatusBar->ShowInfo(QStringLiteral("ready"), {});
    bench.menus->UpdateMenuItems();
    QAction *entry = nullptr;
    for (QAction *action : bench.menus->ReopenMenu->actions()) {
        if (FileHistoryManager::FileNameOf(action) == name)
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(bench.status(), message) << "File > Reopen";
    EXPECT_EQ(bench.tabCaptions(), before);
}

TEST(ScriptCommandsTest, CommandsOnTheActiveScriptDoNothingWithoutOne)
{
    Workbench bench;
    // A missing file on the command line ends the start-up without a tab, which gives the state
    // this test needs.
    bench.start({bench.path("missing.sql")});
    ASSERT_EQ(bench.main->EditTabs->ActiveEdit(), nullptr);
    for (const char *name : {"SaveFileMI", "SaveAsMI", "PrintMI", "ExecScriptMI", "ExecTextMI",
                             "CommentOutMI", "ParenthesiseMI"}) {
        SCOPED_TRACE(name);
        bench.action(name)->trigger();
    }
    for (QToolButton *button : {bench.main->SaveFileButton, bench.main->PrintButton,
                                bench.main->CommentOutButton, bench.main->ParensButton,
                                bench.main->ExecSQLTextButton, bench.main->ExecSQlScriptButton}) {
        SCOPED_TRACE(button->objectName().toStdString());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Called directly as well, since these two work on the active script and have to cope with
    // having none.
    bench.main->InsertIntoScript("x", true);
    bench.main->CompleteKeyword();
    // Any dialog counts as a failure, and its caption and text are printed to show which command
    // asked.
    for (const ScriptedUserDialogs::Shown &shown : bench.dialogs->shown)
        ADD_FAILURE() << "shown: " << shown.caption.toStdString() << ": "
                      << shown.text.toStdString();
    EXPECT_EQ(bench.main->EditTabs->OpenFiles(), 0);
}

struct WrapCase
{
    const char *name;
    const char *button;
    QString text;
    // A line break counts as two characters, CR and LF, so "a\r\nb" has a length of 4.
    int selStart;
    int selLength;
    QString expected;
    // Behind the closing mark when a selection was wrapped, between the two marks when there was
    // none.
    int caret;

    friend void PrintTo(const WrapCase &c, std::ostream *os) { *os << c.name; }
};

class WrapTest : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(WrapTest, TheSelectionIsWrappedOrTheCaretStandsInside)
{
    const WrapCase &c = GetParam();
    Workbench bench;
    bench.start();
    bench.edit()->Control().setText(c.text);
    bench.edit()->Control().setSelection(c.selStart, c.selLength);
    QTest::mouseClick(bench.main->findChild<QToolButton *>(c.button), Qt::LeftButton);
    EXPECT_EQ(bench.edit()->Control().text(), c.expected);
    EXPECT_EQ(bench.edit()->Control().selStart(), c.caret);
    EXPECT_EQ(bench.edit()->Control().selLength(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(
        WrapCase {"CommentOutASelection", "CommentOutButton", "a bc d", 2, 2, "a /* bc */ d", 10},
        WrapCase {"CommentOutAtTheCaret", "CommentOutButton", "ab", 1, 0, "a/*  */b", 4},
        WrapCase {"ParenthesiseASelection", "ParensButton", "x+y", 0, 3, "( x+y )", 7},
        WrapCase {"ParenthesiseAtTheCaret", "ParensButton", "", 0, 0, "(  )", 2},
        WrapCase {"ASelectionOverLines", "ParensButton", "a\r\nb", 0, 4, "( a\r\nb )", 8}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeyHandlingTest, AltWithALetterNoMenuUsesTypesNothing)
{
    Workbench bench;
    bench.start();
    bench.main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bench.main));
    bench.edit()->setFocus();
    QTest::keyClicks(bench.edit(), "a");
    for (const char *keys : {"Alt+N", "Alt+J", "Alt+Shift+N", "Alt+1"})
        pressKeys(bench.main, QKeySequence(keys));
    EXPECT_EQ(bench.edit()->Control().text(), "a");
    EXPECT_EQ(bench.main->focusWidget(), bench.edit());
    // The letters of the menus still open them, and typing goes on as before.
    pressKeys(bench.main, QKeySequence("Alt+F"));
    auto *opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->title(), "&File");
    opened->close();
    bench.edit()->setFocus();
    QTest::keyClicks(bench.edit(), "b");
    EXPECT_EQ(bench.edit()->Control().text(), "ab");
}

TEST(KeyHandlingTest, EnterKeepsTheTabsOfTheLineWithAutoIndent)
{
    Workbench bench;
    bench.start();
    bench.edit()->Control().setText("\t\tselect\tx");
    // Position 10 is the end of the line: two tabs, six letters, a tab and the x.
    bench.edit()->Control().setSelection(10, 0);
    QTest::keyClick(bench.edit(), Qt::Key_Return);
    // Three tabs and not two: the tab between "select" and "x" counts as well as the two in front.
    EXPECT_EQ(bench.edit()->Control().text(), "\t\tselect\tx\r\n\t\t\t");

    bench.main->FAutoIndent = false;
    QTest::keyClick(bench.edit(), Qt::Key_Return);
    // Without the setting the new line starts empty, although the line before it consists of tabs.
    EXPECT_EQ(bench.edit()->Control().text(), "\t\tselect\tx\r\n\t\t\t\r\n");
}

TEST(KeyHandlingTest, TypingOffersAKeywordAndCtrlQTakesIt)
{
    Workbench bench;
    bench.start();
    QTest::keyClicks(bench.edit(), "sel");
    EXPECT_EQ(GetKeywordText(), "SELECT");
    bench.main->CompleteKeyword();
    // The candidate replaces the typed letters and adds no blank.
    EXPECT_EQ(bench.edit()->Control().text(), "SELECT");
    QTest::keyClicks(bench.edit(), " wh");
    EXPECT_EQ(GetKeywordText(), "WHERE");
    QTest::keyClick(bench.edit(), Qt::Key_Left);
    // Moving the caret withdraws the offer, so a candidate for the old place cannot be taken at
    // the new one.
    EXPECT_EQ(GetKeywordText(), "");
}

TEST(KeyHandlingTest, ABlankTabOrEnterTakesTheCandidateWhileCompletionIsOn)
{
    Workbench bench;
    bench.start();
    ASSERT_TRUE(bench.main->FMacroManager->FCompletionOn);
    bench.edit()->Control().setText("");
    // The blank takes the candidate for "sel" even behind "t.", and the Tab does the same for
    // "fro". Both keys still insert their own character afterwards.
    QTest::keyClicks(bench.edit(), "t.sel fro");
    QTest::keyClick(bench.edit(), Qt::Key_Tab);
    EXPECT_EQ(bench.edit()->Control().text(), "t.SELECT FROM\t");

    bench.main->FMacroManager->FCompletionOn = false;
    // The same kind of input with completion off stays as typed, so the blank is just a blank.
    QTest::keyClicks(bench.edit(), "whe ");
    EXPECT_EQ(bench.edit()->Control().text(), "t.SELECT FROM\twhe ");
}

} // namespace

namespace {

// ---- Find and replace -------------------------------------------------------------------------

struct ReplaceCase
{
    const char *name;
    QString text;
    int selStart;
    int selLength;
    QString find;
    QString replace;
    bool matchCase;
    // True replaces every match from the caret on; false replaces the selection, provided that it
    // is the text to find.
    bool all;
    QString expected;
    QString status;

    friend void PrintTo(const ReplaceCase &c, std::ostream *os) { *os << c.name; }
};

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase>
{
};

// Text put in is not searched again: "a a" with "a" replaced by "aa" ends as "aa aa" after 2
// replacements. From caret 1 only the second "a" is reached. A single replacement writes no
// status, so the start text remains; a selection that does not match is left alone, and the find
// text is reported as not found.
TEST_P(ReplaceTest, ReplacesWhatItShouldAndSaysSo)
{
    const ReplaceCase &c = GetParam();
    Workbench bench;
    bench.start();
    bench.edit()->Control().setText(c.text);
    bench.edit()->Control().setSelection(c.selStart, c.selLength);
    bench.main->ReplaceDialogReplace(c.find, c.replace, c.matchCase, c.all);
    EXPECT_EQ(bench.edit()->Control().text(), c.expected);
    EXPECT_EQ(bench.status(), c.status);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTest,
    ::testing::Values(
        //           name, text, selection start and length, find, replace, match case, all, text after, status
        ReplaceCase {"AllFromTheStart", "a a", 0, 0, "a", "aa", true, true, "aa aa", "2 replacements"},
        ReplaceCase {"AllAfterTheCaret", "a a", 1, 0, "a", "aa", true, true, "a aa", "1 replacements"},
        ReplaceCase {"AllWithoutAMatch", "abc", 0, 0, "x", "y", true, true, "abc", "'x' not found"},
        ReplaceCase {"AllIgnoringCase", "A b a", 0, 0, "a", "c", false, true, "c b c", "2 replacements"},
        ReplaceCase {"TheSelectionWhenItIsTheFindText", "abc", 1, 1, "b", "XY", true, false, "aXYc",
                     "Quillbrook Version 1.2"},
        ReplaceCase {"TheSelectionInAnotherCase", "aBc", 1, 1, "b", "x", false, false, "axc",
                     "Quillbrook Version 1.2"},
        ReplaceCase {"NotASelectionInAnotherCaseWhenCaseMatters", "aBc", 1, 1, "b", "x", true, false,
                     "aBc", "'b' not found"},
        ReplaceCase {"NotASelectionThatDiffers", "abc", 0, 2, "b", "x", true, false, "abc",
                     "'b' not found"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(FindTest, FindSelectsTheNextMatchOrSaysItIsNotThere)
{
    Workbench bench;
    bench.start();
    EditControl &edit = bench.edit()->Control();
    // The letter "a" stands at 7 and at 22 and nowhere else, so each search has one possible
    // result.
    edit.setText("select a from b where a = 1");
    edit.setSelection(0, 0);
    // Case is ignored here, so the capital finds the small letter at 7. The next search starts
    // behind that match and reaches 22.
    bench.main->SearchDialogFind("A", false);
    EXPECT_EQ(edit.selStart(), 7);
    EXPECT_EQ(edit.selLength(), 1);
    bench.main->SearchDialogFind("a", true);
    EXPECT_EQ(edit.selStart(), 22);
    bench.main->SearchDialogFind("a", true);
    EXPECT_EQ(bench.status(), "'a' not found");
    // The search does not start over from the top, although there is a match at 7. The selection
    // is given up, and the caret stays behind the last match: 22 + 1.
    EXPECT_EQ(edit.selStart(), 23);
    EXPECT_EQ(edit.selLength(), 0);
    EXPECT_EQ(bench.main->focusWidget(), bench.edit());
}

} // namespace
