#include "RunningInstanceUnit.h"

#include "AlreadyRunningUnit.h"
#include "QBKMainFormUnit.h"
#include "QzStatusBarUnit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may do next to nothing: it writes a byte that the message loop reads.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int signal)
{
    // The next one ends the program even when the close is held up (a question nobody
    // answers).
    std::signal(signal, SIG_DFL);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void setHandlers(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

RunningInstance::RunningInstance(TQBKMainForm &MainForm)
    : m_mainForm(&MainForm)
    , m_receiver(QString::fromLatin1(MainWindowClassName), QString::fromLatin1(MainWindowTitle))
{
    m_receiver.setHandler([this](const AppMessage &Request) {
        if (m_mainForm)
            m_mainForm->HandOffReceived(int(Request.message), Request.fileName);
    });
    if (MainForm.StartupDone())
        StartupDone();
    else
        MainForm.OnStartupDone = [this] {
            StartupDone();
        };

    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        signalPipe[0] = signalPipe[1] = -1;
    if (signalPipe[0] >= 0) {
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        m_signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(m_signalNotifier, &QSocketNotifier::activated, this,
                &RunningInstance::TerminationRequested);
        setHandlers(onTerminationSignal);
    }

    m_probe = qEnvironmentVariableIsSet("QBK_STARTUP_PROBE");
    if (m_probe)
        MainForm.installEventFilter(this);
}

RunningInstance::~RunningInstance()
{
    if (m_signalNotifier)
        setHandlers(SIG_DFL);
    if (m_mainForm && m_mainForm->OnStartupDone)
        m_mainForm->OnStartupDone = nullptr;
}

void RunningInstance::StartupDone()
{
    m_receiver.release();
    if (m_receiver.isListening())
        return;
    // A program that runs on its own because its channel could not be made says so once its
    // window is up, after the messages of the start-up.
    const QString problem = InstanceChannelProblem();
    if (!problem.isEmpty())
        QTimer::singleShot(0, this, [this, problem] {
            if (m_mainForm && m_mainForm->StatusBar)
                m_mainForm->StatusBar->ShowError(QStringLiteral("%s"), {problem});
        });
}

void RunningInstance::TerminationRequested()
{
    char bytes[16];
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], bytes, sizeof bytes);
    // As the close box: the save questions of modified scripts, the Reopen list stored.
    if (m_mainForm)
        m_mainForm->close();
}

bool RunningInstance::eventFilter(QObject *Watched, QEvent *Event)
{
    if (m_probe && Watched == m_mainForm && Event->type() == QEvent::Paint) {
        m_probe = false;
        // Once this paint is done, not when it starts.
        QTimer::singleShot(0, this, [] {
            std::printf("first paint\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QObject::eventFilter(Watched, Event);
}
