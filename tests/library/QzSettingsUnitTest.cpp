/*
 * Checks named settings that live in memory and are read from and written to an INI file. A test
 * defines settings or lets InitSettings do it, loads the file over the defaults, changes values,
 * and saves; the file is then read back to see which keys were written. The fixture gives each of
 * its tests a temporary current directory, since InitSettings works on a file there. One test runs
 * this same program a second time, to have two processes write one file.
 */
#include "QzSettingsUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// The other process of TwoProcessesWritingTheFileLoseNothing is a copy of this test program.
// The copy finds the settings file in its environment and, before any test runs, loads it,
// changes a setting the file holds, adds one and saves, as another run of the program would.
const char SettingsChildFile[] = "QZ_SETTINGS_CHILD_FILE";

// Runs while the program's globals are initialised, before main. In an ordinary run the variable
// is unset and the value is false; in the copy this never returns, so no test runs there.
const bool isSettingsChild = [] {
    const QString file = qEnvironmentVariable(SettingsChildFile);
    if (file.isEmpty())
        return false;
    try {
        QzSettings settings;
        settings.Open(file, QStringLiteral("Settings"));
        settings.Define(QStringLiteral("Beta"), QStringLiteral("2"));
        settings.Load();
        // The file has to hold Shared already, because Get raises on an unknown name and the copy
        // would then end with code 2.
        settings.Get(QStringLiteral("Shared"))->SetValue(QStringLiteral("new"));
        settings.Save();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        // Ends the process at once, without destructors or exit handlers. The code 2 and the text
        // on stderr tell the waiting test what went wrong.
        std::_Exit(2);
    }
    std::_Exit(0);
}();

// A temporary folder that is the current directory for the test, with the settings unit
// started in it.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        // Tests that saved have left the pointer null, and tests that use their own QzSettings
        // need no clean-up here, so the save is done just for those still holding settings.
        if (AppSettings)
            SaveSettingsAtExit();
        // The current directory has to be left before the fixture's members are destroyed, since
        // that is when the temporary folder is removed.
        QDir::setCurrent(previous);
    }
    QString iniPath() const { return dir.filePath(QStringLiteral("QBK.INI")); }

    QTemporaryDir dir;
    QString previous;
};

} // namespace

