#include "AppWindows.h"

#include "Application.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <map>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A request on the wire: magic, message, wParam, lParam, file name length, file name bytes,
// all big-endian. The receiver answers with the acknowledgement.
constexpr char RequestMagic[4] = {'Q', 'B', 'K', '1'};
constexpr qsizetype RequestHeaderSize = 4 + 4 + 8 + 8 + 4;
const QByteArray Acknowledgement = QByteArrayLiteral("ACK\n");

// How long a second start waits for the running instance, which may be starting itself,
// and how long the running instance gives a client to send its request.
constexpr int PostTimeoutMs = 5000;
constexpr int ClientTimeoutMs = 5000;
// How often the running instance looks whether the system closed its server.
constexpr int ListenCheckMs = 500;

// The longest socket path the system takes, in bytes, without the closing zero.
constexpr qsizetype MaxSocketPath = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;

// Locks FindAppWindow took for a receiver this process has not created yet, by socket path.
std::map<QString, std::unique_ptr<QLockFile>> &pendingLocks()
{
    static std::map<QString, std::unique_ptr<QLockFile>> locks;
    return locks;
}

// Socket paths of the receivers of this process that listen.
QSet<QString> &listeningReceivers()
{
    static QSet<QString> names;
    return names;
}

bool isInstanceCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || c == u'-' || c == u'_';
}

// Eight hex digits of the hash of the window's class and title.
QString windowHash(const QString &className, const QString &title)
{
    const QByteArray key = className.toUtf8() + '\0' + title.toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(8));
}

// A file name for the window: readable, and unique for every class and title because of
// the hash of both.
QString windowFileStem(const QString &className, const QString &title)
{
    QString readable;
    for (QChar c : className + u'-' + title) {
        if (readable.size() >= 32)
            break;
        readable += isInstanceCharacter(c) ? c : u'_';
    }
    return readable + u'-' + windowHash(className, title);
}

QString lockPath(const QString &serverName)
{
    return serverName + QStringLiteral(".lock");
}

// The readable name where the system takes a socket path that long, else the hash alone; the
// lock beside the socket takes the same name, so every start agrees on both.
QString serverPath(const QString &className, const QString &title)
{
    const QString folder = InstanceFolder() + u'/';
    const QString readable = folder + windowFileStem(className, title) + QStringLiteral(".socket");
    if (QFile::encodeName(readable).size() <= MaxSocketPath)
        return readable;
    return folder + windowHash(className, title) + QStringLiteral(".s");
}

// Whether the peer of a connected local socket runs as this process's user.
bool peerIsThisUser(qintptr descriptor)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    return descriptor >= 0
        && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == ::getuid();
}

// Why the folder, as it is now, cannot hold the channel; empty when it can.
QString folderProblem(const QString &folder)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return QStringLiteral("The folder %1 cannot be made").arg(folder);
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (status.st_uid != ::getuid())
        return QStringLiteral("The folder %1 belongs to another user").arg(folder);
    if ((status.st_mode & 077) != 0)
        return QStringLiteral("The folder %1 is open to other users").arg(folder);
    // Whoever may rename entries of the folder around it could put another in its place.
    struct stat parent = {};
    const QString around = QFileInfo(folder).path();
    if (::stat(QFile::encodeName(around).constData(), &parent) != 0
        || (parent.st_uid != ::getuid() && parent.st_uid != 0)
        || ((parent.st_mode & 022) != 0 && (parent.st_mode & S_ISVTX) == 0))
        return QStringLiteral("The folder %1 is open to other users").arg(around);
    return {};
}

