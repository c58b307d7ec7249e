#include "ScriptRunGuardUnit.h"

#include "QzTabbedEditUnit.h"
#include "QzUtilsUnit.h"

namespace {

// The program runs on one thread, and a run started from inside another run's message loop
// is what the guard exists to refuse, so one run for the whole program is the truth.
const ScriptRunGuard *current = nullptr;

} // namespace

ScriptRunGuard::ScriptRunGuard(const QObject *Owner)
{
    CheckNoScriptRunning();
    m_owner = Owner;
    current = this;
}

ScriptRunGuard::~ScriptRunGuard()
{
    current = nullptr;
}

bool ScriptRunGuard::Busy()
{
    return current != nullptr;
}

bool ScriptRunGuard::IsRunning(const QObject *Owner)
{
    // The owner is remembered through a guarded pointer, so an object that later takes the
    // address of a freed editor is never taken for it.
    return current != nullptr && Owner != nullptr && current->m_owner == Owner;
}

void CheckNoScriptRunning()
{
    if (ScriptRunGuard::Busy())
        ReportError(QStringLiteral("A script is already running"));
}

namespace {

const char *const CannotClose = "Cannot close a script while it is running";

} // namespace

void CheckNoScriptRunningToClose()
{
    if (ScriptRunGuard::Busy())
        ReportError(QString::fromLatin1(CannotClose));
}

bool CanCloseScriptEdit(QzTabbedEditorEdit *Edit)
{
    if (ScriptRunGuard::IsRunning(Edit))
        ReportError(QString::fromLatin1(CannotClose));
    return true;
}

void GuardScriptEditor(QzTabbedEditor &Editor)
{
    Editor.CanCloseEdit = CanCloseScriptEdit;
}
