#pragma once

// The second start's side of the single-instance hand-off: a start that finds the main
// window of a running instance hands it the request of its command line and ends without
// making a window of its own.

#include <QString>
#include <QStringList>

// The main window's identity, as the running instance shows it and a second start seeks it.
inline constexpr char MainWindowClassName[] = "TQBKMainForm";
inline constexpr char MainWindowTitle[] = "Quillbrook";
// The size of the shared block that carries the file name of a hand-off.
inline constexpr int SharedMemorySize = 512;

enum class AlreadyRunningResult {
    // No instance runs: this start goes on and becomes the running instance (it now holds
    // the instance lock; RunningInstance listens under it once the main window exists).
    NotRunning,
    // An instance runs and took the request, or the arguments asked for nothing it is
    // handed (a first argument that is not -X, -E or -P): end with exit code 0.
    Running,
    // An instance runs, and the request could not be made or delivered: the error has been
    // shown in a message box; end with exit code 1.
    Failed,
};

// Looks for the running instance and hands it the request that MakeHandOffRequest makes of
// arguments (the command line without the program's name): WM_QBK_ACTIVATE for none; for a
// leading -X, -E or -P the matching request with the file made absolute, written to the
// shared block (SharedBlockName) before the request is sent, and carried in the request
// too. A block that cannot be made or written is passed over: the running instance takes
// the name from the request. Raises nothing: every error (a switch without a file, a file
// name of more than MaxHandOffFileName UTF-8 bytes, "string too long", an instance that does
// not answer) is shown in a message box and gives Failed. When the channel cannot be used
// (InstanceChannelProblem) the start runs on its own, NotRunning, and says why on standard
// error. Needs the application object for the message box.
// ProjectMain:
//
//     switch (AlreadyRunning(arguments)) {
//     case AlreadyRunningResult::Running: return 0;
//     case AlreadyRunningResult::Failed: return 1;
//     case AlreadyRunningResult::NotRunning: break; // go on and make the windows
//     }
AlreadyRunningResult AlreadyRunning(const QStringList &arguments);

// The exit code that ends a start for a result other than NotRunning.
int AlreadyRunningExitCode(AlreadyRunningResult result);
