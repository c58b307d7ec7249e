// The hand-off between two real processes: a running instance and a second start.
#include "AlreadyRunningUnit.h"

#include "AppWindows.h"
#include "TestFiles.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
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
        QString errors = {};
        qint64 milliseconds = 0;
    };

    SecondStart secondStart(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.filePath("work"));
        QElapsedTimer clock;
        clock.start();
        process.start(Helper, QStringList {"send"} + arguments);
        EXPECT_TRUE(process.waitForFinished(20000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError()), clock.elapsed()};
    }

    // Starts a helper that waits to be killed once it has written its ready file; through
    // setpriv as the user nobody when asNobody is set.
    QProcess &startWaiting(const QStringList &arguments, const QString &readyName,
                           bool asNobody = false)
    {
        auto &process = *instances.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (asNobody)
            process.start(
                "setpriv",
                QStringList {"--reuid=nobody", "--regid=nogroup", "--clear-groups", Helper}
                    + arguments);
        else
            process.start(Helper, arguments);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(readyName) || process.state() == QProcess::NotRunning; },
            10000));
        EXPECT_TRUE(QFile::exists(readyName)) << "exit code " << process.exitCode();
        return process;
    }

    // The running instance's socket path, as this test's instance would have it.
    QString serverName()
    {
        qputenv("QBK_INSTANCE", instance.toUtf8());
        const AppWindowReceiver probe(MainWindowClassName, MainWindowTitle);
        return probe.serverName();
    }

    // Neither a first start listens nor a later one finds it: each runs on its own and says
    // why.
    void expectEveryStartOnItsOwn(const QString &reason)
    {
        QProcess serve;
        serve.setProcessEnvironment(environment);
        serve.start(Helper, {"serve", logName});
        EXPECT_TRUE(serve.waitForFinished(10000));
        EXPECT_EQ(serve.exitCode(), 4) << "runs on its own, without the channel";
        const SecondStart start = secondStart({"-E", "/a.sql"});
        EXPECT_EQ(start.exitCode, 2);
        EXPECT_TRUE(start.errors.contains(reason)) << start.errors.toStdString();
    }

    // Clients of the running instance that connect and say nothing, held until dropped.
    std::vector<std::unique_ptr<QLocalSocket>> connectIdleClients(int count)
    {
        const QString name = serverName();
        std::vector<std::unique_ptr<QLocalSocket>> clients;
        for (int i = 0; i < count; ++i) {
            auto &client = *clients.emplace_back(std::make_unique<QLocalSocket>());
            client.connectToServer(name);
            client.waitForConnected(200);
        }
        // The instance accepts them meanwhile.
        QTest::qWait(500);
        return clients;
    }

    // A shared folder every user may write in, as /tmp is, for the tests of a second user.
    QString sharedFolder()
    {
        QFile::setPermissions(folder.path(),
                              QFile::permissions(folder.path()) | QFile::ExeOther | QFile::ExeGroup
                                  | QFile::ReadOther | QFile::ReadGroup);
        const QString shared = folder.filePath("shared");
        QDir().mkpath(shared);
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        return shared;
    }

    static int runAsNobody(const QStringList &command)
    {
        QProcess process;
        process.start("setpriv",
                      QStringList {"--reuid=nobody", "--regid=nogroup", "--clear-groups"}
                          + command);
        return process.waitForFinished(10000) ? process.exitCode() : -1;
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

// The tests of a second user run a process as nobody, which only root can start.
constexpr char NotRoot[] = "needs root to run a process as the user nobody";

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
    // Every end counts UTF-8 bytes: 170 characters of three bytes each are 511 with the "/".
    {"ANameOfTooManyBytesFailsAtTheStart",
     {"-E", "/" + QString(170, u'€')},
     1,
     {},
     "box: string too long\n"},
    {"TheLongestNameInBytesIsHandedOver",
     {"-E", "/" + QString(169, u'€') + "ab"},
     0,
     {"1027|/" + QString(169, u'€') + "ab|/" + QString(169, u'€') + "ab"},
     {}},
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

TEST_F(AlreadyRunningTest, AFloodOfIdleConnectionsLeavesTheChannelOpen)
{
    // Few descriptors, as a flood of thousands meets the usual limit.
    environment.insert("QBK_TEST_OPEN_FILES", "64");
    startInstance();
    auto flood = connectIdleClients(300);
    EXPECT_EQ(secondStart({"-E", "/a.sql"}).exitCode, 0) << "while the flood holds on";
    flood.clear();
    EXPECT_EQ(secondStart({"-E", "/b.sql"}).exitCode, 0) << "after it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled().size() == 2; }, 5000));
    EXPECT_EQ(handled(), QStringList({"1027|/a.sql|/a.sql", "1027|/b.sql|/b.sql"}));
}

TEST_F(AlreadyRunningTest, AServerTheSystemClosedListensAgain)
{
    // Two descriptors to spare: the third client of a flood finds none, and Qt closes the
    // server and removes its socket.
    environment.insert("QBK_TEST_SPARE_FILES", "2");
    startInstance();
    auto flood = connectIdleClients(10);
    flood.clear();
    // The clients that said nothing are dropped after their time: descriptors to spare again.
    QTest::qWait(5500);
    EXPECT_EQ(secondStart({"-E", "/a.sql"}).exitCode, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled().size() == 1; }, 5000));
}

