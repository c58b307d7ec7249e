#include "MacroManagerUnit.h"

#include "DatabaseInterfaceUnit.h"
#include "EngineTestDatabase.h"
#include "MacroEditorUnit.h"
#include "MacroTestBench.h"
#include "ModalDialogDriver.h"
#include "ObjectListsUnit.h"
#include "QzCodeEditorUnit.h"
#include "QzMacroExpanderUnit.h"
#include "QzStringMapUnit.h"
#include "QzUtilsUnit.h"
#include "RenameMacroUnit.h"
#include "TestErrors.h"
#include "TestFiles.h"
#include "database/LoginDialogDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// ---- Stored form of macro text -------------------------------------------------------------

TEST(MacroTextTest, EscapingKeepsEveryValueOnOneLine)
{
    // The stored form is the text in quotes with any kind of line break written as backslash n and
    // a tab as backslash t. Other backslashes and inner quotes go in as they are, so what counts
    // is that the value stays on one line, not that special characters are escaped in general.
    const struct
    {
        const char *name;
        QString text;
        QString stored;
    } cases[] = {
        {"two lines", "SELECT *\r\nFROM t\r\n", R"("SELECT *\nFROM t\n")"},
        {"a tab", "a\tb", R"("a\tb")"},
        {"a lone line feed", "a\nb", R"("a\nb")"},
        // The character after a lone CR is text, not the rest of a line break.
        {"a lone carriage return", "a\rb", R"("a\nb")"},
        {"backslashes and braces as typed", R"(\{x\} C:\dir {object} \\)",
         R"("\{x\} C:\dir {object} \\")"},
        {"quotes inside", R"(say "hi")", R"("say "hi"")"},
        {"nothing", "", R"("")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeMacroText(c.text), c.stored) << c.name;
}

TEST(MacroTextTest, UnescapingTurnsOnlyLineBreaksAndTabsBack)
{
    // Just the lower-case pairs backslash n and backslash t are turned back. A doubled backslash
    // is passed over as a pair: in \\n the second backslash is already used up, so the n after it
    // does not make a line break.
    const struct
    {
        const char *name;
        QString value;
        QString text;
    } cases[] = {
        {"line break", R"(a\nb)", "a\r\nb"},
        {"tab", R"(a\tb)", "a\tb"},
        {"capital N and T stay", R"(\N\T)", R"(\N\T)"},
        {"a doubled backslash stays, and the n after it is text", R"(\\n)", R"(\\n)"},
        {"escaped braces stay escaped", R"(\{object\})", R"(\{object\})"},
        {"a backslash at the end", R"(C:\)", R"(C:\)"},
        {"symbols untouched", "{fields}{^}", "{fields}{^}"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UnescapeMacroText(c.value), c.text) << c.name;
        // What the editor shows, saved unchanged, is stored as it was.
        EXPECT_EQ(EscapeMacroText(UnescapeMacroText(c.value)), u'"' + c.value + u'"') << c.name;
    }
}

TEST(MacroTextTest, BackslashesBeforeLineBreaksAndTabsComeBackAsTypedAndAreInserted)
{
    const struct
    {
        const char *name;
        QString text;
        QString stored;
        QString inserted;
    } cases[] = {
        {"a backslash at the end of a line", "C:\\\r\nx\r\n", R"("C:\\\Nx\n")", "C:\\\r\nx\r\n"},
        {"a backslash before a tab", "a\\\tb", R"("a\\\Tb")", "a\\\tb"},
        {"an escaped backslash at the end of a line, as before", "C:\\\\\r\n", R"("C:\\\n")",
         "C:\\\r\n"},
        {"an escaped backslash and a lone one", "\\\\\\\r\n", R"("\\\\\N")", "\\\\\r\n"},
        {"a lone line feed after a backslash", "a\\\nb", R"("a\\\Nb")", "a\\\r\nb"},
    };
    QzMacroExpander expander;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = EscapeMacroText(c.text);
        EXPECT_EQ(stored, c.stored);
        const QString value = stored.mid(1, stored.size() - 2);
        EXPECT_EQ(UnescapeMacroText(value), QString(c.text).replace("\\\n", "\\\r\n"));
        EXPECT_EQ(expander.Expand(value, false), c.inserted);
    }
}

TEST(MacroTextTest, DriverSectionsAreKnownByTheirFirstSixCharacters)
{
    // Leading blanks and letter case do not matter, but the word must stand at the start: "Drive"
    // is one letter short, and "MyDriver" has it in the wrong place.
    EXPECT_TRUE(IsDriverSection("DriverORACLE"));
    EXPECT_TRUE(IsDriverSection("  driverpostgresql"));
    EXPECT_TRUE(IsDriverSection("DRIVER"));
    EXPECT_FALSE(IsDriverSection("Drive"));
    EXPECT_FALSE(IsDriverSection("MyDriver"));
}

TEST(MacroTextTest, TheWordBeforeTheCaretIsAnyRunAboveTheBlank)
{
    // Characters up to the blank in code order end a word, and line breaks just before the caret
    // are skipped first. With "a sf\r\n" and the caret at 6 the search passes the two break
    // characters, reads "sf" back to the blank at 1 and gives start 2. A blank right before the
    // caret is not skipped, so "sf " finds nothing.
    const struct
    {
        const char *name;
        QString text;
        int caret;
        bool found;
        QString word;
        int start;
    } cases[] = {
        {"at the end", "a sf", 4, true, "sf", 2},
        {"punctuation belongs to it", "x (sf", 5, true, "(sf", 2},
        {"blank before the caret", "sf ", 3, false, "", 2},
        {"start of the text", "sf", 0, false, "", 0},
        {"line breaks before the caret are passed", "a sf\r\n", 6, true, "sf", 2},
        {"the first line", "sf\r\n\r\n", 6, true, "sf", 0},
        // Longer than the pieces in which it is read back.
        {"a long word", "x " + QString(150, u'w'), 152, true, QString(150, u'w'), 2},
    };
    for (const auto &c : cases) {
        TextEditControl edit(c.text);
        // A selection of length zero places the caret without marking text.
        edit.setSelection(c.caret, 0);
        QString word;
        int start = -1;
        EXPECT_EQ(WordBeforeCaret(edit, word, start), c.found) << c.name;
        EXPECT_EQ(word, c.word) << c.name;
        // The start has a meaning for the caller just when a word was found, so the value in the
        // other rows is not compared.
        if (c.found) {
            EXPECT_EQ(start, c.start) << c.name;
        }
    }
}

TEST(MacroTextTest, ValueRoutinesKnowTheirNamesTrimmedInAnyCase)
{
    QStringList asked;
    // The hook records the names it is asked for, so the test can see both their form and which
    // symbols got this far.
    ObjectMacroTextHook = [&](const QString &name, QString &value) {
        asked << name;
        value = "v";
    };
    const struct
    {
        const char *name;
        // The three routines share one signature, which lets a single table run them all.
        void (*routine)(const QString &, QString &);
        QString symbol;
        QString value;
    } cases[] = {
        {"object symbol", ObjectMacroValue, " SetClause ", "v"},
        {"unknown object symbol", ObjectMacroValue, "date", ""},
        {"caret marker", DateTimeMacroValue, " ^ ", "{^}"},
        {"unknown date symbol", DateTimeMacroValue, "object", ""},
        {"no connection module", DatabaseMacroValue, "database", ""},
    };
    for (const auto &c : cases) {
        // A value left over from before must be overwritten even when the routine has no answer,
        // otherwise an unknown symbol would insert the text of the one before it.
        QString value = "stale";
        c.routine(c.symbol, value);
        EXPECT_EQ(value, c.value) << c.name;
    }
    // One entry is expected although two object rows ran: "date" is turned away before the hook is
    // called, and " SetClause " arrives trimmed and in lower case.
    EXPECT_EQ(asked, QStringList {"setclause"}) << "the main window gets the symbol's own name";
    // The hook refers to the local list, so it must not stay set after this test. Clearing it also
    // sets up the last check, where even a known symbol gives an empty value.
    ObjectMacroTextHook = nullptr;
    QString value = "stale";
    ObjectMacroValue("object", value);
    EXPECT_EQ(value, "") << "no main window yet";
}

// ---- Tabs ------------------------------------------------------------------------------------

TEST(MacroTabsTest, WithoutATabListThereIsOneDefaultTab)
{
    // Without a [Macro.Tabs] section the manager falls back to the section Default. The lines come
    // sorted, so hdr precedes sel although the file has them the other way round, and a label is
    // the name, two blanks and the abbreviation in brackets.
    MacroTestBench bench("[Default]\nsel sf=\"SELECT 1\"\nhdr =@header.sql\n");
    bench.create();
    EXPECT_EQ(bench.tabCaptions(), QStringList {"Default"});
    EXPECT_EQ(bench.pageNames(), QStringList {"Default"});
    EXPECT_EQ(bench.lines("Default"), (QStringList {"hdr", "sel  (sf)"}));
}

TEST(MacroTabsTest, WithoutAMacroFileThereIsOneEmptyTabAndNoAbbreviation)
{
    MacroTestBench bench(QByteArray(), false);
    MacroManager &manager = bench.create();
    EXPECT_EQ(bench.tabCaptions(), QStringList {"Default"});
    EXPECT_TRUE(bench.lines("Default").isEmpty());
    EXPECT_EQ(manager.Abbreviations().Count(), 0);
    // The path is worked out from the program folder whether or not the file is there.
    EXPECT_EQ(manager.MacroFileName(), QDir(bench.programDir.path()).filePath("MACROS/MACROS.INI"));
}

TEST(MacroTabsTest, AKeyThatNamesNoComponentIsReportedAndSkipped)
{
    // In the tab list the key names both the section and the page component, and the value is the
    // caption. 9bad starts with a digit and Macrotabs is a name already in use, so neither can
    // become a page. The two Driver keys are left out without a message, because no driver has
    // been set; this holds for "driverlower" as well, whatever its letter case.
    MacroTestBench bench("[Macro.Tabs]\n"
                         "Queries=Queries\n"
                         "DriverORACLE=Oracle\n"
                         "driverlower=Lower\n"
                         "9bad=Bad\n"
                         "Macrotabs=Clash\n"
                         "Other=\"Other things\"\n"
                         "[Queries]\n"
                         "b x=\"B\"\n"
                         "a =\"A\"\n"
                         "[Other]\n"
                         "c=\"C\"\n");
    bench.create();
    EXPECT_EQ(bench.tabCaptions(), (QStringList {"Queries", "Other things"}));
    EXPECT_EQ(bench.lines("Queries"), (QStringList {"a", "b  (x)"}));
    EXPECT_EQ(bench.lines("Other"), QStringList {"c"});
    // Both skipped tabs are expected in a single message box. The check has to be fatal, since the
    // next statement reads the first entry.
    ASSERT_EQ(bench.dialogs->shown.size(), 1u);
    EXPECT_EQ(bench.dialogs->shown[0].text,
              QStringLiteral("Macro tab 9bad in %1 is skipped: '9bad' is not a valid component "
                             "name\r\nMacro tab Macrotabs in %1 is skipped: A component named "
                             "Macrotabs already exists")
                  .arg(bench.macroFile()));
}

TEST(MacroTabsTest, TheDriverTabComesAndGoesWithTheDriverName)
{
    MacroTestBench bench("[Macro.Tabs]\nQueries=Queries\nDriverORACLE=Oracle\n"
                         "[DriverORACLE]\nora o=\"SELECT SYSDATE FROM DUAL\"\n");
    MacroManager &manager = bench.create();
    // The first tab is made active so that the later check can tell whether adding the driver tab
    // moved the selection.
    bench.tabs->setCurrentIndex(0);

    manager.SetDriver("ORACLE");
    EXPECT_EQ(bench.tabCaptions(), (QStringList {"Queries", "Oracle"}));
    EXPECT_EQ(bench.pageNames(), (QStringList {"Queries", "DriverORACLE"}));
    EXPECT_EQ(bench.lines("DriverORACLE"), QStringList {"ora  (o)"});
    EXPECT_EQ(bench.tabs->currentIndex(), 0) << "the active tab does not change";

    // A QPointer turns null when its widget is destroyed, which tells a page that was kept from
    // one built anew under the same caption.
    const QPointer<QWidget> page = bench.tabs->widget(1);
    manager.SetDriver("ORACLE");
    EXPECT_EQ(bench.tabs->widget(1), page.data()) << "the same name does not rebuild the tab";
    // The same-name test compares the letters exactly, while the search for the section ignores
    // case. So "oracle" rebuilds the page, yet it still finds DriverORACLE.
    manager.SetDriver("oracle");
    EXPECT_TRUE(page.isNull()) << "another letter case does";
    EXPECT_EQ(bench.tabCaptions(), (QStringList {"Queries", "Oracle"}));

    // This driver has no entry in the tab list. The old driver tab goes, none takes its place, and
    // the name is remembered all the same.
    manager.SetDriver("INTRBASE");
    EXPECT_EQ(bench.tabCaptions(), QStringList {"Queries"});
    EXPECT_EQ(manager.DriverName(), "INTRBASE");
}

// ---- Saving, editing and renaming ------------------------------------------------------------

const QByteArray StartFile = "[Macro.Tabs]\n"
                             "Queries=Queries\n"
                             "\n"
                             "[Queries]\n"
                             "old o=\"SELECT 1\"\n"
                             "\n"
                             "[Abbreviations]\n"
                             "o=Queries:old o\n";

using EditorDriver = ModalDialogDriver<TMacroEditorForm>;
using RenameDriver = ModalDialogDriver<TRenameMacroForm>;

// Runs the macro editor as the Macros menu does and stores what it returns; false when it was
// cancelled.
bool editAndSave(MacroManager &manager, const QString &section, QString key,
                 const EditorDriver::Step &step)
{
    QString text;
    QString abbreviation;
    // An empty key means a new macro: nothing is read and the editor opens with empty fields. For
    // an existing one the text and the abbreviation come from the manager, not from the test.
    if (!key.isEmpty()) {
        manager.ReadMacroText(section, key, text);
        manager.FindAbbreviation(section, key, abbreviation);
    }
    const EditorDriver driver(MacroEditorForm, step);
    if (!EditMacro(section, key, abbreviation, text))
        return false;
    // The key is this function's own copy, and by now it holds what the editor made of it. The
    // true that follows says that OK was accepted; the file can still be unchanged, for instance
    // after No to the overwrite question.
    manager.SaveMacro(section, key, abbreviation, text);
    return true;
}

// Accepts the editor as it opened, which is the step for checking that an unchanged edit leaves
// the file alone.
EditorDriver::Step clickOk()
{
    return [](TMacroEditorForm &form) {
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    };
}

TEST(MacroStorageTest, MacrosTypedInTheEditorAreStoredAndKeptByteForByte)
{
    MacroTestBench bench(StartFile);
    MacroManager &manager = bench.create();

    // A new macro with two lines, a tab, braces and backslashes, typed as a user types them.
    ASSERT_TRUE(editAndSave(manager, "Queries", "", [](TMacroEditorForm &form) {
        EditorDriver::typeInto(form.MacroName, "sel");
        EditorDriver::typeInto(form.Abbreviation, " sf ");
        form.MacroText->setFocus();
        QTest::keyClicks(form.MacroText, "SELECT {fields}");
        QTest::keyClick(form.MacroText, Qt::Key_Return);
        QTest::keyClicks(form.MacroText, R"(FROM {object} -- C:\dir\{x\})");
        QTest::keyClick(form.MacroText, Qt::Key_Return);
        QTest::keyClick(form.MacroText, Qt::Key_Tab);
        QTest::keyClicks(form.MacroText, "WHERE {^};");
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    }));
    // The new macro goes to the end of its section, before the blank line, and the abbreviation
    // gets an entry of the form section, colon, key. The literal doubles its backslashes: \\n here
    // is a backslash and an n in the file. The backslashes typed in C:\dir and \{x\} are stored
    // singly.
    const QByteArray withSel = "[Macro.Tabs]\n"
                               "Queries=Queries\n"
                               "\n"
                               "[Queries]\n"
                               "old o=\"SELECT 1\"\n"
                               "sel sf=\"SELECT {fields}\\nFROM {object} -- C:\\dir\\{x\\}\\n"
                               "\\tWHERE {^};\\n\"\n"
                               "\n"
                               "[Abbreviations]\n"
                               "o=Queries:old o\n"
                               "sf=Queries:sel sf\n";
    EXPECT_EQ(bench.macroBytes(), withSel);
    EXPECT_EQ(bench.lines("Queries"), (QStringList {"old  (o)", "sel  (sf)"}));

    // Opened for editing and saved unchanged: the overwrite question, then the same bytes.
    bench.dialogs->answers.push_back(UserDialogs::Button::Yes);
    // The opened text must show real line breaks and a real tab again, and saving it must give
    // back the same bytes. A difference between the two conversions would alter a macro a little
    // with each edit.
    ASSERT_TRUE(editAndSave(manager, "Queries", "sel sf", [](TMacroEditorForm &form) {
        EXPECT_EQ(form.windowTitle(), "Edit macro sel sf");
        EXPECT_EQ(form.MacroName->text(), "sel");
        EXPECT_EQ(form.Abbreviation->text(), "sf");
        EXPECT_EQ(form.MacroText->Control().text(),
                  "SELECT {fields}\r\nFROM {object} -- C:\\dir\\{x\\}\r\n\tWHERE {^};\r\n");
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    }));
    EXPECT_EQ(bench.dialogs->shown.back().text, "Macro sel sf exists. Overwrite?");
    EXPECT_EQ(bench.macroBytes(), withSel);

    // No to the question leaves everything as it was.
    bench.dialogs->answers.push_back(UserDialogs::Button::No);
    // The editor is accepted with changed text here, so an unchanged file can be put down to the
    // answer No and not to a cancel.
    ASSERT_TRUE(editAndSave(manager, "Queries", "sel sf", [](TMacroEditorForm &form) {
        form.MacroText->setFocus();
        QTest::keyClicks(form.MacroText, "changed");
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    }));
    EXPECT_EQ(bench.macroBytes(), withSel);

    // A file macro from the File button, stored without the line break after its name, and
    // kept through an unchanged edit.
    const QString header = bench.workDir.filePath("header.sql");
    // This is the name the scripted file dialog returns when the File button is clicked.
    bench.dialogs->fileNames.push_back(header);
    ASSERT_TRUE(editAndSave(manager, "Queries", "", [](TMacroEditorForm &form) {
        EditorDriver::typeInto(form.MacroName, "hdr");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    }));
    QByteArray withFile = withSel;
    // The searched text, a closing quote followed by an empty line, occurs once, at the end of the
    // sel entry. The new line therefore lands at the end of [Queries]. It has no quotes: a file
    // macro is stored as the @ sign and the path.
    withFile.replace("\\n\"\n\n", "\\n\"\nhdr=@" + header.toUtf8() + "\n\n");
    EXPECT_EQ(bench.macroBytes(), withFile);
    bench.dialogs->answers.push_back(UserDialogs::Button::Yes);
    // The key passed has the blank that stands for a missing abbreviation, while the file holds
    // plain "hdr". Both must lead to the same entry.
    ASSERT_TRUE(editAndSave(manager, "Queries", "hdr ", clickOk()));
    EXPECT_EQ(bench.macroBytes(), withFile);
    EXPECT_EQ(bench.lines("Queries"), (QStringList {"hdr", "old  (o)", "sel  (sf)"}));

    // Renamed: the value moves as it stands and the abbreviation follows it.
    {
        // The dialog shows the whole key, and what is typed replaces the whole of it after
        // trimming. The key becomes "choose" with no abbreviation part, yet the entry for sf
        // survives and is pointed at the new key.
        const RenameDriver driver(RenameMacroForm, [](TRenameMacroForm &form) {
            EXPECT_EQ(form.CurrentName->text(), "sel sf");
            RenameDriver::typeInto(form.NewName, " choose ");
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        manager.RenameMacro("Queries", "sel sf");
    }
    // The renamed macro moves to the end of the section, after hdr, because it is written under
    // its new key and the old entry is removed. The entry for sf keeps its place and changes its
    // target.
    const QByteArray renamed = "[Macro.Tabs]\n"
                               "Queries=Queries\n"
                               "\n"
                               "[Queries]\n"
                               "old o=\"SELECT 1\"\n"
                               "hdr=@"
        + header.toUtf8()
        + "\n"
          "choose=\"SELECT {fields}\\nFROM {object} -- C:\\dir\\{x\\}\\n"
          "\\tWHERE {^};\\n\"\n"
          "\n"
          "[Abbreviations]\n"
          "o=Queries:old o\n"
          "sf=Queries:choose\n";
    EXPECT_EQ(bench.macroBytes(), renamed);
    EXPECT_EQ(bench.lines("Queries"), (QStringList {"choose", "hdr", "old  (o)"}));

    // The abbreviation still works for the macro under its new key.
    ObjectMacroTextHook = [](const QString &name, QString &value) {
        value = name.toUpper();
    };
    // Typing the blank after sf sets off the expansion, and the blank itself is then typed where
    // the caret ends up.
    bench.type("sf ");
    // The hook turns {fields} and {object} into capitals. A backslash before an ordinary character
    // is dropped on insertion, so C:\dir comes out as C:dir and \{x\} as plain {x}. The marker {^}
    // disappears and leaves the caret there, which is why the typed blank stands before the
    // semicolon.
    EXPECT_EQ(bench.script(), "SELECT FIELDS\r\nFROM OBJECT -- C:dir{x}\r\n\tWHERE  ;\r\n");
}

TEST(MacroStorageTest, LoneLineBreaksKeepTheValueOnOneLine)
{
    MacroTestBench bench("[Default]\n");
    MacroManager &manager = bench.create();
    // The text has a lone line feed, a lone carriage return and a CRLF pair. All three are stored
    // alike, and reading gives CRLF for each, so the original kind of break is not kept.
    manager.SaveMacro("Default", "x ", "", "a\nb\rc\r\n");
    EXPECT_EQ(bench.macroBytes(), "[Default]\nx=\"a\\nb\\nc\\n\"\n");
    QString text;
    manager.ReadMacroText("Default", "x ", text);
    EXPECT_EQ(text, "a\r\nb\r\nc\r\n");
}

TEST(MacroStorageTest, RenamingToAKeyInUseChangesNothing)
{
    MacroTestBench bench(StartFile);
    MacroManager &manager = bench.create();
    // The second macro provides the key in use. It is saved before the bytes are taken, so the
    // comparison covers it too.
    manager.SaveMacro("Queries", "other ", "", "x\r\n");
    const QByteArray before = bench.macroBytes();
    {
        const RenameDriver driver(RenameMacroForm, [](TRenameMacroForm &form) {
            // Typed in capitals on purpose: the existing key is "other", and a match that ignores
            // case has to refuse it.
            RenameDriver::typeInto(form.NewName, "OTHER");
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        // Run as a command, so that the refusal can be checked as the message the user gets.
        RunCommand([&] { manager.RenameMacro("Queries", "old o"); });
    }
    EXPECT_EQ(bench.shownMessage(), "Macro name OTHER is in use");
    EXPECT_EQ(bench.macroBytes(), before);
}

TEST(MacroStorageTest, ARenamedMacroKeepsItsAbbreviationAfterTheFileIsReadAgain)
{
    MacroTestBench bench(StartFile);
    {
        MacroManager &manager = bench.create();
        const RenameDriver driver(RenameMacroForm, [](TRenameMacroForm &form) {
            RenameDriver::typeInto(form.NewName, "older");
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        manager.RenameMacro("Queries", "old o");
    }
    EXPECT_TRUE(bench.macroBytes().contains("\no=Queries:older\n"));
    // A manager that reads the file anew, as the next start does, expands it.
    bench.create();
    bench.type("o ");
    EXPECT_EQ(bench.script(), "SELECT 1 ");
}

TEST(MacroStorageTest, ACancelledRenameChangesNothing)
{
    MacroTestBench bench(StartFile);
    MacroManager &manager = bench.create();
    {
        const RenameDriver driver(RenameMacroForm, [](TRenameMacroForm &form) {
            RenameDriver::typeInto(form.NewName, "new");
            // The new name is valid, so an unchanged file can only come from the second button.
            QTest::mouseClick(form.Button2, Qt::LeftButton);
        });
        manager.RenameMacro("Queries", "old o");
    }
    EXPECT_EQ(bench.macroBytes(), StartFile);
}

TEST(MacroStorageTest, ARenameThatCannotBeWrittenLosesNothing)
{
    MacroTestBench bench(StartFile);
    MacroManager &manager = bench.create();
    QString error;
    {
        // A key the INI layer refuses to write: the new key fails before the old one goes.
        const RenameDriver driver(RenameMacroForm, [](TRenameMacroForm &form) {
            RenameDriver::typeInto(form.NewName, ";renamed");
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        // Called without RunCommand, so that the exception itself reaches errorOf and its text can
        // be compared.
        error = errorOf<Exception>([&] { manager.RenameMacro("Queries", "old o"); });
    }
    EXPECT_TRUE(error.startsWith("Invalid INI key name \";renamed\"")) << error.toStdString();
    EXPECT_EQ(bench.macroBytes(), StartFile);
    QString text;
    // The old entry must still be readable with its value. Had the old key been removed before the
    // new one was written, the macro would be lost at this point.
    manager.ReadMacroText("Queries", "old o", text);
    EXPECT_EQ(text, "SELECT 1");
    QString target;
    // The abbreviation list must not have been moved to the new key either, or typing "o" would
    // look for a macro that does not exist.
    ASSERT_TRUE(manager.Abbreviations().Lookup("o", target));
    EXPECT_EQ(target, "Queries:old o");
}

TEST(MacroStorageTest, SavingWithoutAMacrosFolderFailsAndChangesNothing)
{
    MacroTestBench bench(QByteArray(), false);
    MacroManager &manager = bench.create();
    QString error;
    try {
        manager.SaveMacro("Default", "a b", "b", "x\r\n");
    } catch (const Exception &e) {
        error = e.Message;
    }
    EXPECT_EQ(error, "Unable to write to " + bench.macroFile());
    EXPECT_FALSE(QFileInfo::exists(bench.macroFile()));
    QString target;
    // The failed save must not leave the abbreviation behind in the list, where it would point to
    // a macro that was not stored.
    EXPECT_FALSE(manager.Abbreviations().Lookup("b", target));
}

TEST(MacroStorageTest, ValuesLongerThanTheProfileLimitAreReadWhole)
{
    // The text is long enough to be cut off if it were read through a buffer of fixed size. It is
    // checked twice, once by reading the macro and once by expanding its abbreviation.
    const QString longText = QString(3000, u'x');
    MacroTestBench bench("[Default]\nlong l=\"" + longText.toUtf8()
                         + "\"\n[Abbreviations]\n"
                           "l=Default:long l\n");
    MacroManager &manager = bench.create();
    QString text;
    manager.ReadMacroText("Default", "long l", text);
    EXPECT_EQ(text, longText);
    bench.type("l ");
    // The macro has no caret marker, so the caret ends after the text and the typed blank follows
    // it.
    EXPECT_EQ(bench.script(), longText + u' ');
}

TEST(MacroStorageTest, DeletingKeepsTheAbbreviationWhichThenInsertsTheBadNameText)
{
    MacroTestBench bench(StartFile);
    MacroManager &manager = bench.create();
    // The macro goes but the entry for "o" still names "Queries:old o". Expanding it finds no such
    // key, and the script gets the bad-name text in place of a macro.
    manager.DeleteMacro("Queries", "old o");
    EXPECT_TRUE(bench.lines("Queries").isEmpty());
    EXPECT_FALSE(manager.MacroExists("Queries", "old o"));
    bench.type("o ");
    EXPECT_EQ(bench.script(), "*** Bad macro name *** ");
}

// ---- Inserting ---------------------------------------------------------------------------

TEST(MacroInsertionTest, SymbolsAreFilledInAndTheCaretGoesToTheMarker)
{
    MacroTestBench bench(
        "[Default]\n"
        "sel =\"SELECT {fields}\\nFROM {OBJECT}\\nWHERE {^} = {FIELD} -- \\{^\\}\"\n"
        "day =\"{date} {time}\"\n");
    MacroManager &manager = bench.create();
    QStringList asked;
    // Names arrive in lower case whatever the macro has, so {OBJECT} and {FIELD} can be compared
    // with lower-case words here.
    ObjectMacroTextHook = [&](const QString &name, QString &value) {
        asked << name;
        value = name == "fields" ? "id,\r\n\tname" : name == "object" ? "customers" : "id";
    };
    // The script already contains the marker characters. The search for the caret position must be
    // confined to the inserted text, or the caret would land at the very start.
    bench.control().setText("{^} before");
    bench.control().setSelection(bench.script().size(), 0);
    manager.InsertMacro("Default", "sel ", bench.control(), true);
    // The escaped \{^\} becomes a plain {^} and is not taken for the marker. The last argument,
    // true, adds the blank at the end; the second insertion passes false and must not end in one.
    EXPECT_EQ(bench.script(),
              "{^} beforeSELECT id,\r\n\tname\r\nFROM customers\r\nWHERE  = id -- {^} ");
    // The caret is expected where the marker was, so its position is the length of everything in
    // front of it, including the text the script had before.
    EXPECT_EQ(bench.caret(),
              QString("{^} beforeSELECT id,\r\n\tname\r\nFROM customers\r\nWHERE ").size());
    EXPECT_EQ(asked, (QStringList {"fields", "object", "field"}));
    EXPECT_TRUE(bench.edit->hasFocus());

    bench.control().setText(QString());
    // The result depends on the clock, so the checks are limited to its form: something was
    // inserted and no brace is left over.
    manager.InsertMacro("Default", "day ", bench.control(), false);
    EXPECT_FALSE(bench.script().isEmpty());
    EXPECT_FALSE(bench.script().contains(u'{'));
    EXPECT_FALSE(bench.script().endsWith(u' '));
}

TEST(MacroInsertionTest, AMissingKeyInsertsTheBadNameText)
{
    MacroTestBench bench("[Default]\n");
    MacroManager &manager = bench.create();
    // The blank at the end of the expected text comes from the last argument, since nothing is
    // typed here.
    manager.InsertMacro("Default", "nothing ", bench.control(), true);
    EXPECT_EQ(bench.script(), "*** Bad macro name *** ");
}

TEST(MacroInsertionTest, AFileMacroIsFoundInTheWorkingFolderAndExpanded)
{
    MacroTestBench bench("[Default]\n"
                         "hdr =@header.sql\n"
                         "gone =@nowhere.sql\n");
    MacroManager &manager = bench.create();
    // The content of the file goes through the same expansion as a stored macro: it has a symbol,
    // a backslash t and a caret marker.
    writeAll(bench.workDir.filePath("header.sql"), "-- {dbtype}\\t{^}\nSELECT 1");
    manager.InsertMacro("Default", "hdr ", bench.control(), true);
    // With no connection {dbtype} is empty, the \t becomes a tab and the marker is removed. Line
    // breaks are made CRLF, and the last line gets one too.
    EXPECT_EQ(bench.script(), "-- \t\r\nSELECT 1\r\n") << "no trailing blank after a file";
    // Three characters of "-- " and the tab come before the marker, which makes 4.
    EXPECT_EQ(bench.caret(), 4);

    bench.control().setText("kept");
    RunCommand([&] { manager.InsertMacro("Default", "gone ", bench.control(), true); });
    EXPECT_EQ(bench.shownMessage(),
              "Macro file " + QDir(bench.workDir.path()).filePath("nowhere.sql")
                  + " does not exist");
    // The insertion fails before it touches the script, so the text that was there stays.
    EXPECT_EQ(bench.script(), "kept");
}

TEST(MacroInsertionTest, AFileMacroOnANamedPipeIsRefusedWithItsReason)
{
    MacroTestBench bench("[Default]\n"
                         "pipe =@pipe.sql\n");
    MacroManager &manager = bench.create();
    const NamedPipe pipe(bench.workDir.filePath("pipe.sql"));
    bench.control().setText("kept");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(errorOf<QzException>(
                  [&] { manager.InsertMacro("Default", "pipe ", bench.control(), true); }),
              "Cannot open file " + pipe.path() + ": it is not a regular file");
    EXPECT_LT(timer.elapsed(), NamedPipe::UnblockAfter.count() / 2);
    EXPECT_EQ(bench.script(), "kept");
}

TEST(MacroInsertionTest, AnAbbreviationThatCannotBeExpandedLeavesTheScriptAlone)
{
    MacroTestBench bench("[Default]\n"
                         "bad zz=\"{averyveryverylongname}\"\n"
                         "[Abbreviations]\n"
                         "zz=Default:bad zz\n");
    bench.create();
    // The symbol's name is 21 letters long and is refused, and the message shows the first 16 of
    // them. The expansion is given up as a whole: zz stays in the script and the typed blank is
    // still entered.
    bench.type("x zz ");
    EXPECT_EQ(bench.script(), "x zz ");
    EXPECT_EQ(bench.lastBoxText(), "Symbol averyveryverylon too long");
}

// ---- Typing --------------------------------------------------------------------------------

const QByteArray TypingFile = "[Default]\n"
                              "sel sf=\"SELECT *\\nWHERE {^};\"\n"
                              "[Abbreviations]\n"
                              "sf=Default:sel sf\n";

TEST(MacroTypingTest, AbbreviationsExpandOnTabEnterAndBlank)
{
    // This is the macro up to its marker; the semicolon that follows it ends up behind the caret.
    // The key that set off the expansion lands between the two, so typing "sf " into an empty
    // script gives this text, a blank and the semicolon, with the caret one past the text's
    // length. After "x " the caret is two further on, and Enter counts as two characters.
    const QString macro = "SELECT *\r\nWHERE ";
    const struct
    {
        const char *name;
        QString before; // the script before typing, caret at its end
        QString keys;
        bool abbreviations;
        QString text;
        int caret;
    } cases[] = {
        {"blank at the start", "", "sf ", true, macro + " ;", int(macro.size()) + 1},
        {"after a blank", "x ", "sf ", true, "x " + macro + " ;", int(macro.size()) + 3},
        {"Tab", "", "sf\t", true, macro + "\t;", int(macro.size()) + 1},
        {"Enter", "", "sf\n", true, macro + "\r\n;", int(macro.size()) + 2},
        {"in any letter case", "", "SF ", true, macro + " ;", int(macro.size()) + 1},
        {"punctuation makes another word", "", "(sf ", true, "(sf ", 4},
        {"a longer word", "", "sfx ", true, "sfx ", 4},
        {"after Backspace", "", "sfx\b ", true, macro + " ;", int(macro.size()) + 1},
        {"switched off", "", "sf ", false, "sf ", 3},
        {"other characters do nothing", "", "sf;", true, "sf;", 3},
        // The line break before the caret is part of the word's stretch.
        {"start of the next line", "a sf\r\n", " ", true, "a " + macro + " ;",
         int(macro.size()) + 3},
    };
    for (const auto &c : cases) {
        // A new bench for each case keeps the script, the switches and any half-typed word from
        // carrying over.
        MacroTestBench bench(TypingFile);
        MacroManager &manager = bench.create();
        manager.FAbbreviationsOn = c.abbreviations;
        bench.control().setText(c.before);
        // The word is searched backwards from the caret, so the caret has to stand behind the
        // prepared text. In the last case the replaced stretch runs from the word to the caret and
        // takes the line break with it: "a sf\r\n" and a blank give "a ", the macro and the blank
        // on one line.
        bench.control().setSelection(c.before.size(), 0);
        bench.type(c.keys);
        EXPECT_EQ(bench.script(), c.text) << c.name;
        EXPECT_EQ(bench.caret(), c.caret) << c.name;
    }
}

const QByteArray CompletionFile = "[Default]\n"
                                  "sel sf=\"SELECT *\\nWHERE {^};\"\n"
                                  "short s=\"<s>\"\n"
                                  "[Abbreviations]\n"
                                  "sf=Default:sel sf\n"
                                  "s=Default:short s\n";

TEST(MacroTypingTest, TheKeywordCandidateComesBeforeAnAbbreviation)
{
    const QString macro = "SELECT *\r\nWHERE ";
    const struct
    {
        const char *name;
        // The character \x01 in one case stands for a key that moves the caret away; the blank
        // after it then lands in front of "sel".
        QString keys;
        bool completion;
        bool abbreviations;
        QString text;
    } cases[] = {
        {"a keyword's beginning takes the keyword", "s ", true, true, "SELECT "},
        {"no keyword begins with the abbreviation", "sf ", true, true, macro + " ;"},
        {"completion off: Tab expands the abbreviation", "s\t", false, true, "<s>\t"},
        {"abbreviations off: completion still works", "s ", true, false, "SELECT "},
        {"abbreviations off: nothing expands", "sf ", true, false, "sf "},
        {"Enter takes it too", "sel\n", true, true, "SELECT\r\n"},
        {"only the letters before the caret are replaced", "t.sel ", true, true, "t.SELECT "},
        {"a digit ends the candidate", "sel1 ", true, true, "sel1 "},
        {"Backspace brings it back", "sel1\b ", true, true, "SELECT "},
        // The caret moved away from where the candidate was found: nothing is replaced.
        {"after the caret moved", "sel\x01 ", true, true, " sel"},
    };
    for (const auto &c : cases) {
        MacroTestBench bench(CompletionFile);
        MacroManager &manager = bench.create();
        // With these two keywords "s" and "sel" both lead to SELECT, while no keyword begins with
        // "sf", which leaves that word to the abbreviations.
        bench.withKeywords({"select", "set"});
        // The two switches are independent. When both are on, completion has the first claim, so
        // "s " gives SELECT although s is an abbreviation too.
        manager.FCompletionOn = c.completion;
        manager.FAbbreviationsOn = c.abbreviations;
        bench.type(c.keys);
        EXPECT_EQ(bench.script(), c.text) << c.name;
        // The key that ends a word must also clear the candidate, whether it was taken or not. One
        // left over could replace text at a later place.
        EXPECT_EQ(GetKeywordText(), "") << c.name;
    }
}

// ---- The shipped macro file --------------------------------------------------------------

QString shippedFile(const char *name)
{
    return QDir(QStringLiteral(QBK_SOURCE_DIR)).filePath(QString::fromLatin1(name));
}

TEST(ShippedMacrosTest, EveryAbbreviationExpandsAndNoKeywordTakesItFirst)
{
    MacroTestBench bench(readBytes(shippedFile("authoring/MACROS/MACROS.INI")));
    MacroManager &manager = bench.create();
    bench.withKeywordFile(shippedFile("authoring/SQLKWORD.TXT"));
    ObjectMacroTextHook = [](const QString &name, QString &value) {
        // The answers contain no braces, so a brace found in the script later must be a symbol
        // that was not filled in.
        value = '<' + name + '>';
    };
    EXPECT_EQ(bench.tabCaptions(), QStringList {"Default"});
    // The number is that of the shipped file's Default section, so adding or removing a macro
    // there means changing it here.
    EXPECT_EQ(bench.lines("Default").size(), 6);

    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_GT(manager.Abbreviations().Count(), 0);
    for (int i = 0; i < manager.Abbreviations().Count(); ++i) {
        QString abbreviation;
        QString target;
        manager.Abbreviations().GetEntry(i, abbreviation, target);
        // A target is split at its first colon. For "Default:sel sf" the section is "Default" and
        // the key is everything after the colon, "sel sf".
        const QString section = target.section(u':', 0, 0);
        const QString key = target.section(u':', 1);
        EXPECT_TRUE(manager.MacroExists(section, key)) << target.toStdString();
        // GetWord counts from zero, so word 1 of "sel sf" is "sf". Its agreement with the entry's
        // own name keeps the label in the list true to what has to be typed.
        EXPECT_EQ(GetWord(key, 1), abbreviation) << "the list labels it by its abbreviation";
        QString keyword;
        // Completion comes before expansion, so an abbreviation that begins a keyword would turn
        // into the keyword when typed.
        EXPECT_FALSE(bench.dictionary->Complete(abbreviation.toLower(), keyword))
            << abbreviation.toStdString() << " begins the keyword " << keyword.toStdString();

        bench.control().setText(QString());
        bench.type(abbreviation + u' ');
        const QString script = bench.script();
        // A line break shows that the abbreviation was replaced by more than itself, and the three
        // asterisks would mean that the bad-name text was inserted.
        EXPECT_TRUE(script.contains(u'\n') && !script.contains("{") && !script.contains("***"))
            << abbreviation.toStdString() << ": " << script.toStdString();
    }
}

// ---- The driver tab of a real connection --------------------------------------------------

// The connection module as the main window has it, and a connect through the login dialog;
// after it the driver tab is set as the main window does once the objects are loaded.
class DriverTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before anything that can fail, because TearDown runs even when a fatal check ends
        // SetUp early, and it then restores this value.
        previousKeyFile = qgetenv("QBK_KEYFILE");
        server = TestPostgresServer::fromEnvironment();
        // Without a PostgreSQL server in the environment the fixture still works on SQLite, so the
        // SQLite test does not depend on one.
        db = std::make_unique<EngineTestDatabase>(server ? TestDriver::PostgreSQL
                                                         : TestDriver::SQLite);
        ASSERT_TRUE(db->ready());
        db->writeAlias(
            "LITE",
            {{"TYPE", "SQLITE"}, {"PATH", db->folder() + "/lite.sqlite"}, {"CREATE", "TRUE"}});
        bench = std::make_unique<MacroTestBench>(
            readBytes(shippedFile("authoring/MACROS/MACROS.INI")));
        // The key file is redirected into the bench's own program folder before the connection
        // module is created, so the test does not work on the key file of the user who runs it.
        qputenv("QBK_KEYFILE", bench->programDir.filePath("QBK.KEY").toUtf8());
        module = std::make_unique<TDatabaseInterface>();
        // The global pointer does not own the module; the fixture does, and it has to clear the
        // pointer before the module goes.
        DatabaseInterface = module.get();
        manager = &bench->create();
    }
    void TearDown() override
    {
        // Cleared first, so that nothing reached through the global finds a module that has been
        // destroyed. The bench and then the database follow, against the order in which they were
        // made.
        DatabaseInterface = nullptr;
        module.reset();
        bench.reset();
        db.reset();
        // A null value means that the variable was not set, which is different from set but empty.
        // It has to be removed in that case, not set to an empty string.
        if (previousKeyFile.isNull())
            qunsetenv("QBK_KEYFILE");
        else
            qputenv("QBK_KEYFILE", previousKeyFile);
    }

    // Connects to an item of the form alias, colon, driver type, answering the login dialog with
    // the given user and password. The driver tab is switched only after the connection has
    // succeeded.
    void connectTo(const QString &item, const QString &user, const QString &password)
    {
        // Stays false if the command ends in an error, since the assignment inside it is then not
        // reached.
        bool connected = false;
        {
            const LoginDialogDriver driver(LoginDialogDriver::login(user, password));
            RunCommand([&] { connected = ConnectToDatabase(item); });
        }
        // A fatal check in a helper leaves just the helper. The calling test goes on, so its own
        // checks fail as well after a refused connection.
        ASSERT_TRUE(connected) << bench->shownMessage().toStdString();
        manager->SetDriver(DatabaseInterface->GetDriver());
    }

    // Types the abbreviation into an empty script and gives what it expanded to.
    QString typed(const QString &abbreviation)
    {
        // Emptying the script first makes the result the expansion alone, followed by the blank
        // typed to set it off.
        bench->control().setText(QString());
        bench->type(abbreviation + u' ');
        return bench->script();
    }

    QByteArray previousKeyFile;
    // Empty when the environment names no server; it must not be read without checking that first.
    std::optional<TestPostgresServer> server;
    std::unique_ptr<EngineTestDatabase> db;
    std::unique_ptr<MacroTestBench> bench;
    std::unique_ptr<TDatabaseInterface> module;
    // Points into the bench, so it is valid no longer than the bench is.
    MacroManager *manager = nullptr;
};

TEST_F(DriverTabTest, ASQLiteConnectionShowsTheSQLiteTab)
{
    connectTo("LITE: SQLITE", "anyone", "secret");
    EXPECT_EQ(bench->tabCaptions(), (QStringList {"Default", "SQLite"}));
    EXPECT_EQ(bench->pageNames(), (QStringList {"Default", "DriverSQLITE"}));
    // The label is looked for among the others, so further macros in the shipped section do not
    // disturb the test.
    EXPECT_TRUE(bench->lines("DriverSQLITE").contains("connect  (lcf)"));
    // SQLite has no users: the password is never written into the script.
    EXPECT_EQ(typed("lcf"), "CONNECT 'LITE' USER 'anyone' PASSWORD '';\r\n ");

    // Disconnecting does not set a new driver name, and the tab follows that name and not the
    // state of the connection.
    DatabaseInterface->Disconnect();
    EXPECT_EQ(bench->tabCaptions(), (QStringList {"Default", "SQLite"}))
        << "the tab stays after disconnecting";
}

TEST_F(DriverTabTest, APostgreSQLConnectionReplacesTheSQLiteTab)
{
    // This has to come first, because the lines below read the user and password from the server
    // settings.
    QBK_REQUIRE_POSTGRES(server);
    // The SQLite tab is put up first, so that the next connection has a driver tab to replace and
    // not just one to add.
    connectTo("LITE: SQLITE", "anyone", "secret");
    connectTo("TESTDB: POSTGRESQL", server->user, server->password);
    EXPECT_EQ(bench->tabCaptions(), (QStringList {"Default", "PostgreSQL"}));
    EXPECT_EQ(bench->pageNames(), (QStringList {"Default", "DriverPOSTGRESQL"}));
    EXPECT_TRUE(bench->lines("DriverPOSTGRESQL").contains("connect  (gcf)"));
    // The password goes into the script as typed at the login: the user's own choice.
    EXPECT_EQ(typed("gcf"),
              QStringLiteral("CONNECT 'TESTDB' USER '%1' PASSWORD '%2';\r\n ")
                  .arg(server->user, server->password));

    // Going back shows that the exchange works in the other direction too, with no PostgreSQL tab
    // left behind.
    connectTo("LITE: SQLITE", "anyone", "secret");
    EXPECT_EQ(bench->tabCaptions(), (QStringList {"Default", "SQLite"}));
}

} // namespace
