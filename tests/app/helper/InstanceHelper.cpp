// A start of the program reduced to its hand-off, for the tests of the single instance.
//
//   qbk_instance_helper serve LOG [HOLD_MS]
//       Becomes the running instance as the main window does (the lock, the shared block,
//       the receiver), writes LOG.ready once it listens, releases its receiver after HOLD_MS
//       and appends one line per request to LOG: message, file name, shared block text.
//       Exit code 3 when another instance runs. Runs until killed.
//   qbk_instance_helper send ARGS...
//       A second start: AlreadyRunning(ARGS). Each message box is printed to standard
//       output as "box: TEXT". Exit code 0 Running, 1 Failed, 2 NotRunning.
#include "AlreadyRunningUnit.h"
#include "AppWindows.h"
#include "Application.h"
#include "QBKMainFormUnit.h"
#include "QzSharedMemoryUnit.h"
#include "UserDialogs.h"

#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

class PrintedDialogs : public ScriptedUserDialogs
{
public:
    void showMessage(const QString &caption, const QString &text, Icon icon) override
    {
        ScriptedUserDialogs::showMessage(caption, text, icon);
        std::printf("box: %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    }
};

int serve(const QString &logName, int holdMs)
{
    if (FindAppWindow(QString::fromLatin1(MainWindowClassName),
                      QString::fromLatin1(MainWindowTitle)))
        return 3;
    QzSharedMemory block(SharedBlockName(), SharedMemorySize);
    AppWindowReceiver receiver(QString::fromLatin1(MainWindowClassName),
                               QString::fromLatin1(MainWindowTitle));
    if (!receiver.isListening())
        return 4;
    receiver.setHandler([&](const AppMessage &request) {
        QFile log(logName);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        log.write(QString(QString::number(request.message) + u'|' + request.fileName + u'|'
                          + block.ReadString() + u'\n')
                      .toUtf8());
    });
    QTimer::singleShot(holdMs, &receiver, [&] { receiver.release(); });
    QFile ready(logName + QStringLiteral(".ready"));
    if (!ready.open(QIODevice::WriteOnly))
        return 5;
    ready.close();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString mode = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (mode == u"serve" && !arguments.isEmpty())
        return serve(arguments[0], arguments.size() > 1 ? arguments[1].toInt() : 0);
    if (mode == u"send") {
        setUserDialogs(std::make_unique<PrintedDialogs>());
        const AlreadyRunningResult result = AlreadyRunning(arguments);
        return result == AlreadyRunningResult::NotRunning ? 2 : AlreadyRunningExitCode(result);
    }
    std::fprintf(stderr, "usage: qbk_instance_helper serve LOG [HOLD_MS] | send ARGS...\n");
    return 64;
}
