// The program as a user gets it: installed by the build's install rules, started, found by a
// later start, and ended by a signal, all under the offscreen platform.
#include "AppWindows.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class ProgramStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath("home/work"));
        // The folder's unique name makes the instance name unique too, so programs of tests
        // running side by side do not meet. The dots are dropped: a folder "x.y-Ab" gives
        // "start-xy-Ab".
        instance = "start-" + QFileInfo(folder.path()).fileName().remove(u'.');
        // The test's own lookups of the window use the program's instance name.
        qputenv("QBK_INSTANCE", instance.toUtf8());
        environment.insert("QBK_INSTANCE", instance);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QBK_ALIASES", folder.filePath("QBKALIAS.INI"));
        environment.insert("HOME", folder.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", folder.filePath("home/.config"));
        environment.insert("XDG_DATA_HOME", folder.filePath("home/.local/share"));
        // The installed program finds its own folder; a test's setting must not hide it.
        environment.remove("QBK_PROGRAM_DIR");
        prefix = folder.filePath("prefix");
    }

    // A test that stopped at a failed ASSERT can leave the program running, so it is killed and
    // waited for first. The instance name is unset last, because InstanceFolder() is asked before
    // that.
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        QDir(InstanceFolder()).removeRecursively();
        qunsetenv("QBK_INSTANCE");
    }

    // A failed ASSERT returns from this helper only; the calling test goes on and fails at its own
    // checks.
    void install()
    {
        QProcess cmake;
        cmake.start(QStringLiteral(QBK_CMAKE_COMMAND),
                    {"--install", QStringLiteral(QBK_BUILD_DIR), "--prefix", prefix});
        ASSERT_TRUE(cmake.waitForFinished(60000));
        ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();
    }

    // Starts the installed program in the working folder and waits until it listens for
    // later starts, or has ended.
    void startProgram(const QStringList &arguments)
    {
        const bool listening = startListening(arguments);
        ASSERT_TRUE(listening || program.state() == QProcess::NotRunning);
    }

    // The wait is checked with EXPECT because an ASSERT cannot stand in a function that returns a
    // value. Relative names in the arguments count from home/work.
    int startAgain(const QStringList &arguments)
    {
        QProcess later;
        later.setProcessEnvironment(environment);
        later.setWorkingDirectory(folder.filePath("home/work"));
        later.start(prefix + "/bin/quillbrook", arguments);
        EXPECT_TRUE(later.waitForFinished(20000));
        return later.exitCode();
    }

    // Starts the installed program in the working folder; true once it answers a later
    // start, false when it ended first or did not answer in time.
    bool startListening(const QStringList &arguments)
    {
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.filePath("home/work"));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(prefix + "/bin/quillbrook", arguments);
        if (!program.waitForStarted())
            return false;
        const bool listening = QTest::qWaitFor(
            [&] {
                return IsAppWindowListening("TQBKMainForm", "Quillbrook")
                    || program.state() == QProcess::NotRunning;
            },
            20000);
        return listening && program.state() == QProcess::Running;
    }

    // Ends the program as the system does at log-out; false when it does not end.
    bool endBySignal()
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        return program.waitForFinished(20000) && program.exitStatus() == QProcess::NormalExit
            && program.exitCode() == 0;
    }

    // The program's resident memory in MB.
    double residentMb() const
    {
        const QByteArray status
            = readAll(QStringLiteral("/proc/%1/status").arg(program.processId()));
        for (const QByteArray &line : status.split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
        }
        return 0;
    }

    QTemporaryDir folder;
    QString instance;
    QString prefix;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess program;
};

