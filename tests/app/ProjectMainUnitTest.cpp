/*
 * Checks how command lines and requests from later starts turn into open, run or printed scripts,
 * and how the main window shuts down. MakeHandOffRequest() is tested alone, as a plain function
 * from arguments and folder to a message, a name and an error. The other tests start a Workbench
 * and compare its tabs, status text, panes and database afterwards. Dialogs are answered from
 * scripted lists, which have to be filled before the command that asks. Files named on a command
 * line are likewise written before the start.
 */
#include "ProjectMainUnit.h"

#include "WorkbenchFixture.h"

#include "AppWindows.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzSplitPanelUnit.h"
#include "UserDialogs.h"

#include <QDir>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// ---- What a later start hands over ------------------------------------------------------

struct HandOffCase
{
    const char *name;
    QStringList arguments;
    // Zero means that nothing is handed over. The error then tells a plain command line, where it
    // stays empty, from a switch without a usable file.
    int message;
    QString fileName; // relative to the later start's folder, or absolute
    QString error;

    friend void PrintTo(const HandOffCase &c, std::ostream *os) { *os << c.name; }
};

class HandOffRequestTest : public ::testing::TestWithParam<HandOffCase>
{
};

// Calls the function directly, with no window and no files on disk: the names are worked on as
// text, so none of them has to exist.
TEST_P(HandOffRequestTest, TheFirstArgumentDecides)
{
    const HandOffCase &c = GetParam();
    const QString here = QStringLiteral("/home/someone/scripts");
    const HandOffRequest request = MakeHandOffRequest(c.arguments, here);
    EXPECT_EQ(request.Message, c.message);
    EXPECT_EQ(request.Error, c.error);
    // An empty name stays empty and is not resolved to the folder itself. Otherwise "../b.sql" is
    // expected as "/home/someone/b.sql", while "/tmp/x.sql" is kept.
    const QString expected = c.fileName.isEmpty()
        ? QString()
        : QDir::cleanPath(QDir(here).absoluteFilePath(c.fileName));
    EXPECT_EQ(request.FileName, expected);
}

// The name alone has 524 characters, and the folder in front makes it 546. The case built on it
// expects an error and no message, not a shortened name.
const QString LongName = QString(520, u'n') + QStringLiteral(".sql");

