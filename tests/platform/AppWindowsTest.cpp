#include "AppWindows.h"

#include "Application.h"
#include "Exception.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString ClassName = QStringLiteral("TTestForm");
const QString Title = QStringLiteral("Test Window");

// Each test case is a process of its own, so the process id keeps its instance apart from
// every other test and from a running program.
class AppWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("QBK_INSTANCE", instance); }
    void TearDown() override
    {
        for (const QByteArray &name : {instance, otherInstance}) {
            qputenv("QBK_INSTANCE", name);
            QDir(InstanceFolder()).removeRecursively();
        }
        qunsetenv("QBK_INSTANCE");
    }

    // Random, so that no folder of an earlier test whose process id came round is met.
    const QByteArray instance
        = "platform-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const QByteArray otherInstance = "other-" + instance;
};

QByteArray request(quint32 message, const QByteArray &fileName, const char *magic = "QBK1")
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData(magic, 4);
    out << message << qint64(7) << qint64(-8) << quint32(fileName.size());
    out.writeRawData(fileName.constData(), int(fileName.size()));
    return bytes;
}

// Sends raw bytes from this process and lets the message loop serve them; gives what the
// receiver answered before it closed the connection.
QByteArray sendRaw(const QString &serverName, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    EXPECT_TRUE(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.flush();
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QLocalSocket::UnconnectedState;
        },
        3000);
    return answer + socket.readAll();
}

TEST_F(AppWindowsTest, TheInstanceFolderAndSocketAreTheUsersAlone)
{
    AppWindowReceiver receiver(ClassName, Title);
    ASSERT_TRUE(receiver.isListening());
    const QFileInfo folder(InstanceFolder());
    EXPECT_TRUE(folder.fileName().endsWith(InstanceName()));
    EXPECT_EQ(folder.permissions() & 0x0077, 0) << "no access for group or others";
    const QFileInfo socket(receiver.serverName());
    EXPECT_EQ(socket.path(), folder.filePath());
    EXPECT_EQ(socket.permissions() & 0x0077, 0);
}

TEST_F(AppWindowsTest, AnInstanceFolderOpenToOthersCarriesNoChannel)
{
    const QString folder = InstanceFolder();
    ASSERT_TRUE(InstanceChannelProblem().isEmpty());
    QFile::setPermissions(folder,
                          QFile::permissions(folder) | QFile::ReadOther | QFile::WriteOther
                              | QFile::ExeOther);
    EXPECT_EQ(InstanceChannelProblem(),
              "The folder " + folder + " is open to other users: Quillbrook runs on its own");
    EXPECT_FALSE(FindAppWindow(ClassName, Title));
    AppWindowReceiver receiver(ClassName, Title);
    EXPECT_FALSE(receiver.isListening());
    EXPECT_FALSE(QFileInfo::exists(receiver.serverName() + ".lock")) << "nothing put in it";
}

TEST_F(AppWindowsTest, OnlyTheFirstFindsNothingAndOnlyOneReceiverListens)
{
    EXPECT_FALSE(IsAppWindowListening(ClassName, Title));
    EXPECT_FALSE(FindAppWindow(ClassName, Title)) << "the first start";
    EXPECT_FALSE(FindAppWindow(ClassName, Title)) << "still this process, before its receiver";
    AppWindowReceiver receiver(ClassName, Title);
    EXPECT_TRUE(receiver.isListening());
    EXPECT_TRUE(IsAppWindowListening(ClassName, Title));
    const AppWindow found = FindAppWindow(ClassName, Title);
    EXPECT_TRUE(found);
    EXPECT_EQ(found.serverName, receiver.serverName());
    AppWindowReceiver second(ClassName, Title);
    EXPECT_FALSE(second.isListening());
    EXPECT_FALSE(FindAppWindow(ClassName, QStringLiteral("Other title"))) << "another window";
}

TEST_F(AppWindowsTest, AnotherInstanceNameNeverMeetsThisOne)
{
    AppWindowReceiver receiver(ClassName, Title);
    qputenv("QBK_INSTANCE", otherInstance);
    EXPECT_FALSE(FindAppWindow(ClassName, Title));
    AppWindowReceiver other(ClassName, Title);
    EXPECT_TRUE(other.isListening());
    EXPECT_NE(other.serverName(), receiver.serverName());
}

TEST_F(AppWindowsTest, ASocketLeftByACrashIsRemovedByTheLockHolder)
{
    const QString serverName = [] {
        AppWindowReceiver probe(ClassName, Title);
        return probe.serverName();
    }();
    {
        QFile leftOver(serverName);
        ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    }
    AppWindowReceiver receiver(ClassName, Title);
    EXPECT_TRUE(receiver.isListening());
    EXPECT_EQ(sendRaw(serverName, request(AppRequest::Activate, {})), "ACK\n");
}

