#include "ProjectMainUnit.h"

#include "AlreadyRunningUnit.h"
#include "Application.h"
#include "DatabaseInterfaceUnit.h"
#include "Exception.h"
#include "MenuFormUnit.h"
#include "QBDDMUnit.h"
#include "QBKMainFormUnit.h"
#include "QzSettingsUnit.h"
#include "QzUtilsUnit.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

ProgramObjects::ProgramObjects() = default;

ProgramObjects::~ProgramObjects()
{
    Destroy();
}

void ProgramObjects::Create(const QStringList &Arguments)
{
    Database = std::make_unique<TDatabaseInterface>();
    DatabaseInterface = Database.get();
    MainForm = std::make_unique<TQBKMainForm>();
    QBKMainForm = MainForm.get();
    if (Application *app = Application::instance())
        app->setMainForm(MainForm.get());
    MainForm->CommandLine = Arguments;
    MainForm->FormCreate();
    // Made after the main window, whose menu bar and pop-ups it holds.
    Menus = std::make_unique<TMenuForm>();
    MenuForm = Menus.get();
    Menus->BuildMenus();
    MainForm->AttachMenus(Menus.get());
    Runner = std::make_unique<TQBDDM>();
    QBDDM = Runner.get();
}

void ProgramObjects::Destroy()
{
    MainForm.reset();
    Menus.reset();
    Runner.reset();
    Database.reset();
}

int ProjectMain(int &argc, char **argv)
{
    Application app(argc, argv);
    app.setApplicationName(QStringLiteral("quillbrook"));
    try {
        InitSettings();
    } catch (const Exception &error) {
        ShowErrorBox(QStringLiteral("%s"), {error.Message});
        return 1;
    }
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const AlreadyRunningResult running = AlreadyRunning(arguments);
    if (running != AlreadyRunningResult::NotRunning) {
        SaveSettingsAtExit();
        return AlreadyRunningExitCode(running);
    }

    app.Title = QStringLiteral("QBK");
    ProgramObjects objects;
    objects.Create(arguments);
    TQBKMainForm *mainForm = objects.MainForm.get();

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        mainForm->move(area.center() - mainForm->rect().center());
    }
    mainForm->show();
    int exitCode = app.exec();

    try {
        SaveSettingsAtExit();
    } catch (const Exception &error) {
        ShowErrorBox(QStringLiteral("%s"), {error.Message});
        exitCode = exitCode ? exitCode : 1;
    }
    objects.Destroy();
    return exitCode;
}