struct StaleLock
{
    const char *name;
    QByteArray (*contents)();
};

void PrintTo(const StaleLock &c, std::ostream *out)
{
    *out << c.name;
}

class AlreadyRunningStaleLockTest : public AlreadyRunningTest,
                                    public ::testing::WithParamInterface<StaleLock>
{
};

TEST_P(AlreadyRunningStaleLockTest, AStaleLockLetsTheNextStartBecomeTheInstance)
{
    writeAll(serverName() + ".lock", GetParam().contents());
    startInstance();
    EXPECT_EQ(secondStart({"-E", "/a.sql"}).exitCode, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled().size() == 1; }, 5000));
}

const StaleLock StaleLocks[] = {
    {"Empty",
     [] {
         return QByteArray();
     }},
    {"Garbled",
     [] {
         return QByteArray("\x7f\x01 not a lock\n\xff");
     }},
    {"ProcessZero",
     [] {
         return QByteArray("0\nquillbrook\nsomehost\n");
     }},
    // A process that lives on this machine under the name the lock gives, holding no lock.
    {"TheFirstProcess",
     [] {
         return "1\n" + readAll("/proc/1/comm").trimmed() + '\n'
             + QSysInfo::machineHostName().toUtf8() + '\n';
     }},
};

INSTANTIATE_TEST_SUITE_P(Locks, AlreadyRunningStaleLockTest, ::testing::ValuesIn(StaleLocks),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AlreadyRunningTest, AnInstanceFolderThatCannotBeMadeLetsTheStartRunOnItsOwn)
{
    qputenv("QBK_INSTANCE", instance.toUtf8());
    const QString path = InstanceFolder();
    ASSERT_TRUE(QDir(path).removeRecursively());
    writeAll(path, "a file where the folder should be");
    const SecondStart start = secondStart({"-E", "/a.sql"});
    QFile::remove(path);
    EXPECT_EQ(start.exitCode, 2) << "not taken for an instance that runs: "
                                 << start.output.toStdString();
    EXPECT_LT(start.milliseconds, 4000) << "no wait for an instance that cannot exist";
    EXPECT_TRUE(start.errors.contains(path + " is not a folder: Quillbrook runs on its own"))
        << start.errors.toStdString();
}

struct RuntimeFolder
{
    const char *name;
    int extraLength; // of the runtime folder's name, past the test's folder
    bool listens;
};

void PrintTo(const RuntimeFolder &c, std::ostream *out)
{
    *out << c.name;
}

class AlreadyRunningRuntimeFolderTest : public AlreadyRunningTest,
                                        public ::testing::WithParamInterface<RuntimeFolder>
{
};

TEST_P(AlreadyRunningRuntimeFolderTest, ALongRuntimeFolderTakesAShortNameOrRunsOnItsOwn)
{
    const QString runtime = folder.filePath(QString(GetParam().extraLength, u'r'));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    if (GetParam().listens) {
        startInstance();
        EXPECT_EQ(secondStart({"-E", "/a.sql"}).exitCode, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return handled().size() == 1; }, 5000));
    } else {
        expectEveryStartOnItsOwn("too long a name for a socket");
    }
}

const RuntimeFolder RuntimeFolders[] = {
    {"TooLongForTheReadableName", 20, true},
    {"TooLongForAnySocket", 80, false},
};