// A lock file is held by a live process when that process keeps a lock on it (QLockFile
// locks the file it made for as long as it holds it).
bool isLockFileHeld(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno != ENOENT;
    const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

// A lock that nobody holds is stale, whatever it names: QLockFile waits for a lock that
// names no process (empty, cut short or garbled) to age, and with no age limit such a lock
// would block every start for good. A holder makes its file and locks it in one moment, so
// the lock is looked at twice before it goes; and it goes only while this process holds it
// and only when it is still the file of that name, so that of two starts that found it
// stale, the second never removes the lock the first has made since.
bool removeLockNobodyHolds(const QString &path)
{
    for (int look = 0; look < 2; ++look) {
        if (isLockFileHeld(path))
            return false;
        if (look == 0)
            QThread::msleep(100);
    }
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT;
    struct stat opened = {};
    struct stat named = {};
    const bool removed = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
        && ::fstat(descriptor, &opened) == 0 && ::stat(name.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
        && ::unlink(name.constData()) == 0;
    ::close(descriptor);
    return removed;
}

// The lock, when this process could take it; heldElsewhere tells a lock another process
// holds from one that cannot be made at all (a runtime folder that cannot be written).
std::unique_ptr<QLockFile> tryTakeLock(const QString &serverName, bool *heldElsewhere = nullptr)
{
    if (heldElsewhere)
        *heldElsewhere = false;
    if (!InstanceChannelProblem().isEmpty())
        return nullptr;
    const QString path = lockPath(serverName);
    auto lock = std::make_unique<QLockFile>(path);
    // The lock is held for the whole run: never stale by age, only when its process is gone.
    lock->setStaleLockTime(0);
    bool taken = lock->tryLock(0);
    if (!taken && lock->error() == QLockFile::LockFailedError && removeLockNobodyHolds(path))
        taken = lock->tryLock(0);
    if (heldElsewhere)
        *heldElsewhere = !taken && lock->error() == QLockFile::LockFailedError;
    if (!taken)
        return nullptr;
    return lock;
}

bool isAcceptable(const AppMessage &request)
{
    switch (request.message) {
    case AppRequest::ExecuteFile:
    case AppRequest::EditFile:
    case AppRequest::PrintFile:
        return !request.fileName.isEmpty();
    case AppRequest::Activate:
        return request.fileName.isEmpty();
    default:
        return false;
    }
}

QByteArray encodeRequest(const AppMessage &request)
{
    const QByteArray name = request.fileName.toUtf8();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData(RequestMagic, sizeof RequestMagic);
    out << request.message << request.wParam << request.lParam << quint32(name.size());
    out.writeRawData(name.constData(), int(name.size()));
    return bytes;
}

// How the receiver reads the bytes of one client.
enum class Decoded { Incomplete, Request, Refused };

Decoded decodeRequest(const QByteArray &bytes, AppMessage &request)
{
    if (bytes.size() < RequestHeaderSize)
        return bytes.startsWith(QByteArray(RequestMagic, qMin<qsizetype>(4, bytes.size())))
            ? Decoded::Incomplete
            : Decoded::Refused;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::BigEndian);
    char magic[4];
    in.readRawData(magic, 4);
    if (QByteArray(magic, 4) != QByteArray(RequestMagic, 4))
        return Decoded::Refused;
    quint32 nameSize = 0;
    in >> request.message >> request.wParam >> request.lParam >> nameSize;
    if (nameSize > quint32(MaxAppMessageFileName))
        return Decoded::Refused;
    if (bytes.size() < RequestHeaderSize + qsizetype(nameSize))
        return Decoded::Incomplete;
    if (bytes.size() > RequestHeaderSize + qsizetype(nameSize))
        return Decoded::Refused;
    const QByteArray name = bytes.mid(RequestHeaderSize);
    if (name.contains('\0'))
        return Decoded::Refused;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    request.fileName = utf8(name);
    if (utf8.hasError())
        return Decoded::Refused;
    return isAcceptable(request) ? Decoded::Request : Decoded::Refused;
}

} // namespace

QString InstanceName()
{
    QString name;
    for (QChar c : qEnvironmentVariable("QBK_INSTANCE"))
        if (isInstanceCharacter(c) && name.size() < 48)
            name += c;
    return name;
}

QString InstanceFolder()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QString instance = InstanceName();
    QString folder = runtime + QStringLiteral("/quillbrook-") + QString::number(::getuid());
    if (!instance.isEmpty())
        folder += u'-' + instance;
    // Made private in the one step: a folder made open and closed afterwards could be
    // entered by another user in between. One that exists is left as it is, for
    // InstanceChannelProblem to judge.
    if (QDir().mkpath(runtime))
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

QString InstanceChannelProblem()
{
    const QString folder = InstanceFolder();
    QString problem = folderProblem(folder);
    if (problem.isEmpty()) {
        // The short name serverPath falls back on.
        const QString shortest = folder + u'/' + QString(8, u'0') + QStringLiteral(".s");
        if (QFile::encodeName(shortest).size() > MaxSocketPath)
            problem = QStringLiteral("The folder %1 has too long a name for a socket").arg(folder);
    }
    if (problem.isEmpty())
        return {};
    return problem + QStringLiteral(": Quillbrook runs on its own");
}

AppWindow FindAppWindow(const QString &className, const QString &title)
{
    const QString serverName = serverPath(className, title);
    const AppWindow found {className, title, serverName};
    if (listeningReceivers().contains(serverName))
        return found;
    if (pendingLocks().count(serverName))
        return {className, title, {}};
    bool heldElsewhere = false;
    if (auto lock = tryTakeLock(serverName, &heldElsewhere)) {
        pendingLocks()[serverName] = std::move(lock);
        return {className, title, {}};
    }
    // Without a lock to be had at all, this start runs on its own rather than wait for an
    // instance that cannot exist.
    return heldElsewhere ? found : AppWindow {className, title, {}};
}

bool IsAppWindowListening(const QString &className, const QString &title)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath(className, title));
    return socket.waitForConnected(100);
}

