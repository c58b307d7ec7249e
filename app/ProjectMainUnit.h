#pragma once

#include <QString>
#include <QStringList>

#include <memory>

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