// The switch is compared without its surrounding blanks and in either case, but the error text
// names it in capitals: "-e" alone reports "-E command line parameter with no file specified". A
// switch behind a plain name does not count, so "a.sql -X b.sql" hands nothing over and is no
// error.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOffRequestTest,
    ::testing::Values(
        HandOffCase {"NoArgumentsShowTheRunningWindow", {}, WM_QBK_ACTIVATE, {}, {}},
        HandOffCase {"ExecuteSwitch", {"-X", "a.sql"}, WM_QBK_EXECUTEFILE, "a.sql", {}},
        HandOffCase {"PrintSwitchInSmallLetters", {"-p", "a.sql"}, WM_QBK_PRINTFILE, "a.sql", {}},
        HandOffCase {
            "EditSwitchWithBlanksAround", {" -e ", "../b.sql"}, WM_QBK_EDITFILE, "../b.sql", {}},
        HandOffCase {
            "AnAbsoluteNameStaysAsItIs", {"-E", "/tmp/x.sql"}, WM_QBK_EDITFILE, "/tmp/x.sql", {}},
        HandOffCase {"OnlyTheFirstSwitchCounts", {"-E", "a", "-X", "b"}, WM_QBK_EDITFILE, "a", {}},
        HandOffCase {"PlainNamesHandNothingOver", {"a.sql", "b.sql"}, 0, {}, {}},
        HandOffCase {"ASwitchLaterOnHandsNothingOver", {"a.sql", "-X", "b.sql"}, 0, {}, {}},
        HandOffCase {"ExecuteWithoutAFile",
                     {"-X"},
                     0,
                     {},
                     "-X command line parameter with no file specified"},
        HandOffCase {
            "PrintWithoutAFile", {"-P"}, 0, {}, "-P command line parameter with no file specified"},
        HandOffCase {
            "EditWithoutAFile", {"-e"}, 0, {}, "-E command line parameter with no file specified"},
        HandOffCase {"ANameTooLongForTheBlock", {"-E", LongName}, 0, {}, "string too long"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The running instance's own command line ----------------------------------------------

struct CommandLineCase
{
    const char *name;
    QStringList arguments; // "@" stands for the test's folder
    QStringList tabs;
    // Empty when no tab is left open, as after a missing file.
    QString activeTab;
    QString status; // what the status bar ends with
    // False where an error in the command line ends the start-up early; the test reads this from
    // the splitter's position.
    bool startupCompleted; // the steps after the command line ran
    bool scriptRan; // b.sql ran: its table exists
    bool printed = false; // a.sql went to the printer

    friend void PrintTo(const CommandLineCase &c, std::ostream *os) { *os << c.name; }
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

// Starts a whole workbench with the case's arguments and then compares what the user would see.
// Each case has its own folder, so "@" is replaced in the arguments and in the expected status
// alike.
TEST_P(CommandLineTest, OpensRunsAndStopsAsTheArgumentsSay)
{
    const CommandLineCase &c = GetParam();
    Workbench bench;
    bench.file("a.sql", "SELECT 1;\n");
    // The script connects by itself, so running it from the command line needs no login dialog.
    bench.file("b.sql", "CONNECT TESTDB USER u PASSWORD p;\nCREATE TABLE fromb (x INTEGER);\n");
    bench.file("c.sql", "SELECT 3;\n");
    QStringList arguments;
    for (const QString &argument : c.arguments)
        arguments << QString(argument).replace(u'@', bench.folder.path());
    bench.start(arguments);

    EXPECT_EQ(bench.tabCaptions(), c.tabs);
    EXPECT_EQ(bench.main->EditTabs->count()
                  ? bench.main->EditTabs->tabText(bench.main->EditTabs->currentIndex())
                  : QString(),
              c.activeTab);
    const QString status = QString(c.status).replace(u'@', bench.folder.path());
    EXPECT_TRUE(bench.status().endsWith(status)) << bench.status().toStdString();
    // The splitter is moved to 300 by the steps that follow the command line. A start-up that
    // ended early leaves it at 171.
    EXPECT_EQ(bench.main->ClickerPanel->SplitterPosition(), c.startupCompleted ? 300 : 171);
    // A script's run shows the status pane; without a run the data grid is the visible one.
    if (c.scriptRan) {
        EXPECT_TRUE(bench.main->SQLExecStatus->isVisible());
        EXPECT_TRUE(bench.main->SQLExecStatus->Text().contains("CREATE TABLE fromb"));
        EXPECT_EQ(bench.database.scalar("SELECT count(*) FROM fromb").toInt(), 0);
    } else {
        EXPECT_TRUE(bench.main->DataViewGrid->isVisible());
    }
    // The size of a missing file is 0, so a case that does not print passes whether the file is
    // absent or empty.
    EXPECT_EQ(QFileInfo(bench.path("printed.pdf")).size() > 0, c.printed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        //               name, arguments, tabs, active tab, status, start-up completed, b.sql ran, printed
        CommandLineCase {"NoArguments", {}, {"[Untitled1]"}, "[Untitled1]",
                         "Quillbrook Version 1.2", true, false},
        CommandLineCase {"PlainNamesAreOpenedInOrder", {"@/a.sql", "@/c.sql"}, {"a.sql", "c.sql"},
                         "c.sql", "Loaded @/c.sql", true, false},
        CommandLineCase {"ExecuteOpensRunsAndStops", {"@/a.sql", "-X", "@/b.sql", "@/c.sql"},
                         {"a.sql", "b.sql"}, "b.sql", "Script completed successfully", true, true},
        CommandLineCase {"EditOpensTheNextOnly", {"-E", "@/a.sql", "-X", "@/b.sql"}, {"a.sql"},
                         "a.sql", "Loaded @/a.sql", true, false},
        CommandLineCase {"SwitchesAreTrimmedAndAnyCase", {" -e ", "@/c.sql", "@/a.sql"}, {"c.sql"},
                         "c.sql", "Loaded @/c.sql", true, false},
        CommandLineCase {"PrintOpensAndPrintsTheNext", {"-p", "@/a.sql", "@/c.sql"}, {"a.sql"},
                         "a.sql", "Printing...", true, false, true},
        CommandLineCase {"ALastSwitchWithoutAFileEndsTheStartUp", {"@/a.sql", "-P"}, {"a.sql"},
                         "a.sql", "-P command line parameter with no file specified", false, false},
        CommandLineCase {"AMissingFileEndsTheStartUpWithNoTab", {"@/missing.sql", "@/a.sql"}, {},
                         "", "Cannot open file @/missing.sql", false, false},
        CommandLineCase {"AFileNamedTwiceIsOpenedOnce", {"@/a.sql", "@/a.sql"}, {"a.sql"},
                         "a.sql", "Loaded @/a.sql", true, false}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// ---- Hand-off requests in the running instance -------------------------------------------

TEST(HandOffReceiverTest, AnEditRequestOpensTheFileOnceAndShowsTheWindow)
{
    Workbench bench;
    bench.start();
    const QString name = bench.file("x.sql", "SELECT 1;\n");
    // Minimized first, so that the request has a state to undo and the check below means
    // something.
    bench.main->showMinimized();
    bench.main->HandOffReceived(WM_QBK_EDITFILE, name);
    EXPECT_FALSE(bench.main->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]", "x.sql"}));
    // The other tab is brought to the front, so the second request has to find the open file and
    // switch to it. The captions show that no second tab was made.
    bench.main->EditTabs->SetActivePage(0);
    bench.main->HandOffReceived(WM_QBK_EDITFILE, name);
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]", "x.sql"}));
    EXPECT_EQ(bench.main->EditTabs->ActiveFileName(), name);
}

TEST(HandOffReceiverTest, AnActivateRequestMakesTheWindowNormalSized)
{
    Workbench bench;
    bench.start();
    // A maximized window has to lose that state too: activating means the normal size, not just a
    // visible window.
    bench.main->showMaximized();
    bench.main->HandOffReceived(WM_QBK_ACTIVATE, QString());
    EXPECT_EQ(bench.main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized),
              Qt::WindowNoState);
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));
}

TEST(HandOffReceiverTest, AnExecuteRequestRunsTheFile)
{
    Workbench bench;
    bench.start();
    const QString name = bench.file(
        "run.sql", "CONNECT TESTDB USER u PASSWORD p;\nCREATE TABLE handed (x INT);\n");
    // The run is over when the call returns, so status and table can be read at once.
    bench.main->HandOffReceived(WM_QBK_EXECUTEFILE, name);
    EXPECT_EQ(bench.status(), "Script completed successfully");
    EXPECT_EQ(bench.database.scalar("SELECT count(*) FROM handed").toInt(), 0);
}

TEST(HandOffReceiverTest, AFileThatCannotBeLoadedIsReportedAndChangesNothingElse)
{
    Workbench bench;
    bench.start();
    // The name is valid but has no file, so the refusal comes from loading it. The untitled tab
    // has to survive.
    bench.main->HandOffReceived(WM_QBK_EDITFILE, bench.path("nosuch.sql"));
    EXPECT_EQ(bench.status(), "Cannot open file " + bench.path("nosuch.sql"));
    EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));
}

