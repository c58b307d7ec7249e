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

const QByteArray Shipped = "[Macro.Tabs]\n"
                           "Queries=Queries\n"
                           "\n"
                           "[Queries]\n"
                           "old o=\"SELECT 1\"\n"
                           "\n"
                           "[Abbreviations]\n"
                           "o=Queries:old o\n";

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
    manager.SaveMacro("Queries", "new n", "n", "SELECT 2");
    {
        const ModalDialogDriver<TRenameMacroForm> driver(
            RenameMacroForm, [](TRenameMacroForm &form) {
                ModalDialogDriver<TRenameMacroForm>::typeInto(form.NewName, "older");
                QTest::mouseClick(form.Button1, Qt::LeftButton);
            });
        manager.RenameMacro("Queries", "old o");
    }
    manager.DeleteMacro("Queries", "new n");
    manager.SaveMacro("Queries", "kept k", "k", "SELECT 3");
    EXPECT_EQ(bench.lines("Queries"), (QStringList {"kept  (k)", "older"}));
    EXPECT_EQ(bench.macroBytes(), Shipped) << "the program's file is left as shipped";
    EXPECT_EQ(manager.MacroFileName(), userFile);

    const IniDocument copy = IniFile(userFile).read();
    EXPECT_EQ(copy.readString("Macro.Tabs", "Queries", QString()), "Queries");
    EXPECT_EQ(copy.readSectionKeys("Queries"), (QStringList {"older", "kept k"}));
    EXPECT_EQ(copy.readString("Abbreviations", "o", QString()), "Queries:older");
    EXPECT_EQ(copy.readString("Abbreviations", "k", QString()), "Queries:kept k");

    // The next start reads the user's copy: its macros and its abbreviations.
    QzTabbedList nextTabs;
    MacroManager next(&nextTabs);
    next.LoadMacroTabs();
    QString text;
    next.ReadMacroText("Queries", "kept k", text);
    EXPECT_EQ(text, "SELECT 3");
    QString target;
    EXPECT_TRUE(next.Abbreviations().Lookup("k", target));
    EXPECT_EQ(target, "Queries:kept k");
}

} // namespace