TEST_F(ProgramStartTest, InstallsTheProgramWithItsFilesAndAMenuEntry)
{
    install();
    const QFileInfo link(prefix + "/bin/quillbrook");
    ASSERT_TRUE(link.isSymLink());
    // The link is resolved to the real program file, and the data files are looked for beside that
    // file, not in bin.
    const QString programDir = QFileInfo(link.canonicalFilePath()).path();
    for (const char *file : {"quillbrook", "SQLKWORD.TXT", "MACROS/MACROS.INI", "QBK.html"})
        EXPECT_TRUE(QFileInfo(programDir + u'/' + QLatin1String(file)).isFile()) << file;
    EXPECT_TRUE(QFileInfo(programDir + "/quillbrook").isExecutable());
    const QByteArray entry = readBytes(prefix + "/share/applications/quillbrook.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nExec=quillbrook\n"));
    EXPECT_TRUE(entry.contains("\nIcon=quillbrook\n"));
    EXPECT_TRUE(QFileInfo(prefix + "/share/icons/hicolor/scalable/apps/quillbrook.svg").isFile());
}

TEST_F(ProgramStartTest, APipeOrADeviceNeitherHoldsNorFillsTheProgram)
{
    install();
    const NamedPipe pipe(folder.filePath("home/work/pipe.sql"));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(startListening({"-E", "pipe.sql"})) << "the program started on a named pipe";
    EXPECT_EQ(startAgain({"-E", "/dev/zero"}), 0) << "a device handed over";
    EXPECT_EQ(startAgain({"-X", "pipe.sql"}), 0) << "a named pipe handed over";
    EXPECT_EQ(startAgain({}), 0) << "and the window still serves";
    EXPECT_LT(timer.elapsed(), NamedPipe::UnblockAfter.count()) << "nothing waited on the pipe";
    EXPECT_LT(residentMb(), 500) << "/dev/zero was read";
    EXPECT_TRUE(endBySignal());

    ASSERT_TRUE(startListening({"-E", "/dev/zero"})) << "the program started on a device";
    EXPECT_EQ(startAgain({"-P", "pipe.sql"}), 0);
    EXPECT_LT(residentMb(), 500) << "/dev/zero was read";
    EXPECT_TRUE(endBySignal());
}

TEST_F(ProgramStartTest, TheInstalledProgramStartsIsFoundAndEndsOnASignal)
{
    install();
    ASSERT_FALSE(IsAppWindowListening("TQBKMainForm", "Quillbrook"));
    startProgram({});
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";

    EXPECT_EQ(startAgain({}), 0) << "a later start hands over and ends";
    writeAll(folder.filePath("home/work/a.sql"), "SELECT 1;\n");
    EXPECT_EQ(startAgain({"-E", "a.sql"}), 0) << "and hands a file over";
    EXPECT_EQ(program.state(), QProcess::Running);

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(IsAppWindowListening("TQBKMainForm", "Quillbrook"));
}

TEST_F(ProgramStartTest, AFileNameWithALineBreakLosesNoSettingAtExit)
{
    install();
    const QString work = folder.filePath("home/work");
    writeAll(work + "/good.sql", "SELECT 1;\n");
    writeAll(work + "/two\nlines.sql", "SELECT 2;\n");
    // No QBK.INI is installed: the program makes one in its working folder.
    const QString settingsFile = work + "/QBK.INI";

    const auto runUntilSignalled = [&](const QStringList &arguments) {
        startProgram(arguments);
        ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
        // The start-up, which loads the history, follows the first show.
        QTest::qWait(2000);
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(20000)) << "an error box waits for nobody";
        EXPECT_EQ(program.exitCode(), 0);
    };
    runUntilSignalled({"good.sql", "two\nlines.sql"});
    const QByteArray written = readBytes(settingsFile);
    EXPECT_TRUE(written.contains("\nLastFile0=" + QFile::encodeName(work) + "/good.sql"))
        << written.toStdString();
    EXPECT_TRUE(written.contains("\nKeywordCompletionDisplay=")) << "every other setting";
    EXPECT_FALSE(written.contains("lines.sql"));

    runUntilSignalled({});
    EXPECT_TRUE(
        readBytes(settingsFile).contains("\nLastFile0=" + QFile::encodeName(work) + "/good.sql"))
        << "the history read back at the next start";
}

} // namespace