TEST(HandOffReceiverTest, RequestsOfOtherKindsAndBadNamesAreIgnored)
{
    Workbench bench;
    bench.start();
    const QString name = bench.file("x.sql", "SELECT 1;\n");
    // The first two rows name a file that exists, so they can be refused for their message alone.
    // The next two carry a good message with a bad name: 5000 characters, or a NUL in the middle.
    // The last asks for a run without naming a file.
    const struct
    {
        const char *what;
        int message;
        QString fileName;
    } refused[] = {
        {"the start-up message", WM_QBK_STARTUP, name},
        {"an unknown message", 4242, name},
        {"a name too long for the channel", WM_QBK_EDITFILE, QString(5000, u'x')},
        {"a name with a NUL", WM_QBK_EDITFILE, name + QChar(u'\0') + "y"},
        {"no name", WM_QBK_EXECUTEFILE, QString()},
    };
    // All requests go to the same window, so a tab or status text left behind by one would also
    // show up in the rounds after it.
    for (const auto &request : refused) {
        SCOPED_TRACE(request.what);
        bench.main->HandOffReceived(request.message, request.fileName);
        EXPECT_EQ(bench.tabCaptions(), QStringList({"[Untitled1]"}));
        EXPECT_EQ(bench.status(), "Quillbrook Version 1.2");
    }
}