INSTANTIATE_TEST_SUITE_P(Folders, AlreadyRunningRuntimeFolderTest,
                         ::testing::ValuesIn(RuntimeFolders),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Another user of the same machine ------------------------------------------------------

TEST_F(AlreadyRunningTest, AnInstanceFolderAnotherUserMadeFirstIsNeverUsed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << NotRoot;
    // No runtime folder: the program falls back on the shared temporary folder, where
    // another user made the folders first, open to everyone.
    const QString shared = sharedFolder();
    environment.insert("TMPDIR", shared);
    environment.remove("XDG_RUNTIME_DIR");
    const QString planted = shared + "/quillbrook-0-" + instance;
    ASSERT_EQ(runAsNobody({"sh", "-c", "umask 0 && mkdir \"$1/runtime-root\" \"$2\"", "sh", shared,
                           planted}),
              0);
    expectEveryStartOnItsOwn("belongs to another user");
    EXPECT_EQ(QDir(planted).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "no lock or socket of this user in the other user's folder";
}

struct BlockSquatter
{
    const char *name;
    bool anotherUser;
};

void PrintTo(const BlockSquatter &c, std::ostream *out)
{
    *out << c.name;
}

class AlreadyRunningBlockTest : public AlreadyRunningTest,
                                public ::testing::WithParamInterface<BlockSquatter>
{
};

// A block of the hand-off's name, too small for it, made before the instance starts.
TEST_P(AlreadyRunningBlockTest, ASharedBlockThatCannotBeWrittenStopsNoHandOff)
{
    const bool anotherUser = GetParam().anotherUser;
    if (anotherUser && ::getuid() != 0)
        GTEST_SKIP() << NotRoot;
    const QString ready = sharedFolder() + "/squat.ready";
    // Another user's program is not this one: it makes the block under the key it works
    // out, as the block's name, this user's id and the instance name are no secret.
    startWaiting(anotherUser ? QStringList {"squat", ready, "QBKSharedMemory-0-" + instance}
                             : QStringList {"squat", ready},
                 ready, anotherUser);
    startInstance();
    EXPECT_EQ(secondStart({"-E", "/a.sql"}).exitCode, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled().size() == 1; }, 5000));
    EXPECT_EQ(handled(), QStringList({"1027|/a.sql|-"})) << "the name came with the request";
}

const BlockSquatter BlockSquatters[] = {{"ThisUser", false}, {"AnotherUser", true}};

INSTANTIATE_TEST_SUITE_P(Squatters, AlreadyRunningBlockTest, ::testing::ValuesIn(BlockSquatters),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AlreadyRunningTest, ASocketOfAnotherUserInTheInstancesPlaceGetsNoFileName)
{
    if (::getuid() != 0)
        GTEST_SKIP() << NotRoot;
    const QString shared = sharedFolder();
    const QString runtime = shared + "/nobody-runtime";
    ASSERT_EQ(runAsNobody({"sh", "-c", "mkdir -m 0700 \"$1\"", "sh", runtime}), 0);
    QProcessEnvironment own = environment;
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("QBK_INSTANCE", "app-other-" + instance);
    const QString otherLog = shared + "/other.log";
    startWaiting({"serve", otherLog}, otherLog + ".ready", true);
    environment = own;
    const QStringList sockets = QDir(runtime + "/quillbrook-65534-app-other-" + instance)
                                    .entryList({"*.s", "*.socket"}, QDir::System);
    ASSERT_EQ(sockets.size(), 1);

    // The other user's socket where this user's instance listens, and its lock held.
    const QString name = serverName();
    QLockFile lock(name + ".lock");
    ASSERT_TRUE(lock.tryLock(0));
    ASSERT_TRUE(QFile::rename(
        runtime + "/quillbrook-65534-app-other-" + instance + "/" + sockets.first(), name));
    const SecondStart start = secondStart({"-E", "/secret.sql"});
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_EQ(start.output, "box: The running Quillbrook did not take the request\n");
    QTest::qWait(200);
    EXPECT_EQ(readAll(otherLog), QByteArray()) << "the other user learnt no file name";
}

TEST_F(AlreadyRunningTest, AClientOfAnotherUserIsNeverServed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << NotRoot;
    const QString runtime = folder.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    startInstance();
    // The way to the instance's socket opened to everyone, as it never is, so that only the
    // check of the peer's user stands in the way.
    const QString name = serverName();
    for (const QString &path : {folder.path(), runtime, QFileInfo(name).path()})
        ::chmod(QFile::encodeName(path).constData(), 0711);
    ::chmod(QFile::encodeName(name).constData(), 0777);
    QByteArray activate("QBK1");
    QDataStream out(&activate, QIODevice::Append);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(1029) << qint64(0) << qint64(0) << quint32(0);
    const QString client = R"(
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.settimeout(3)
try:
    s.sendall(bytes.fromhex(sys.argv[2]))
    answer = s.recv(16)
except OSError:
    answer = b""
print("acknowledged" if answer.startswith(b"ACK") else "refused")
)";
    QProcess process;
    process.start("setpriv",
                  {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "/usr/bin/python3", "-c",
                   client, name, QString::fromLatin1(activate.toHex())});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.readAllStandardOutput(), "refused\n")
        << process.readAllStandardError().toStdString();
    QTest::qWait(200);
    EXPECT_EQ(handled(), QStringList());
}

} // namespace
