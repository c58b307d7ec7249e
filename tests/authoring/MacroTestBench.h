#pragma once

// What the macro manager works in: a program folder of the test's own (QBK_PROGRAM_DIR) with
// MACROS/MACROS.INI as the test writes it, QBK.INI and the settings in a current folder of
// its own, and a window that stands for the main window: the macro tabs "Macrotabs" (sorted,
// as the main window's form has them), a script editor and a status bar.

#include "Application.h"
#include "CompletionFormUnit.h"
#include "EditControl.h"
#include "MacroManagerUnit.h"
#include "QzSettingsUnit.h"
#include "QzStatusBarUnit.h"
#include "QzTabbedEditUnit.h"
#include "QzTabbedListUnit.h"
#include "SQLKeywordUnit.h"
#include "SystemBeep.h"
#include "TabPages.h"
#include "TestFiles.h"
#include "UserDialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <stdexcept>

class MacroTestBench
{
public:
    // MACROS.INI holds Bytes; with a null Bytes there is a MACROS folder but no file, and
    // without withFolder not even the folder.
    explicit MacroTestBench(const QByteArray &bytes, bool withFolder = true)
    {
        if (!programDir.isValid() || !workDir.isValid())
            throw std::runtime_error("no temporary folder");
        previousProgramDir = qgetenv("QBK_PROGRAM_DIR");
        qputenv("QBK_PROGRAM_DIR", programDir.path().toUtf8());
        previousDir = QDir::currentPath();
        QDir::setCurrent(programDir.path());
        writeAll(programDir.filePath("QBK.INI"), "[Settings]\r\n");
        InitSettings();
        AppSettings->Get("WorkDir")->SetValue(workDir.path());
        if (withFolder)
            QDir(programDir.path()).mkdir("MACROS");
        if (!bytes.isNull())
            writeAll(macroFile(), bytes);

        window.setObjectName("QBKMainForm");
        window.resize(700, 500);
        auto *layout = new QVBoxLayout(&window);
        tabs = new QzTabbedList(&window);
        tabs->setObjectName("Macrotabs");
        tabs->setSorted(true);
        layout->addWidget(tabs);
        edit = new QzEdit(&window);
        edit->setObjectName("Script");
        layout->addWidget(edit);
        statusBar = new QzStatusBar(&window);
        layout->addWidget(statusBar);
        Application::instance()->setActiveFormForTesting(&window);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            throw std::runtime_error("the window is not shown");
    }

    ~MacroTestBench()
    {
        manager.reset();
        lookup.reset();
        delete completionForm;
        ObjectMacroTextHook = nullptr;
        Application::instance()->setActiveFormForTesting(nullptr);
        if (AppSettings)
            SaveSettingsAtExit();
        QDir::setCurrent(previousDir);
        if (previousProgramDir.isNull())
            qunsetenv("QBK_PROGRAM_DIR");
        else
            qputenv("QBK_PROGRAM_DIR", previousProgramDir);
    }

    MacroTestBench(const MacroTestBench &) = delete;
    MacroTestBench &operator=(const MacroTestBench &) = delete;

    // What the error handler of the main window would show last; empty when nothing was.
    QString lastBoxText() const
    {
        return dialogs->shown.empty() ? QString() : dialogs->shown.back().text;
    }

    // The manager as the main window makes it: created, its tabs built, and every character
    // typed into the script handed to it first.
    MacroManager &create()
    {
        manager = std::make_unique<MacroManager>(tabs);
        manager->LoadMacroTabs();
        // As the main window's key handler: a failing command is reported and the key goes on.
        edit->OnKeyPress = [this](QObject *, QChar &key) {
            RunCommand([&] { manager->HandleEditKey(edit->Control(), key); });
            if (afterMacroManager)
                RunCommand([&] { afterMacroManager(key); });
        };
        return *manager;
    }

    // Completion as the main window wires it: the keyword window, a lookup over these
    // keywords showing its candidate there, and every typed character handed to the lookup
    // after the macro manager.
    SQLKeywordLookup &withKeywords(const QStringList &keywords)
    {
        QByteArray bytes;
        for (const QString &keyword : keywords)
            bytes += keyword.toUtf8() + "\r\n";
        const QString file = programDir.filePath("SQLKWORD.TXT");
        writeAll(file, bytes);
        return withKeywordFile(file);
    }
    SQLKeywordLookup &withKeywordFile(const QString &file)
    {
        completionForm = new TCompletionForm(&window);
        dictionary = std::make_unique<SQLKeywordDictionary>(file);
        lookup = std::make_unique<SQLKeywordLookup>(*dictionary);
        lookup->SetDisplay(KeywordDisplayControl());
        manager->SetKeywordLookup(lookup.get());
        afterMacroManager = [this](QChar &key) {
            lookup->KeyPress(edit->Control(), key);
        };
        return *lookup;
    }

    QString macroFile() const { return programDir.filePath("MACROS/MACROS.INI"); }
    QByteArray macroBytes() const { return readBytes(macroFile()); }

    QStringList tabCaptions() const { return TabCaptions(*tabs); }
    QStringList pageNames() const { return PageNames(*tabs); }
    QStringList lines(const QString &tab) const
    {
        QStringList texts;
        const QzListBox *list = tabs->ListByName(tab);
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    EditControl &control() const { return edit->Control(); }
    QString script() const { return edit->Control().text(); }
    int caret() const { return edit->Control().selStart(); }
    QString shownMessage() const { return statusBar->text().trimmed(); }

    // Types into the script as a user does: "\n" is Enter, "\t" Tab, "\b" Backspace, "\x01"
    // Ctrl+Home (the caret moves to the start of the script).
    void type(const QString &keys) const
    {
        edit->setFocus();
        for (const QChar c : keys) {
            if (c == u'\n')
                QTest::keyClick(edit, Qt::Key_Return);
            else if (c == u'\t')
                QTest::keyClick(edit, Qt::Key_Tab);
            else if (c == u'\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else if (c == u'\x01')
                QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
            else
                QTest::keyClicks(edit, QString(c));
        }
    }

    QTemporaryDir programDir;
    QTemporaryDir workDir;
    QByteArray previousProgramDir;
    QString previousDir;
    ScopedScriptedDialogs dialogs;
    QWidget window;
    QzTabbedList *tabs = nullptr;
    QzEdit *edit = nullptr;
    QzStatusBar *statusBar = nullptr;
    std::unique_ptr<MacroManager> manager;
    TCompletionForm *completionForm = nullptr;
    std::unique_ptr<SQLKeywordDictionary> dictionary;
    std::unique_ptr<SQLKeywordLookup> lookup;
    ScopedRecordingBeep beeps;
    // What the main window hands each typed character to after the macro manager.
    std::function<void(QChar &key)> afterMacroManager;
};
