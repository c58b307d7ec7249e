#pragma once

// The whole program in the test's process, created as the entry creates it: a program folder,
// QBK.INI in the current folder, an alias file and a shared-block name of the test's own, the
// four long-lived objects, and the main window shown offscreen until its start-up is done.

#include "Application.h"
#include "DatabaseInterfaceUnit.h"
#include "EngineTestDatabase.h"
#include "MenuFormUnit.h"
#include "ProgramPrinter.h"
#include "ProjectMainUnit.h"
#include "QBKMainFormUnit.h"
#include "QzSettingsUnit.h"
#include "QzStatusBarUnit.h"
#include "QzTabbedEditUnit.h"
#include "RunningInstanceUnit.h"
#include "SystemBeep.h"
#include "TabPages.h"
#include "TestFiles.h"
#include "UserDialogs.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

class Workbench
{
public:
    // Settings is what QBK.INI's section holds at start ("Name=Value" lines).
    explicit Workbench(TestDriver driver = TestDriver::SQLite, const QByteArray &settings = {})
        : database(driver)
    {
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        previousDir = QDir::currentPath();
        QDir::setCurrent(folder.path());
        QDir(folder.path()).mkdir(QStringLiteral("MACROS"));
        setEnv("QBK_PROGRAM_DIR", folder.path());
        setEnv("QBK_KEYFILE", folder.filePath(QStringLiteral("QBK.KEY")));
        // The instance's own lock, socket and shared block.
        setEnv("QBK_INSTANCE",
               QStringLiteral("qbk-test-%1").arg(QRandomGenerator::global()->generate64(), 0, 16));
        writeAll(folder.filePath(QStringLiteral("QBK.INI")), "[Settings]\r\n" + settings);
        writeAll(folder.filePath(QStringLiteral("SQLKWORD.TXT")),
                 "create\r\ndelete\r\nfrom\r\ninsert\r\nselect\r\nupdate\r\nwhere\r\n");
        InitSettings();
        // Whatever the program prints lands in the test's folder.
        ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
        ProgramPrinter().setOutputFileName(path(QStringLiteral("printed.pdf")));
    }

    ~Workbench()
    {
        Application::instance()->setActiveFormForTesting(nullptr);
        instance.reset();
        objects.Destroy();
        SaveSettingsAtExit();
        QDir::setCurrent(previousDir);
    }

    Workbench(const Workbench &) = delete;
    Workbench &operator=(const Workbench &) = delete;

    // Creates the objects, shows the window and waits for the start-up that follows.
    void start(const QStringList &arguments = {})
    {
        objects.Create(arguments);
        main = objects.MainForm.get();
        menus = objects.Menus.get();
        programTerminate = main->Terminate;
        main->Terminate = [this] {
            ++terminated;
        };
        // As the entry does: later starts hand their requests to this window.
        instance = std::make_unique<RunningInstance>(*main);
        Application::instance()->setActiveFormForTesting(main);
        main->show();
        if (!QTest::qWaitForWindowExposed(main))
            ADD_FAILURE() << "the main window was never exposed";
        if (!QTest::qWaitFor([this] { return main->StartupDone(); }, 5000))
            ADD_FAILURE() << "the start-up never ran";
    }

    // Ends the program as the entry does once its message loop is over, QBK.INI written,
    // and starts it again over the same folder and settings file.
    void restart(const QStringList &arguments = {})
    {
        Application::instance()->setActiveFormForTesting(nullptr);
        instance.reset();
        objects.Destroy();
        main = nullptr;
        menus = nullptr;
        SaveSettingsAtExit();
        InitSettings();
        start(arguments);
    }

    QString path(const QString &name) const { return folder.filePath(name); }
    QString file(const QString &name, const QByteArray &bytes) const
    {
        writeAll(path(name), bytes);
        return path(name);
    }

    // The status bar's message without the blanks a left-justified bar puts in front.
    QString status() const { return main->StatusBar->text().trimmed(); }
    QStringList tabCaptions() const { return TabCaptions(*main->EditTabs); }
    QzTabbedEditorEdit *edit() const { return main->EditTabs->ActiveEdit(); }
    QAction *action(const char *name) const
    {
        return menus->findChild<QAction *>(QString::fromLatin1(name));
    }

    EngineTestDatabase database;
    QTemporaryDir folder;
    // No message box or question of the program waits for a user: the test answers them.
    ScopedScriptedDialogs dialogs;
    ScopedRecordingBeep beeps;
    ProgramObjects objects;
    std::unique_ptr<RunningInstance> instance;
    TQBKMainForm *main = nullptr;
    TMenuForm *menus = nullptr;
    int terminated = 0;
    // What the program's own window does to end the message loop; the test's counter stands
    // in for it unless a test puts it back.
    std::function<void()> programTerminate;

private:
    static void setEnv(const char *name, const QString &value) { qputenv(name, value.toUtf8()); }

    QString previousDir;
};