TEST_F(AppWindowsTest, RequestsWaitForTheReleaseAndComeInOrder)
{
    AppWindowReceiver receiver(ClassName, Title);
    std::vector<AppMessage> handled;
    receiver.setHandler([&](const AppMessage &message) { handled.push_back(message); });
    EXPECT_EQ(sendRaw(receiver.serverName(), request(AppRequest::EditFile, "/tmp/a b.sql")),
              "ACK\n");
    EXPECT_EQ(sendRaw(receiver.serverName(), request(AppRequest::Activate, {})), "ACK\n");
    QTest::qWait(50);
    EXPECT_TRUE(handled.empty()) << "acknowledged, not yet handled";
    EXPECT_EQ(receiver.pendingCount(), 2);

    receiver.release();
    (void)QTest::qWaitFor([&] { return handled.size() == 2; }, 2000);
    const std::vector<AppMessage> expected {
        {AppRequest::EditFile, 7, -8, QStringLiteral("/tmp/a b.sql")},
        {AppRequest::Activate, 7, -8, {}}};
    EXPECT_EQ(handled, expected);
}

TEST_F(AppWindowsTest, AFailingHandlerLosesNeitherTheNextRequestNorTheProgram)
{
    AppWindowReceiver receiver(ClassName, Title);
    std::vector<QString> errors;
    Application::instance()->OnException = [&](const std::exception &e) {
        errors.push_back(QString::fromUtf8(e.what()));
    };
    int calls = 0;
    receiver.setHandler([&](const AppMessage &message) {
        ++calls;
        if (message.fileName == u"/bad")
            throw Exception(QStringLiteral("cannot load /bad"));
    });
    receiver.release();
    sendRaw(receiver.serverName(), request(AppRequest::EditFile, "/bad"));
    sendRaw(receiver.serverName(), request(AppRequest::EditFile, "/good"));
    (void)QTest::qWaitFor([&] { return calls == 2; }, 2000);
    Application::instance()->OnException = nullptr;
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(errors, std::vector<QString> {QStringLiteral("cannot load /bad")});
}

TEST_F(AppWindowsTest, RefusedRequestsAreDroppedUnacknowledged)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"the start-up message", request(1025, {})},
        {"a message of another program", request(1123, "/tmp/a")},
        {"a file request without a file", request(AppRequest::ExecuteFile, {})},
        {"activate with a file", request(AppRequest::Activate, "/tmp/a")},
        {"a zero inside the name", request(AppRequest::EditFile, QByteArray("/tmp/a\0b", 8))},
        {"a zero ending the name", request(AppRequest::EditFile, QByteArray("/tmp/a\0", 7))},
        {"a name that is not UTF-8", request(AppRequest::EditFile, "/tmp/\xff\xfe")},
        {"a name over the limit",
         request(AppRequest::EditFile, QByteArray(MaxAppMessageFileName + 1, 'a'))},
        {"a length over the limit before any name",
         request(AppRequest::EditFile, QByteArray(MaxAppMessageFileName + 1, 'a'))
             .left(4 + 4 + 8 + 8 + 4)},
        {"bytes after the request", request(AppRequest::Activate, {}) + "x"},
        {"another magic", request(AppRequest::Activate, {}, "HTTP")},
        {"text", QByteArray("GET / HTTP/1.0\r\n\r\n")},
    };
    AppWindowReceiver receiver(ClassName, Title);
    int calls = 0;
    receiver.setHandler([&](const AppMessage &) { ++calls; });
    receiver.release();
    for (const Case &c : cases)
        EXPECT_EQ(sendRaw(receiver.serverName(), c.bytes), QByteArray()) << c.name;
    EXPECT_EQ(sendRaw(receiver.serverName(),
                      request(AppRequest::PrintFile, QByteArray(MaxAppMessageFileName, 'a'))),
              "ACK\n")
        << "the longest name";
    (void)QTest::qWaitFor([&] { return calls == 1; }, 2000);
    EXPECT_EQ(calls, 1);
}

TEST_F(AppWindowsTest, ASenderRefusesWhatTheReceiverWouldDrop)
{
    AppWindowReceiver receiver(ClassName, Title);
    const AppWindow window = FindAppWindow(ClassName, Title);
    ASSERT_TRUE(window);
    EXPECT_FALSE(PostAppMessage(window, 1025, 0, 0));
    EXPECT_FALSE(PostAppMessage(window, AppRequest::EditFile, 0, 0));
    EXPECT_FALSE(
        PostAppMessage(window, AppRequest::EditFile, 0, 0, QStringLiteral("a") + QChar(0)));
    EXPECT_FALSE(PostAppMessage(AppWindow {}, AppRequest::Activate, 0, 0));
    // Bytes, not characters: 171 characters of three bytes each.
    EXPECT_FALSE(PostAppMessage(window, AppRequest::EditFile, 0, 0, QString(171, u'€')));
}

TEST_F(AppWindowsTest, RestoreBringsAMinimisedOrMaximisedWindowBackNormal)
{
    for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        QWidget window;
        window.show();
        window.setWindowState(state);
        RestoreAppWindow(&window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) << state;
    }
}

} // namespace
