#pragma once

// Finding the main window of a running instance and handing it a request, for one user.
//
// A window is found by its class name and title through a lock file in the user's runtime
// folder: the process that holds the lock is the running instance, and it listens on a
// local socket beside the lock (readable by its user only). A second start that finds the
// lock held connects to that socket, sends one request and waits for the acknowledgement.
// The lock, not the socket, says who came first: a socket left by a crash is removed by the
// next holder of the lock, and a lock left by a crash is stale because its process is gone.
//
// QBK_INSTANCE names the instance (letters, digits, '-', '_'): processes with different
// names never find each other, so tests and a user's running program never meet. The same
// name keys the program's shared memory (QzSharedMemory).

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWidget;

// The requests the channel carries, numbered as the program's window messages for them.
namespace AppRequest {
inline constexpr quint32 ExecuteFile = 1026;
inline constexpr quint32 EditFile = 1027;
inline constexpr quint32 PrintFile = 1028;
inline constexpr quint32 Activate = 1029;
} // namespace AppRequest

// The longest file name a request carries, in UTF-8 bytes: what the program's shared block
// holds, so that a later start and the running instance count a name alike.
inline constexpr int MaxAppMessageFileName = 510;

// The name of this instance from QBK_INSTANCE, reduced to the characters allowed in it;
// empty for the user's ordinary instance.
QString InstanceName();
// The folder of the instance's lock and socket: "quillbrook-<uid>" (or
// "quillbrook-<uid>-<name>") in the user's runtime folder, made private to the user (0700)
// when it is created.
QString InstanceFolder();
// Why the instance folder cannot carry the channel, or empty when it can. A folder that is
// not a directory of this user's closed to everyone else (one another user made first in a
// shared temporary folder, or one opened to others) is never used: another user could swap
// in a socket or lock of their own. A socket path too long for the system is refused too.
// The program then runs on its own: it neither finds a running instance nor listens.
QString InstanceChannelProblem();

// A running instance's main window as a second start sees it.
struct AppWindow
{
    QString className;
    QString title;
    QString serverName; // the socket's path; empty when no window was found

    explicit operator bool() const { return !serverName.isEmpty(); }
};

// Looks for the main window of class className titled title in another process of this
// user (or in a receiver of this process). Not found: this process now holds the lock for
// that window and keeps it, so that the AppWindowReceiver it creates next listens as the
// running instance and later starts find it. When the lock cannot be made at all (a runtime
// folder that cannot be written, or one InstanceChannelProblem refuses), nothing is found
// either and the receiver will not listen. A lock that no process holds is stale, whatever
// it names.
AppWindow FindAppWindow(const QString &className, const QString &title);
// Whether the window's process listens now; unlike FindAppWindow it never takes the lock,
// so a watcher (a test, a script) can wait for a starting program with it.
bool IsAppWindowListening(const QString &className, const QString &title);

// Hands one request to the window's process: the message, its two parameters and a file
// name (empty for a request without one). Waits for the running instance, which may still
// be starting, to acknowledge it; false when it was not acknowledged within a few seconds,
// when the process listening is another user's, or when the request is one the receiver
// refuses (see AppWindowReceiver).
bool PostAppMessage(const AppWindow &window, quint32 message, qint64 wParam, qint64 lParam,
                    const QString &fileName = {});

// One request that reached the running instance.
struct AppMessage
{
    quint32 message = 0;
    qint64 wParam = 0;
    qint64 lParam = 0;
    QString fileName;

    bool operator==(const AppMessage &) const = default;
};

// The most clients a receiver holds at once: far more than later starts racing each other.
inline constexpr int MaxAppClients = 16;

// The running instance's side of the channel, created by its main window. It takes the lock
// (or the one FindAppWindow took for it), removes a socket left by a crash and listens.
// Requests are acknowledged as they arrive and queued; they reach the handler one at a time
// from the message loop, in the order they came, once release() has been called and a
// handler is set. Only ExecuteFile, EditFile and PrintFile with a file name, and Activate
// without one, are accepted; a file name must be valid UTF-8 of at
// most MaxAppMessageFileName bytes without a zero character. Anything else is dropped
// unacknowledged, and so is every client of another user. An exception that leaves the
// handler goes to the application's handler (RunCommand) and the requests after it are
// still delivered. At most MaxAppClients clients are held at once (a new one drops the
// oldest), and a server that the system closed (no descriptor left to accept with) listens
// again, so that a flood of connections never ends the channel.
class AppWindowReceiver : public QObject
{
    Q_OBJECT

public:
    AppWindowReceiver(const QString &className, const QString &title, QObject *parent = nullptr);
    ~AppWindowReceiver() override;

    // False when another process is the running instance (its lock is held) or the socket
    // could not be made; nothing then reaches this receiver.
    bool isListening() const;
    QString serverName() const;

    void setHandler(std::function<void(const AppMessage &)> handler);
    // Lets the queued requests and all later ones through to the handler.
    void release();
    bool isReleased() const { return m_released; }
    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }

private:
    void acceptConnection();
    void listenAgain();
    void readRequest(QLocalSocket *socket);
    void scheduleDelivery();
    void deliverOne();

    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::deque<QPointer<QLocalSocket>> m_clients;
    std::function<void(const AppMessage &)> m_handler;
    std::deque<AppMessage> m_pending;
    bool m_released = false;
    bool m_deliveryScheduled = false;
    bool m_delivering = false;
};

// Brings a window back for the user: out of minimised and maximised state, shown normal,
// raised and activated.
void RestoreAppWindow(QWidget *window);