TEST_F(SettingsFixture, FirstRunCreatesTheFileAndWritesEveryStoredDefaultInNameOrder)
{
    InitSettings();
    // Canonical paths resolve symbolic links, so two spellings of the temporary folder compare
    // equal. They are empty for a path that does not exist, which is why the file's existence is
    // checked as well.
    EXPECT_EQ(QDir(SettingsFilePath).canonicalPath(), QDir(iniPath()).canonicalPath());
    EXPECT_TRUE(QFile::exists(iniPath()));
    // InitSettings creates the file empty; the defaults reach it with the save.
    EXPECT_TRUE(readAll(iniPath()).isEmpty());
    SaveSettingsAtExit();
    EXPECT_EQ(AppSettings, nullptr);

    IniFile ini(iniPath());
    const QStringList keys = ini.readSectionKeys(QStringLiteral("Settings"));
    // The order ignores letter case. Transient settings such as ShowDataView are not among the
    // keys, as the file did not hold them.
    const QStringList expected = {"Abbreviations",
                                  "AddCommaToDetail",
                                  "AddCommaToObject",
                                  "AutoIndent",
                                  "BeepOnError",
                                  "CRInSQLList",
                                  "DefaultDBPassword",
                                  "DefaultDBUID",
                                  "ExternalHelpfile",
                                  "FullyQualifiedFieldNames",
                                  "KeywordCompletion",
                                  "KeywordCompletionDisplay",
                                  "PrintFooter",
                                  "PrintHeader",
                                  "PrintLineNumbers",
                                  "PrintSyntax",
                                  "SPComments",
                                  "SPHeader/Footer",
                                  "SPKeywords",
                                  "SPNames",
                                  "SPNumbers",
                                  "SPStrings",
                                  "SQLKeywordCase",
                                  "SQLObjectCase",
                                  "TabSize"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(ini.readString("Settings", "PrintFooter"), "@F  Printed: @D Page @P");
    EXPECT_EQ(ini.readString("Settings", "SPHeader/Footer"), "BI");
}

TEST_F(SettingsFixture, FileValuesOverrideDefaultsAndKeepTheFilesSpelling)
{
    writeAll(iniPath(),
             "; my settings\r\n[Settings]\r\ntabsize=4\r\nShowDataView=False\r\n"
             "   =orphan\r\nMyOwnKey= kept \r\n[Other]\r\nx=1\r\n");
    InitSettings();
    QzSetting *tab = AppSettings->Get(QStringLiteral("TabSize"));
    EXPECT_EQ(tab->GetInt(), 4);
    // The file's spelling replaces that of the definition, while lookups go on ignoring case.
    EXPECT_EQ(tab->Name, "tabsize");
    // Loading a value is not a change, so a key that is merely read is not written back.
    EXPECT_FALSE(tab->Modified);
    EXPECT_FALSE(AppSettings->Get("showdataview")->GetBool());
    EXPECT_EQ(AppSettings->Get("MYOWNKEY")->GetValue(), "kept");
    EXPECT_TRUE(AppSettings->Get("MyOwnKey")->Stored);

    // A transient key the file held is stored: its change reaches the file.
    AppSettings->Toggle(QStringLiteral("ShowDataView"));
    // A transient key the file lacks never reaches it.
    AppSettings->Toggle(QStringLiteral("ShowSystemTables"));
    SaveSettingsAtExit();

    const QByteArray bytes = readAll(iniPath());
    // The comment line, the key's position and its spelling all survive the save; only the value
    // has changed, from False to True.
    EXPECT_TRUE(
        bytes.startsWith("; my settings\r\n[Settings]\r\ntabsize=4\r\nShowDataView=True\r\n"))
        << bytes.constData();
    EXPECT_TRUE(bytes.contains("MyOwnKey= kept \r\n")) << "an unassigned key is not rewritten";
    EXPECT_FALSE(bytes.contains("ShowSystemTables"));
    EXPECT_TRUE(bytes.contains("[Other]\r\nx=1\r\n"));
}

TEST_F(SettingsFixture, AssigningTheSameValueStillWritesIt)
{
    writeAll(iniPath(), "[Settings]\nTabSize=8\n");
    InitSettings();
    // An assignment marks the setting as changed even when the value is equal. Without that the
    // save would skip it and the 3 written next would stay.
    AppSettings->Get("TabSize")->SetValue("8");
    // Another process changes the key meanwhile; our assignment comes last and wins.
    IniFile(iniPath()).writeString("Settings", "TabSize", "3");
    SaveSettingsAtExit();
    EXPECT_EQ(IniFile(iniPath()).readString("Settings", "TabSize"), "8");
}

// Two runs of the program: this one loads its settings, another starts, loads, changes and
// saves its own and ends, then this one saves. Each save writes only its own settings over the
// file as it is then, so neither run's settings are lost.
TEST_F(SettingsFixture, TwoProcessesWritingTheFileLoseNothing)
{
    ASSERT_FALSE(isSettingsChild);
    // Each key has its part: TabSize is changed by this run, Shared by the other, and neither
    // Alpha nor Beta is in the file yet.
    writeAll(iniPath(), "[Settings]\nTabSize=8\nShared=old\n");
    QzSettings first;
    first.Open(iniPath(), "Settings");
    first.Define("Alpha", "1");
    first.Load();
    first.Get("TabSize")->SetValue("4");

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable goes into the child's environment alone, so this process goes on as an ordinary
    // test run.
    environment.insert(QString::fromLatin1(SettingsChildFile), iniPath());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // Read before this run saves, so the value must have come from the child.
    EXPECT_EQ(IniFile(iniPath()).readString("Settings", "Beta"), "2") << "the other run saved";

    // Writes Alpha, a default the file lacked, and TabSize, which was assigned. Shared is still
    // old in this run's memory but was not assigned, so the child's new stays.
    first.Save();
    const IniFile ini(iniPath());
    EXPECT_EQ(ini.readString("Settings", "Alpha"), "1");
    EXPECT_EQ(ini.readString("Settings", "Beta"), "2");
    EXPECT_EQ(ini.readString("Settings", "Shared"), "new") << "this run did not change it";
    EXPECT_EQ(ini.readString("Settings", "TabSize"), "4");
}

TEST_F(SettingsFixture, EmptyFileValueReplacesTheDefault)
{
    writeAll(iniPath(), "[Settings]\nTabSize=\n");
    InitSettings();
    QzSetting *tab = AppSettings->Get("TabSize");
    // A key that is present with nothing after the = counts as a value, and it reads as 0 and
    // false.
    EXPECT_EQ(tab->GetValue(), "");
    EXPECT_EQ(tab->GetInt(), 0);
    EXPECT_FALSE(tab->GetBool());
}

TEST(QzSettings, UnknownNameRaisesTheSettingsError)
{
    QzSettings settings;
    try {
        settings.Get(QStringLiteral("NoSuchKey"));
        FAIL() << "no error raised";
    } catch (const QzSettingsError &error) {
        EXPECT_EQ(error.Message, "No such setting as NoSuchKey");
    }
}

TEST(QzSettings, LoadAndSaveNeedAFile)
{
    QzSettings settings;
    // Member pointers let one loop put both operations through the same check. No Open came
    // before, so each must refuse with the same message.
    for (auto operation : {&QzSettings::Load, &QzSettings::Save}) {
        try {
            (settings.*operation)();
            FAIL() << "no precondition failure";
        } catch (const QzPreconditionFailure &error) {
            EXPECT_EQ(error.Message, "QzLibrary Precondition Failure: No .INI file specified");
        }
    }
}

TEST(QzSettings, DefineKeepsOneSettingPerNameAndItsStoredFlag)
{
    QzSettings settings;
    settings.Define("TabSize", "8", false);
    // The second definition replaces the value and the stored flag but keeps the first spelling of
    // the name, and adds no second entry.
    settings.Define("TABSIZE", "4", true);
    EXPECT_EQ(settings.Count(), 1);
    QzSetting *tab = settings.Get("tabsize");
    EXPECT_EQ(tab->GetValue(), "4");
    EXPECT_EQ(tab->Name, "TabSize");
    EXPECT_TRUE(tab->Stored);
    EXPECT_TRUE(tab->Modified);
}

TEST(QzSettings, ListStaysSortedWithoutLetterCase)
{
    QzSettings settings;
    // The underscore has code 95, below the lower-case letters but above the upper-case ones, so
    // its place in front shows that names compare as if in lower case. Alpha precedes ALPHA2 as
    // the shorter of two equal beginnings.
    for (const char *name : {"beta", "Alpha", "gamma", "ALPHA2", "_x"})
        settings.Define(name, "");
    QStringList names;
    for (int i = 0; i < settings.Count(); ++i)
        names << settings.At(i)->Name;
    EXPECT_EQ(names, QStringList({"_x", "Alpha", "ALPHA2", "beta", "gamma"}));
}

TEST(QzSetting, ReadsBooleans)
{
    // Blanks around the word and letter case do not matter, but true is the one word that counts:
    // Yes and 1 read as false.
    const struct
    {
        const char *value;
        bool expected;
    } cases[] = {{"True", true}, {"  true  ", true}, {"TRUE", true},  {"Yes", false},
                 {"1", false},   {"", false},        {"False", false}};
    for (const auto &c : cases)
        EXPECT_EQ(QzSetting("B", c.value, false).GetBool(), c.expected) << c.value;
}

TEST(QzSetting, ReadsIntegers)
{
    // Leading blanks, a sign and hexadecimal after $ are accepted; trailing blanks and other
    // characters make the whole value 0. Hexadecimal may fill all 32 bits, so $ffffffff reads as
    // -1, while $100000000 needs a 33rd bit and gives 0. Decimal values past the signed range also
    // give 0 instead of wrapping.
    const struct
    {
        const char *value;
        qint32 expected;
    } cases[] = {
        {"8", 8},
        {"  42", 42},
        {"-7", -7},
        {"+7", 7},
        {"$1F", 31},
        {"$ffffffff", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"$100000000", 0},
        {"12 ", 0},
        {"1x", 0},
        {"", 0},
        {"-", 0},
        {"$", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QzSetting("N", c.value, false).GetInt(), c.expected) << c.value;
}

TEST(QzSettings, ToggleTurnsAnythingButTrueIntoTrue)
{
    QzSettings settings;
    settings.Define("A", "");
    settings.Define("B", "yes");
    // The blanks do not keep this from reading as true, so toggling gives False, and the new value
    // is stored without them.
    settings.Define("C", " true ");
    EXPECT_TRUE(settings.Toggle("A"));
    EXPECT_EQ(settings.Get("A")->GetValue(), "True");
    EXPECT_TRUE(settings.Toggle("B"));
    EXPECT_FALSE(settings.Toggle("C"));
    EXPECT_EQ(settings.Get("C")->GetValue(), "False");
}

TEST(QzSettings, SaveStopsAtARefusedWriteWithTheFilesPath)
{
    QTemporaryDir dir;
    // A folder where the file should be: the write cannot replace it, even as root.
    const QString path = dir.filePath("QBK.INI");
    // Opening succeeds with this path, since the refusal is expected from Save.
    ASSERT_TRUE(QDir(dir.path()).mkdir("QBK.INI"));
    QzSettings settings;
    settings.Open(path, "Settings");
    settings.Define("A", "1");
    settings.Define("B", "2");
    try {
        settings.Save();
        FAIL() << "no error raised";
    } catch (const EIniFileException &error) {
        EXPECT_EQ(error.Message, "Unable to write to " + path);
    }
    // Both settings stay marked as changed, so a later save would still try to write them.
    EXPECT_TRUE(settings.Get("A")->Modified);
    EXPECT_TRUE(settings.Get("B")->Modified);
}
