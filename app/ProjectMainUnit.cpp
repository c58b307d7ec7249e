#include "ProjectMainUnit.h"

#include "AlreadyRunningUnit.h"
#include "Application.h"
#include "DatabaseInterfaceUnit.h"
#include "Exception.h"
#include "MenuFormUnit.h"
#include "QBDDMUnit.h"
#include "QBKMainFormUnit.h"
#include "QzSettingsUnit.h"
#include "QzSharedMemoryUnit.h"
#include "QzUtilsUnit.h"
#include "RunningInstanceUnit.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

HandOffRequest MakeHandOffRequest(const QStringList &Arguments, const QString &CurrentDir)
{
    HandOffRequest request;
    if (Arguments.isEmpty()) {
        request.Message = WM_QBK_ACTIVATE;
        return request;
    }
    static const struct
    {
        const char *option;
        int message;
    } switches[] = {{"-X", WM_QBK_EXECUTEFILE}, {"-P", WM_QBK_PRINTFILE}, {"-E", WM_QBK_EDITFILE}};
    for (const auto &candidate : switches) {
        const QString option = QString::fromLatin1(candidate.option);
        if (!SameTrimmedText(Arguments.first(), option))
            continue;
        if (Arguments.size() < 2) {
            request.Error
                = option + QStringLiteral(" command line parameter with no file specified");
            return request;
        }
        // The running instance has a folder of its own: a relative name would find another
        // file there, or none.
        const QString name = QDir::cleanPath(QDir(CurrentDir).absoluteFilePath(Arguments.at(1)));
        // Counted in UTF-8 bytes, as the shared block and the channel count it.
        if (name.toUtf8().size() > MaxHandOffFileName || name.contains(QChar(u'\0'))) {
            request.Error = QStringLiteral("string too long");
            return request;
        }
        request.Message = candidate.message;
        request.FileName = name;
        return request;
    }
    return request;
}

ProgramObjects::ProgramObjects() = default;

ProgramObjects::~ProgramObjects()
{
    Destroy();
}

void ProgramObjects::Create(const QStringList &Arguments)
{
    // Made before the window, because FormCreate lists the databases through this global.
    Database = std::make_unique<TDatabaseInterface>();
    DatabaseInterface = Database.get();
    MainForm = std::make_unique<TQBKMainForm>();
    QBKMainForm = MainForm.get();
    if (Application *app = Application::instance())
        app->setMainForm(MainForm.get());
    // FormCreate leaves the arguments alone; ProcessCommandLine reads them after the window has
    // been shown.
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
    // The window goes first, so its destructor runs while the menus and the two modules still
    // exist. ProjectMain calls this before the destructor does; the second call finds null
    // pointers and does nothing.
    MainForm.reset();
    Menus.reset();
    Runner.reset();
    Database.reset();
}

bool AlreadyRunning(const QStringList &Arguments, int &ExitCode)
{
    const AlreadyRunningResult result = AlreadyRunning(Arguments);
    ExitCode = AlreadyRunningExitCode(result);
    return result != AlreadyRunningResult::NotRunning;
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
    int exitCode = 0;
    if (AlreadyRunning(arguments, exitCode)) {
        SaveSettingsAtExit();
        return exitCode;
    }

    app.Title = QStringLiteral("QBK");
    ProgramObjects objects;
    objects.Create(arguments);
    TQBKMainForm *mainForm = objects.MainForm.get();
    RunningInstance instance(*mainForm);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        mainForm->move(area.center() - mainForm->rect().center());
    }
    mainForm->show();
    exitCode = app.exec();

    try {
        SaveSettingsAtExit();
    } catch (const Exception &error) {
        ShowErrorBox(QStringLiteral("%s"), {error.Message});
        // A failed save turns 0 into 1 but keeps a code that already tells of an error: 3 stays 3.
        exitCode = exitCode ? exitCode : 1;
    }
    objects.Destroy();
    return exitCode;
}
