#include "AlreadyRunningUnit.h"

#include "AppWindows.h"
#include "Exception.h"
#include "QzSharedMemoryUnit.h"
#include "QzUtilsUnit.h"

#include <QFileInfo>

#include <array>

namespace {

struct Switch
{
    const char *text;
    quint32 message;
};

// In the order they are tried.
constexpr std::array<Switch, 3> Switches {{
    {"-X", WM_QBK_EXECUTEFILE},
    {"-P", WM_QBK_PRINTFILE},
    {"-E", WM_QBK_EDITFILE},
}};

// Shows a failure in a message box: no window of this start exists to show it.
AlreadyRunningResult failWith(const QString &fmt, const ArgList &args = {})
{
    try {
        ReportError(fmt, args);
    } catch (const EAbort &) {
        // ReportError ends with the silent abort once it has shown the error; here the
        // start ends with a result instead, so that the abort never leaves main.
    }
    return AlreadyRunningResult::Failed;
}

AlreadyRunningResult post(const AppWindow &window, quint32 message, const QString &fileName = {})
{
    if (PostAppMessage(window, message, 0, 0, fileName))
        return AlreadyRunningResult::Running;
    return failWith(QStringLiteral("The running Quillbrook did not take the request"));
}

} // namespace

AlreadyRunningResult AlreadyRunning(const QStringList &arguments)
{
    const AppWindow window = FindAppWindow(QString::fromLatin1(MainWindowClassName),
                                           QString::fromLatin1(MainWindowTitle));
    if (!window)
        return AlreadyRunningResult::NotRunning;
    if (arguments.isEmpty())
        return post(window, WM_QBK_ACTIVATE);

    for (const Switch &option : Switches) {
        if (!SameTrimmedText(arguments.first(), QString::fromLatin1(option.text)))
            continue;
        if (arguments.size() < 2 || arguments[1].isEmpty())
            return failWith(QStringLiteral("%s command line parameter with no file specified"),
                            {QString::fromLatin1(option.text)});
        // The running instance has a working folder of its own: a relative name would
        // name another file there.
        const QString fileName = QFileInfo(arguments[1]).absoluteFilePath();
        try {
            QzSharedMemory block(QString::fromLatin1(SharedMemoryName), SharedMemorySize);
            block.WriteString(fileName);
            // Posted only once the block holds the name; the block is released after the
            // acknowledgement, while the running instance keeps its own hold on it.
            return post(window, option.message, fileName);
        } catch (const EAbort &) {
            return AlreadyRunningResult::Failed;
        } catch (const Exception &error) {
            return failWith(QStringLiteral("%s"), {error.Message});
        }
    }
    return AlreadyRunningResult::Running;
}

int AlreadyRunningExitCode(AlreadyRunningResult result)
{
    return result == AlreadyRunningResult::Failed ? 1 : 0;
}