bool PostAppMessage(const AppWindow &window, quint32 message, qint64 wParam, qint64 lParam,
                    const QString &fileName)
{
    const AppMessage request {message, wParam, lParam, fileName};
    if (!window || !isAcceptable(request) || fileName.contains(QChar(0))
        || fileName.toUtf8().size() > MaxAppMessageFileName)
        return false;
    const QByteArray bytes = encodeRequest(request);

    QDeadlineTimer deadline(PostTimeoutMs);
    // The running instance may hold the lock and not listen yet: it is still starting.
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(window.serverName);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            // A socket another user put in the instance's place never gets a file name.
            if (!peerIsThisUser(socket.socketDescriptor()))
                return false;
            socket.write(bytes);
            while (socket.bytesToWrite() > 0)
                if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
                    return false;
            QByteArray answer = socket.readAll();
            while (answer.size() < Acknowledgement.size()
                   && socket.waitForReadyRead(int(deadline.remainingTime())))
                answer += socket.readAll();
            return answer.startsWith(Acknowledgement);
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

AppWindowReceiver::AppWindowReceiver(const QString &className, const QString &title,
                                     QObject *parent)
    : QObject(parent)
    , m_serverName(serverPath(className, title))
{
    auto pending = pendingLocks().find(m_serverName);
    if (pending != pendingLocks().end()) {
        m_lock = std::move(pending->second);
        pendingLocks().erase(pending);
    } else if (!listeningReceivers().contains(m_serverName)) {
        m_lock = tryTakeLock(m_serverName);
    }
    if (!m_lock)
        return;
    // Only the holder of the lock gets here, so a socket in the way is one a crash left.
    QLocalServer::removeServer(m_serverName);
    auto server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        delete server;
        m_lock.reset();
        return;
    }
    m_server = server;
    listeningReceivers().insert(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, &AppWindowReceiver::acceptConnection);
    // Qt closes a server whose accept fails (no descriptor left) and says nothing.
    auto *watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, &AppWindowReceiver::listenAgain);
    watch->start(ListenCheckMs);
}

AppWindowReceiver::~AppWindowReceiver()
{
    if (m_server) {
        listeningReceivers().remove(m_serverName);
        m_server->close();
    }
}

bool AppWindowReceiver::isListening() const
{
    return m_server && m_server->isListening();
}

QString AppWindowReceiver::serverName() const
{
    return m_serverName;
}

void AppWindowReceiver::setHandler(std::function<void(const AppMessage &)> handler)
{
    m_handler = std::move(handler);
    scheduleDelivery();
}

void AppWindowReceiver::release()
{
    m_released = true;
    scheduleDelivery();
}

void AppWindowReceiver::listenAgain()
{
    if (m_server->isListening())
        return;
    // Still the lock's holder: the socket path is ours to take again.
    QLocalServer::removeServer(m_serverName);
    m_server->listen(m_serverName);
}

void AppWindowReceiver::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        std::erase_if(m_clients, [](const QPointer<QLocalSocket> &client) { return !client; });
        m_clients.emplace_back(socket);
        // A flood of clients that say nothing must not use up the process's descriptors.
        while (qsizetype(m_clients.size()) > MaxAppClients) {
            QPointer<QLocalSocket> oldest = m_clients.front();
            m_clients.pop_front();
            if (oldest)
                oldest->abort();
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A client that connects and says nothing must not hold a connection for ever.
        QTimer::singleShot(ClientTimeoutMs, socket, [socket] { socket->abort(); });
        readRequest(socket);
    }
}

void AppWindowReceiver::readRequest(QLocalSocket *socket)
{
    QByteArray buffer = socket->property("qbkBuffer").toByteArray();
    buffer += socket->readAll();
    AppMessage request;
    switch (decodeRequest(buffer, request)) {
    case Decoded::Incomplete:
        socket->setProperty("qbkBuffer", buffer);
        return;
    case Decoded::Refused:
        socket->abort();
        return;
    case Decoded::Request:
        socket->setProperty("qbkBuffer", QByteArray());
        m_pending.push_back(request);
        socket->write(Acknowledgement);
        socket->flush();
        socket->disconnectFromServer();
        scheduleDelivery();
        return;
    }
}

void AppWindowReceiver::scheduleDelivery()
{
    if (m_deliveryScheduled || !m_released || !m_handler || m_pending.empty())
        return;
    m_deliveryScheduled = true;
    QTimer::singleShot(0, this, &AppWindowReceiver::deliverOne);
}

void AppWindowReceiver::deliverOne()
{
    m_deliveryScheduled = false;
    // A handler that runs the message loop (a script, a dialog) finishes before the next
    // request starts; the next is delivered when it returns.
    if (m_delivering || !m_released || !m_handler || m_pending.empty())
        return;
    const AppMessage request = m_pending.front();
    m_pending.pop_front();
    const auto handler = m_handler;
    m_delivering = true;
    struct DeliveryEnd
    {
        AppWindowReceiver *receiver;
        ~DeliveryEnd()
        {
            receiver->m_delivering = false;
            receiver->scheduleDelivery();
        }
    } end {this};
    // A handler that fails loses neither the requests after it nor the program.
    RunCommand([&] { handler(request); });
}

void RestoreAppWindow(QWidget *window)
{
    if (!window)
        return;
    window->setWindowState(window->windowState()
                           & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    window->showNormal();
    window->raise();
    window->activateWindow();
}
