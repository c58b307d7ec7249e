// Where the macro manager finds and writes MACROS.INI for a user of an installed program,
// whose program folder is not theirs to write.
#include "MacroManagerUnit.h"

#include "IniFile.h"
#include "MacroTestBench.h"
#include "ModalDialogDriver.h"
#include "OrdinaryUser.h"
#include "QzStringMapUnit.h"
#include "QzUserCopyUnit.h"
#include "RenameMacroUnit.h"
#include "TestFiles.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The one default tab, as a file without a tab list gives it.
const QByteArray Shipped = "[Default]\n"
                           "old o=\"SELECT 1\"\n"
                           "[Abbreviations]\n"
                           "o=Default:old o\n";

TEST(MacroUserCopyTest, AUserOfAnInstalledProgramKeepsMacrosInTheirOwnCopy)
{
    if (!RunsAsOrdinaryUser())
        return;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ScopedConfigHome configHome(home.filePath("config"));
    MacroTestBench bench(Shipped);
    const ReadOnlyFolders installed({bench.programDir.filePath("MACROS"), bench.programDir.path()});
    MacroManager &manager = bench.create();
    const QString userFile = UserCopy::userFileName("MACROS/MACROS.INI");
    EXPECT_EQ(manager.MacroFileName(), bench.macroFile());

    // Saving, renaming and deleting each work, on a copy of the shipped file.
    manager.SaveMacro("Default", "new n", "n", "SELECT 2");
    {
        const ModalDialogDriver<TRenameMacroForm> driver(
            RenameMacroForm, [](TRenameMacroForm &form) {
                ModalDialogDriver<TRenameMacroForm>::typeInto(form.NewName, "older");
                QTest::mouseClick(form.Button1, Qt::LeftButton);
            });
        manager.RenameMacro("Default", "old o");
    }
    manager.DeleteMacro("Default", "new n");
    manager.SaveMacro("Default", "kept k", "k", "SELECT 3");
    EXPECT_EQ(bench.lines("Default"), (QStringList {"kept  (k)", "older"}));
    EXPECT_EQ(bench.macroBytes(), Shipped) << "the program's file is left as shipped";
    EXPECT_EQ(manager.MacroFileName(), userFile);

    const IniDocument copy = IniFile(userFile).read();
    EXPECT_EQ(copy.readSectionKeys("Default"), (QStringList {"older", "kept k"}));
    EXPECT_EQ(copy.readString("Abbreviations", "o", QString()), "Default:older");
    EXPECT_EQ(copy.readString("Abbreviations", "k", QString()), "Default:kept k");

    // The next start reads the user's copy: its macros and its abbreviations.
    QzTabbedList nextTabs;
    MacroManager next(&nextTabs);
    next.LoadMacroTabs();
    QString text;
    next.ReadMacroText("Default", "kept k", text);
    EXPECT_EQ(text, "SELECT 3");
    QString target;
    EXPECT_TRUE(next.Abbreviations().Lookup("k", target));
    EXPECT_EQ(target, "Default:kept k");
}

} // namespace