// ---- The two roads of shut-down ------------------------------------------------------------

using Button = UserDialogs::Button;

struct CloseCase
{
    const char *name;
    // True for File > Exit, false for closing the window itself.
    bool byExitCommand;
    Button answer;
    // False covers two situations: the save dialog is cancelled, or the answer never leads to it.
    bool saveDialogConfirmed;
    bool programEnds;
    QStringList tabsLeft;

    friend void PrintTo(const CloseCase &c, std::ostream *os) { *os << c.name; }
};

class ShutDownTest : public ::testing::TestWithParam<CloseCase>
{
};

// Two scripts are open: kept.sql without changes and an untitled one with typed text. Just the
// second gives a reason to ask, and the answer decides whether the program may end.
TEST_P(ShutDownTest, ModifiedScriptsAreAskedAbout)
{
    const CloseCase &c = GetParam();
    Workbench bench;
    bench.start({bench.file("kept.sql", "SELECT 1;\n")});
    bench.main->NewScript();
    QTest::keyClicks(bench.edit(), "select 2");
    ScopedScriptedDialogs dialogs;
    dialogs->answers = {c.answer};
    // Only Yes leads to the save dialog, so only then is a file name scripted. An empty name plays
    // the cancelled dialog.
    if (c.answer == Button::Yes)
        dialogs->fileNames = {c.saveDialogConfirmed ? bench.path("new.sql") : QString()};

    if (c.byExitCommand)
        bench.action("ExitMI")->trigger();
    else
        bench.main->close();

    // The workbench counts the requests to end, so the test process itself lives on. One request
    // is expected, not one per closed tab.
    EXPECT_EQ(bench.terminated, c.programEnds ? 1 : 0);
    // File > Exit asks the program to end without hiding the window. Closing hides it, unless the
    // user's answer keeps the program running.
    EXPECT_EQ(bench.main->isVisible(), c.byExitCommand || !c.programEnds);
    // After a cancel kept.sql is gone and [Untitled2] remains: the unchanged script was closed
    // before the question came, and cancelling does not bring it back.
    EXPECT_EQ(bench.tabCaptions(), c.tabsLeft);
    ASSERT_FALSE(dialogs->shown.empty());
    EXPECT_EQ(dialogs->shown.front().text, "Save changes to [Untitled2]?");
    // The file must exist exactly where the save dialog was confirmed; neither No nor a cancelled
    // dialog may write it.
    EXPECT_EQ(QFileInfo::exists(bench.path("new.sql")), c.saveDialogConfirmed);
    // The window's road stores the Reopen list before it asks; File > Exit does not store it.
    EXPECT_EQ(AppSettings->Get("LastFile0")->GetValue(),
              c.byExitCommand ? QString() : bench.path("kept.sql"));
}

// The two Yes rows on the window's road differ in the save dialog alone. Cancelling that dialog
// counts like Cancel in the question: the tab stays and the program runs on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShutDownTest,
    ::testing::Values(
        CloseCase {"CloseCancelKeepsRunning", false, Button::Cancel, false, false, {"[Untitled2]"}},
        CloseCase {"CloseNoEndsWithoutSaving", false, Button::No, false, true, {}},
        CloseCase {"CloseYesSavesThenEnds", false, Button::Yes, true, true, {}},
        CloseCase {"CloseYesWithTheSaveDialogCancelledKeepsRunning",
                   false,
                   Button::Yes,
                   false,
                   false,
                   {"[Untitled2]"}},
        CloseCase {"ExitCancelKeepsRunning", true, Button::Cancel, false, false, {"[Untitled2]"}},
        CloseCase {"ExitNoEnds", true, Button::No, false, true, {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
