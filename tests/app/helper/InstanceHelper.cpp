// A start of the program reduced to its hand-off, for the tests of the single instance.
//
//   qbk_instance_helper serve LOG [HOLD_MS]
//       Becomes the running instance as the main window does (the lock, the shared block,
//       the receiver), writes LOG.ready once it listens, releases its receiver after HOLD_MS
//       and appends one line per request to LOG: message, file name, shared block text.
//       The block's text is "-" when the block could not be had. Exit code 3 when another
//       instance runs, 4 when it runs on its own (no channel). Runs until killed.
//   qbk_instance_helper send ARGS...
//       A second start: AlreadyRunning(ARGS). Each message box is printed to standard
//       output as "box: TEXT". Exit code 0 Running, 1 Failed, 2 NotRunning.
//   qbk_instance_helper squat READY [KEY]
//       Holds a shared block of 16 bytes, too small for a hand-off: the program's own block
//       (SharedBlockName) or, with KEY, the Qt key KEY; writes READY once it holds it. Runs
//       until killed.
//   QBK_TEST_OPEN_FILES=N lowers the process's limit of open files to N first;
//   QBK_TEST_SPARE_FILES=N leaves serve only N descriptors to spare once it listens.
#include "AlreadyRunningUnit.h"
#include "AppWindows.h"
#include "Application.h"
#include "QBKMainFormUnit.h"
#include "QzSharedMemoryUnit.h"
#include "UserDialogs.h"

#include <QFile>
#include <QTimer>

#include <QSharedMemory>

#include <cstdio>
#include <memory>

#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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

bool markReady(const QString &name)
{
    QFile ready(name);
    return ready.open(QIODevice::WriteOnly);
}

int serve(const QString &logName, int holdMs)
{
    if (FindAppWindow(QString::fromLatin1(MainWindowClassName),
                      QString::fromLatin1(MainWindowTitle)))
        return 3;
    std::unique_ptr<QzSharedMemory> block;
    try {
        block = std::make_unique<QzSharedMemory>(SharedBlockName(), SharedMemorySize);
    } catch (const QzSharedMemError &) {
        // As the main window: the channel still carries the names.
    }
    AppWindowReceiver receiver(QString::fromLatin1(MainWindowClassName),
                               QString::fromLatin1(MainWindowTitle));
    if (!receiver.isListening())
        return 4;
    receiver.setHandler([&](const AppMessage &request) {
        QFile log(logName);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        log.write(QString(QString::number(request.message) + u'|' + request.fileName + u'|'
                          + (block ? block->ReadString() : QStringLiteral("-")) + u'\n')
                      .toUtf8());
    });
    QTimer::singleShot(holdMs, &receiver, [&] { receiver.release(); });
    if (!markReady(logName + QStringLiteral(".ready")))
        return 5;
    if (qEnvironmentVariableIsSet("QBK_TEST_SPARE_FILES")) {
        std::vector<int> taken;
        for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY)) >= 0;)
            taken.push_back(descriptor);
        for (int spare = qEnvironmentVariableIntValue("QBK_TEST_SPARE_FILES");
             spare > 0 && !taken.empty(); --spare) {
            ::close(taken.back());
            taken.pop_back();
        }
    }
    return QCoreApplication::exec();
}

int squat(const QString &readyName, const QString &key)
{
    std::unique_ptr<QzSharedMemory> own;
    QSharedMemory raw;
    if (key.isEmpty()) {
        own = std::make_unique<QzSharedMemory>(SharedBlockName(), 16);
    } else {
        raw.setKey(key);
        if (!raw.create(16))
            return 6;
    }
    return markReady(readyName) ? QCoreApplication::exec() : 5;
}

} // namespace

int main(int argc, char **argv)
{
    if (const int files = qEnvironmentVariableIntValue("QBK_TEST_OPEN_FILES"); files > 0) {
        rlimit limit {};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = rlim_t(files);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    Application app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString mode = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (mode == u"serve" && !arguments.isEmpty())
        return serve(arguments[0], arguments.size() > 1 ? arguments[1].toInt() : 0);
    if (mode == u"squat" && !arguments.isEmpty())
        return squat(arguments[0], arguments.value(1));
    if (mode == u"send") {
        setUserDialogs(std::make_unique<PrintedDialogs>());
        const AlreadyRunningResult result = AlreadyRunning(arguments);
        return result == AlreadyRunningResult::NotRunning ? 2 : AlreadyRunningExitCode(result);
    }
    std::fprintf(stderr,
                 "usage: qbk_instance_helper serve LOG [HOLD_MS] | send ARGS... | "
                 "squat READY [KEY]\n");
    return 64;
}
