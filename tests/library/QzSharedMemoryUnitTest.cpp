#include "QzSharedMemoryUnit.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// The other processes of these tests are copies of this test program. A copy finds its task
// in the environment and does it before any test runs: it opens the block, prints the text
// the block held, writes its own text and ends, either normally or, standing in for a run
// that crashed, without letting go of the block.
const char childTask[] = "QZ_SHARED_MEMORY_CHILD";
const char childBlock[] = "QZ_SHARED_MEMORY_NAME";
const char childText[] = "QZ_SHARED_MEMORY_TEXT";

[[noreturn]] void runChildTask(const QByteArray &task)
{
    const QString name = QString::fromUtf8(qgetenv(childBlock));
    const QString text = QString::fromUtf8(qgetenv(childText));
    try {
        auto memory = std::make_unique<QzSharedMemory>(name, 512);
        std::fputs(memory->ReadString().toUtf8().constData(), stdout);
        memory->WriteString(text);
        std::fflush(stdout);
        if (task == "crash")
            std::_Exit(0); // no destructor: the block stays as the run left it
    } catch (const QzSharedMemError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::_Exit(2);
    }
    std::_Exit(0);
}

const bool isChild = [] {
    const QByteArray task = qgetenv(childTask);
    if (!task.isEmpty())
        runChildTask(task);
    return false;
}();

// Runs a copy of this program on the task; returns what the copy printed.
QString runChild(const char *task, const QString &name, const QString &text)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childTask), QString::fromLatin1(task));
    environment.insert(QString::fromLatin1(childBlock), name);
    environment.insert(QString::fromLatin1(childText), text);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return QString::fromUtf8(child.readAllStandardOutput());
}

// A name no other test, and no other run of these tests, uses at the same time.
QString blockName(const char *suffix)
{
    return QStringLiteral("QzShmTest%1%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::fromLatin1(suffix));
}

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const QzSharedMemError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(QzSharedMemory, ANewBlockReadsEmpty)
{
    ASSERT_FALSE(isChild);
    QzSharedMemory memory(blockName("New"), 512);
    EXPECT_EQ(memory.ReadString(), QString());
    EXPECT_EQ(memory.Size(), 512);
}

TEST(QzSharedMemory, ABlockOf512HoldsAtMost510Characters)
{
    QzSharedMemory memory(blockName("Limit"), 512);
    const QString longest(510, QLatin1Char('a'));
    memory.WriteString(longest);
    EXPECT_EQ(memory.ReadString(), longest);

    EXPECT_EQ(errorOf([&] { memory.WriteString(QString(511, QLatin1Char('b'))); }),
              "string too long");
    EXPECT_EQ(memory.ReadString(), longest);
}

TEST(QzSharedMemory, AShortTextAfterALongOneReadsShort)
{
    QzSharedMemory memory(blockName("Short"), 512);
    memory.WriteString(QStringLiteral("/home/user/scripts/a-long-file-name.sql"));
    memory.WriteString(QStringLiteral("b.sql"));
    EXPECT_EQ(memory.ReadString(), "b.sql");
}

TEST(QzSharedMemory, TextStopsAtItsFirstZeroAndKeepsItsLetters)
{
    QzSharedMemory memory(blockName("Text"), 512);
    memory.WriteString(QStringLiteral("first") + QChar(0) + QStringLiteral("second"));
    EXPECT_EQ(memory.ReadString(), "first");
    memory.WriteString(QStringLiteral("/tmp/Grüße ☃.sql"));
    EXPECT_EQ(memory.ReadString(), QStringLiteral("/tmp/Grüße ☃.sql"));
}

TEST(QzSharedMemory, TheLimitCountsTheBytesStored)
{
    // 256 characters, but 511 bytes with the two-byte letters: no room for the zero.
    QzSharedMemory memory(blockName("Bytes"), 512);
    const QString letters(255, QChar(0xFC));
    EXPECT_EQ(errorOf([&] { memory.WriteString(letters + QLatin1Char('a')); }), "string too long");
    memory.WriteString(letters);
    EXPECT_EQ(memory.ReadString(), letters);
}

TEST(QzSharedMemory, ObjectsOfOneNameShareTheBlock)
{
    QzSharedMemory first(blockName("Shared"), 512);
    QzSharedMemory second(blockName("Shared"), 512);
    first.WriteString(QStringLiteral("from first"));
    EXPECT_EQ(second.ReadString(), "from first");
}

TEST(QzSharedMemory, ABlockTooSmallOrOfNoSizeIsRefused)
{
    const QString name = blockName("Small");
    QzSharedMemory small(name, 16);
    EXPECT_EQ(errorOf([&] { QzSharedMemory larger(name, 512); }),
              "Error mapping shared memory object " + name);
    QzSharedMemory smaller(name, 8);
    EXPECT_EQ(errorOf([&] { smaller.WriteString(QStringLiteral("1234567")); }), "string too long");

    const QString empty = blockName("Empty");
    EXPECT_EQ(errorOf([&] { QzSharedMemory none(empty, 0); }),
              "Error creating shared memory object " + empty);
}

TEST(QzSharedMemory, TwoProcessesSeeEachOthersWrites)
{
    const QString name = blockName("Processes");
    QzSharedMemory memory(name, 512);
    memory.WriteString(QStringLiteral("from the running instance"));
    EXPECT_EQ(runChild("write", name, QStringLiteral("/home/user/next.sql")),
              "from the running instance");
    EXPECT_EQ(memory.ReadString(), "/home/user/next.sql");
}

TEST(QzSharedMemory, ABlockLeftByACrashedRunReadsEmptyWhenMadeAgain)
{
    const QString name = blockName("Crashed");
    EXPECT_EQ(runChild("crash", name, QStringLiteral("stale.sql")), QString());
    QzSharedMemory memory(name, 512);
    EXPECT_EQ(memory.ReadString(), QString());

    // The block made anew is the live one: a second start reaches it.
    memory.WriteString(QStringLiteral("live.sql"));
    EXPECT_EQ(runChild("write", name, QStringLiteral("next.sql")), "live.sql");
    EXPECT_EQ(memory.ReadString(), "next.sql");
}
