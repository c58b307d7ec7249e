#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// What a later start hands to the running instance: one of the hand-off messages, or none
// (Message 0), with the file name made absolute against the later start's own folder, or the
// error that ends the later start instead.
struct HandOffRequest
{
    int Message = 0;
    QString FileName;
    QString Error;
};

// The request that the arguments of a later start make. The first argument decides: -X, -P
// or -E (trimmed, any letter case) with the file after it; no arguments at all ask the running
// instance to show itself; anything else hands nothing over.
HandOffRequest MakeHandOffRequest(const QStringList &Arguments, const QString &CurrentDir);

// True when an instance is running already, whether or not a request was handed to it; the
// start then ends with ExitCode (1 after an error, shown in a message box).
bool AlreadyRunning(const QStringList &Arguments, int &ExitCode);

class TDatabaseInterface;
class TMenuForm;
class TQBDDM;
class TQBKMainForm;

// The four objects that live for the whole run, each held in its global variable while it
// exists: created in the order the main window's wiring needs, destroyed in reverse.
class ProgramObjects
{
public:
    ProgramObjects();
    ~ProgramObjects();
    ProgramObjects(const ProgramObjects &) = delete;
    ProgramObjects &operator=(const ProgramObjects &) = delete;

    // The connection module, the main window (its creation steps run), the menu holder
    // (its menus bound to the window) and the execution module. Arguments are the running
    // instance's own, for the start-up that follows the window's first show.
    void Create(const QStringList &Arguments);
    void Destroy();

    std::unique_ptr<TDatabaseInterface> Database;
    std::unique_ptr<TQBKMainForm> MainForm;
    std::unique_ptr<TMenuForm> Menus;
    std::unique_ptr<TQBDDM> Runner;
};

// The program: settings, the single-instance check, the four long-lived objects, the
// message loop, and the settings written at the end.
int ProjectMain(int &argc, char **argv);
