#include "AlreadyRunningUnit.h"

#include "AppWindows.h"
#include "Exception.h"
#include "ProjectMainUnit.h"
#include "QBKMainFormUnit.h"
#include "QzSharedMemoryUnit.h"
#include "QzUtilsUnit.h"

#include <QDir>

#include <cstdio>
#include <memory>

static_assert(AppRequest::ExecuteFile == WM_QBK_EXECUTEFILE
                  && AppRequest::EditFile == WM_QBK_EDITFILE
                  && AppRequest::PrintFile == WM_QBK_PRINTFILE
                  && AppRequest::Activate == WM_QBK_ACTIVATE,
              "the channel carries the main window's own message numbers");
static_assert(MaxAppMessageFileName == MaxHandOffFileName
                  && MaxHandOffFileName == SharedMemorySize - 2,
              "a later start, the channel and the shared block count a name alike");

namespace {

// No window of this start exists to show an error: it goes into a message box.
AlreadyRunningResult failWith(const QString &message)
{
    ShowErrorBox(QStringLiteral("%s"), {message});
    return AlreadyRunningResult::Failed;
}

} // namespace

AlreadyRunningResult AlreadyRunning(const QStringList &arguments)
{
    const AppWindow window = FindAppWindow(QString::fromLatin1(MainWindowClassName),
                                           QString::fromLatin1(MainWindowTitle));
    if (!window) {
        // This start runs on its own; it says why where no window can yet.
        if (const QString problem = InstanceChannelProblem(); !problem.isEmpty())
            std::fprintf(stderr, "quillbrook: %s\n", problem.toLocal8Bit().constData());
        return AlreadyRunningResult::NotRunning;
    }
    const HandOffRequest request = MakeHandOffRequest(arguments, QDir::currentPath());
    if (!request.Error.isEmpty())
        return failWith(request.Error);
    if (request.Message == 0)
        return AlreadyRunningResult::Running;
    std::unique_ptr<QzSharedMemory> block;
    if (request.Message != WM_QBK_ACTIVATE) {
        // The request carries the name too, and the running instance takes it from there: a
        // block that cannot be made or written (one another program holds) stops nothing.
        // The name's length was checked against the block already.
        try {
            block = std::make_unique<QzSharedMemory>(SharedBlockName(), SharedMemorySize);
            block->WriteString(request.FileName);
        } catch (const Exception &) {
            block.reset();
        }
    }
    // Posted once the block holds the name, where it could be written; the block is released
    // after the acknowledgement, while the running instance keeps its own hold on it.
    if (!PostAppMessage(window, quint32(request.Message), 0, 0, request.FileName))
        return failWith(QStringLiteral("The running Quillbrook did not take the request"));
    return AlreadyRunningResult::Running;
}

int AlreadyRunningExitCode(AlreadyRunningResult result)
{
    return result == AlreadyRunningResult::Failed ? 1 : 0;
}
