// The hand-off between two real processes: a running instance and a second start.
#include "AlreadyRunningUnit.h"

#include "AppWindows.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// One helper program plays both parts: "serve" makes it the running instance, "send" a second
// start.
const QString Helper = QStringLiteral(QBK_INSTANCE_HELPER);

// Every test has its own instance name (channel and shared block), program folder and
// working folder, so that parallel tests and the user's own program never meet.
class AlreadyRunningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath("work"));
        // The temporary folder's name is random: no instance of an earlier test whose process
        // id came round again is ever met.
        instance = "app-" + QFileInfo(folder.path()).fileName().remove(u'.');
        // These settings go to the helper processes only; the test's own environment stays as it
        // is until TearDown.
        environment.insert("QBK_INSTANCE", instance);
        environment.insert("QBK_PROGRAM_DIR", folder.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        logName = folder.filePath("requests.log");
    }

    void TearDown() override
    {
        // The processes must be gone before their folders are removed. InstanceFolder is called
        // once under each name, with QBK_INSTANCE set to match, and the second name is the one
        // AnInstanceOfAnotherNameIsNotFound uses.
        for (auto &process : instances) {
            process->kill();
            process->waitForFinished();
        }
        for (const QString &name : {instance, "app-other-" + instance}) {
            qputenv("QBK_INSTANCE", name.toUtf8());
            QDir(InstanceFolder()).removeRecursively();
        }
        qunsetenv("QBK_INSTANCE");
    }

    // Starts the running instance; it lets requests through holdMs after it listens.
    QProcess &startInstance(int holdMs = 0)
    {
        // A ready file left by an earlier instance would end the wait below at once, which matters
        // when a test starts two.
        QFile::remove(logName + ".ready");
        // The vector holds pointers, so the reference returned here stays valid when a later start
        // makes the vector grow.
        auto &process = *instances.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(Helper, {"serve", logName, QString::number(holdMs)});
        EXPECT_TRUE(process.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Also stops waiting when the helper has exited, so a failed start is reported at
                // once and not after ten seconds.
                return QFile::exists(logName + ".ready") || process.state() == QProcess::NotRunning;
            },
            10000));
        EXPECT_TRUE(QFile::exists(logName + ".ready"))
            << "the instance never listened; exit code " << process.exitCode();
        return process;
    }

    struct SecondStart
    {
        int exitCode;
        QString output;
    };

    SecondStart secondStart(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        // Relative file names on the command line are resolved against this folder, which the
        // expected requests write as %1.
        process.setWorkingDirectory(folder.filePath("work"));
        process.start(Helper, QStringList {"send"} + arguments);
        EXPECT_TRUE(process.waitForFinished(20000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    }

    // The requests the running instance has handled: message|file|shared block.
    QStringList handled() const
    {
        // A log that does not exist yet reads as no bytes and so gives an empty list. Skipping
        // empty parts drops the piece after the last line break.
        return QString::fromUtf8(readAll(logName)).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString instance;
    QString logName;
    std::vector<std::unique_ptr<QProcess>> instances;
};

TEST_F(AlreadyRunningTest, WithNoInstanceTheStartGoesOn)
{
    // Exit code 2 tells that no instance was found; a start that reached one ends with 0, or with
    // 1 when it reports an error.
    EXPECT_EQ(secondStart({"-E", "a.sql"}).exitCode, 2);
}

struct HandOff
{
    const char *name;
    QStringList arguments;
    int exitCode;
    QStringList requests; // %1 stands for the second start's working folder
    QString output;
};

void PrintTo(const HandOff &c, std::ostream *out)
{
    *out << c.name;
}

class AlreadyRunningHandOffTest : public AlreadyRunningTest,
                                  public ::testing::WithParamInterface<HandOff>
{
};

TEST_P(AlreadyRunningHandOffTest, HandsTheRequestToTheRunningInstance)
{
    const HandOff &c = GetParam();
    startInstance();
    const SecondStart start = secondStart(c.arguments);
    EXPECT_EQ(start.exitCode, c.exitCode);
    EXPECT_EQ(start.output, c.output);
    QStringList expected;
    for (const QString &request : c.requests)
        expected << QString(request).replace("%1", folder.filePath("work"));
    // The instance handles what it acknowledged from its message loop, a moment later.
    (void)QTest::qWaitFor([&] { return handled().size() >= expected.size(); }, 5000);
    // Gives surplus requests time to show up. Where none are expected the wait above ends at once,
    // and this pause is the only chance to catch one.
    QTest::qWait(100);
    EXPECT_EQ(handled(), expected);
}

// The first number of a request is its message: 1026 executes, 1027 edits, 1028 prints and 1029
// only activates. An error expects text in the output and no request. The name in the last case is
// 512 characters long, the slash and 511 letters.
const HandOff HandOffs[] = {
    {"NoArgumentsActivates", {}, 0, {"1029||"}, {}},
    {"EditTrimmedAnyCaseMadeAbsolute",
     {" -e ", "sub/a.sql"},
     0,
     {"1027|%1/sub/a.sql|%1/sub/a.sql"},
     {}},
    {"ExecuteAnAbsoluteName", {"-X", "/data/b.sql"}, 0, {"1026|/data/b.sql|/data/b.sql"}, {}},
    {"PrintIgnoresTheRest", {"-p", "c.sql", "-X", "d.sql"}, 0, {"1028|%1/c.sql|%1/c.sql"}, {}},
    {"EditBeforeExecuteOpensOnlyTheFirst", {"-E", "a", "-X", "b"}, 0, {"1027|%1/a|%1/a"}, {}},
    {"ExecuteWithoutAFileFails",
     {"-X"},
     1,
     {},
     "box: -X command line parameter with no file specified\n"},
    {"PlainFileNamesHandNothingOver", {"a.sql", "b.sql"}, 0, {}, {}},
    {"ANameTooLongForTheSharedBlockFails",
     {"-E", "/" + QString(511, u'n')},
     1,
     {},
     "box: string too long\n"},
};

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Starts, AlreadyRunningHandOffTest, ::testing::ValuesIn(HandOffs),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AlreadyRunningTest, RequestsOfAStartingInstanceWaitForItsStartUp)
{
    // Both second starts and the check for an empty log have to fit into these 3000 ms, or the
    // first request could already be handled.
    startInstance(3000);
    EXPECT_EQ(secondStart({"-E", "/a.sql"}).exitCode, 0) << "acknowledged at once";
    EXPECT_EQ(secondStart({}).exitCode, 0);
    EXPECT_TRUE(handled().isEmpty()) << "nothing handled before the start-up is over";
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled().size() == 2; }, 10000));
    EXPECT_EQ(handled(), QStringList({"1027|/a.sql|/a.sql", "1029||/a.sql"}))
        << "the shared block keeps the last name written";
}

TEST_F(AlreadyRunningTest, AfterTheInstanceIsKilledTheNextStartBecomesIt)
{
    QProcess &first = startInstance();
    first.kill(); // no clean-up: its lock and socket stay behind
    first.waitForFinished();
    // Must come up although the first instance cleaned up nothing. The first one was sent no
    // request, so the log holds exactly the one sent below.
    startInstance();
    EXPECT_EQ(secondStart({"-E", "/a.sql"}).exitCode, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled().size() == 1; }, 5000));
    EXPECT_EQ(handled(), QStringList({"1027|/a.sql|/a.sql"}));
}

TEST_F(AlreadyRunningTest, AnInstanceOfAnotherNameIsNotFound)
{
    startInstance();
    // The running instance got its copy of the environment when it started, so this changes the
    // name for the second start only.
    environment.insert("QBK_INSTANCE", "app-other-" + instance);
    EXPECT_EQ(secondStart({"-E", "/a.sql"}).exitCode, 2);
}

} // namespace
