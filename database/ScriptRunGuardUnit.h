#pragma once

#include <QPointer>

class QObject;
class QzTabbedEditor;
class QzTabbedEditorEdit;

// One script runs at a time. A run lets the message loop run before every statement, so
// every command that a running script must not meet asks here first: a second run, and
// closing or freeing the editor whose lines are running. Edits to that editor are fine;
// the runner reads its text anew before each statement.
class ScriptRunGuard
{
public:
    // Marks a run of the lines of Owner (the editor; none for lines held in memory) as in
    // progress until the guard goes. While another run is in progress it reports "A script
    // is already running" and ends the command with the silent abort instead.
    explicit ScriptRunGuard(const QObject *Owner);
    ~ScriptRunGuard();

    ScriptRunGuard(const ScriptRunGuard &) = delete;
    ScriptRunGuard &operator=(const ScriptRunGuard &) = delete;

    static bool Busy();
    // True while the lines of Owner are running.
    static bool IsRunning(const QObject *Owner);

private:
    QPointer<const QObject> m_owner;
};

// What a run command does first: while a script runs, the report "A script is already
// running" and the silent abort.
void CheckNoScriptRunning();

// What a command that closes scripts or the program does first: while a script runs, the
// report "Cannot close a script while it is running" and the silent abort. Closing another
// script than the running one is refused too: the run's message loop must not meet the
// editor's tabs changing under it, nor the program ending.
void CheckNoScriptRunningToClose();

// For QzTabbedEditor::CanCloseEdit: an edit whose lines are running is not closed; the
// refusal is reported as "Cannot close a script while it is running" and the close ends
// with the silent abort.
bool CanCloseScriptEdit(QzTabbedEditorEdit *Edit);
// Makes every close and discard of the editor's tabs ask CanCloseScriptEdit.
void GuardScriptEditor(QzTabbedEditor &Editor);
