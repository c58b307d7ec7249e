/*
 * Exercises a string map that ignores letter case and outer blanks in keys, and an ini file
 * section that keeps such a map in step with a file. The map tests compare the whole content at
 * once, in index order. The section tests write raw bytes into a temporary folder, load a section,
 * change it, and then compare two views: the map in memory and the file read back through a
 * separate reader. The two views differ in order on purpose, since an added key goes to the end of
 * the section in the file but to its sorted place in the map.
 */
#include "QzStringMapUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// Walks the indexes from 0 to Count() - 1, so the result has the map's own order. One comparison
// with a literal list then checks keys, values, order and size together.
Entries entriesOf(const QzStringMap &map)
{
    Entries entries;
    for (int i = 0; i < map.Count(); ++i) {
        QString key;
        QString value;
        map.GetEntry(i, key, value);
        entries.emplace_back(key, value);
    }
    return entries;
}

// Keeps the order in which the entries were read from the file. A test can therefore tell an
// appended line from a section written out again in sorted order.
Entries entriesOf(const IniEntries &ini)
{
    Entries entries;
    for (const IniEntry &entry : ini)
        entries.emplace_back(entry.first, entry.second);
    return entries;
}

// Error cannot be deduced from the argument, so each caller names it. An exception of another type
// is not caught here and fails the test, which means a matching message also proves the type. If
// the action raises nothing, the marker text comes back and differs from the messages the tests
// expect.
template<class Error>
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return error.Message;
    }
    return QStringLiteral("<nothing raised>");
}

// ---- QzStringMap -----------------------------------------------------------------------

TEST(QzStringMap, KeyDifferingOnlyInCaseAndBlanksIsRefusedWithTheKeyAsPassed)
{
    QzStringMap map;
    map.Add(QStringLiteral("abc"), QStringLiteral("first"));
    EXPECT_EQ(messageOf<QzStringMapError>(
                  [&] { map.Add(QStringLiteral(" ABC "), QStringLiteral("second")); }),
              QStringLiteral("Failed to add key  ABC "));

    // A third spelling, with a capital and a trailing blank, still finds the entry. It holds
    // "first", so the refused Add neither replaced the value nor added an entry.
    QString value;
    EXPECT_TRUE(map.Lookup(QStringLiteral("Abc "), value));
    EXPECT_EQ(value, QStringLiteral("first"));
    EXPECT_EQ(map.Count(), 1);
}

TEST(QzStringMap, EntriesComeInCaseInsensitiveOrderWithTrimmedKeys)
{
    // The keys go in unsorted, with mixed case and with blanks or a tab around two of them. Only
    // keys are trimmed: the value " 3 " keeps its blanks. "alpha" comes before "ALPHA2" because
    // case is ignored and the shorter key is a prefix of the longer.
    QzStringMap map;
    map.Add(QStringLiteral("delta"), QStringLiteral("4"));
    map.Add(QStringLiteral("  Bravo"), QStringLiteral("2"));
    map.Add(QStringLiteral("alpha\t"), QStringLiteral("1"));
    map.Add(QStringLiteral("Charlie"), QStringLiteral(" 3 "));
    map.Add(QStringLiteral("ALPHA2"), QStringLiteral("1b"));

    const Entries expected
        = {{"alpha", "1"}, {"ALPHA2", "1b"}, {"Bravo", "2"}, {"Charlie", " 3 "}, {"delta", "4"}};
    EXPECT_EQ(entriesOf(map), expected);
}

TEST(QzStringMap, GetEntryOutsideTheMapFailsThePrecondition)
{
    QzStringMap map;
    map.Add(QStringLiteral("one"), QStringLiteral("1"));
    // With one entry, index 0 is the sole valid one. The cases are the first index past the end, a
    // negative one and one far outside.
    for (int index : {1, -1, 7}) {
        SCOPED_TRACE(index);
        QString key = QStringLiteral("untouched");
        QString value;
        EXPECT_EQ(messageOf<QzPreconditionFailure>([&] { map.GetEntry(index, key, value); }),
                  QStringLiteral("QzLibrary Precondition Failure: Bad index"));
        // The marker shows that the index is checked before the output key is written.
        EXPECT_EQ(key, QStringLiteral("untouched"));
    }
}

TEST(QzStringMap, AbsentKeysChangeNothing)
{
    QzStringMap map;
    map.Add(QStringLiteral("present"), QStringLiteral("p"));

    // The marker proves that a failed Lookup leaves the caller's variable as it was, so a caller
    // may preset a default. SetValue must not create the missing key either, which the comparison
    // at the end confirms.
    QString value = QStringLiteral("untouched");
    EXPECT_FALSE(map.Lookup(QStringLiteral("absent"), value));
    EXPECT_EQ(value, QStringLiteral("untouched"));
    EXPECT_FALSE(map.SetValue(QStringLiteral("absent"), QStringLiteral("x")));
    EXPECT_FALSE(map.Remove(QStringLiteral("absent")));
    EXPECT_EQ(entriesOf(map), (Entries {{"present", "p"}}));
}

TEST(QzStringMap, SetValueRemoveAndClearFindKeysLikeLookup)
{
    QzStringMap map;
    map.Add(QStringLiteral("Key"), QStringLiteral("old"));
    map.Add(QStringLiteral("other"), QStringLiteral("o"));

    // SetValue matches " KEY " to the stored "Key" and changes the value alone. The spelling given
    // at the first Add stays, as the next line expects.
    EXPECT_TRUE(map.SetValue(QStringLiteral(" KEY "), QStringLiteral("new")));
    EXPECT_EQ(entriesOf(map), (Entries {{"Key", "new"}, {"other", "o"}}));
    EXPECT_TRUE(map.Remove(QStringLiteral("\tkey")));
    EXPECT_EQ(entriesOf(map), (Entries {{"other", "o"}}));
    // A removed key can be added again. If Remove left any trace of it, this Add would raise the
    // duplicate error.
    map.Add(QStringLiteral("key"), QStringLiteral("again"));
    EXPECT_EQ(map.Count(), 2);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
}

// ---- QzIniFileSection ------------------------------------------------------------------

class QzIniFileSectionTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use paths
    // in a folder that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Builds a name without touching the disk, so it also serves for files that are meant to be
    // missing.
    QString path(const QString &name = QStringLiteral("MACROS.INI")) const
    {
        return dir.filePath(name);
    }

    // The file is opened without the text flag, so line ends reach the disk exactly as given. It
    // is closed when the helper returns, before the test loads it. The ASSERT leaves this helper
    // alone, not the calling test.
    void writeFile(const QByteArray &bytes, const QString &name = QStringLiteral("MACROS.INI"))
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened gives an empty array, the same as an empty file. Tests should
    // therefore compare with non-empty content.
    QByteArray readFile(const QString &name = QStringLiteral("MACROS.INI")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads through a new IniFile object each time, so the result reflects what is on disk and not
    // what the section under test holds in memory.
    Entries sectionInFile(const QString &section,
                          const QString &name = QStringLiteral("MACROS.INI")) const
    {
        return entriesOf(IniFile(path(name)).readSectionEntries(section));
    }

    QTemporaryDir dir;
};

TEST_F(QzIniFileSectionTest, AddAndRemoveNeedAFile)
{
    QzIniFileSection section;
    const QString expected = QStringLiteral("QzLibrary Precondition Failure: No inifile specified");
    EXPECT_EQ(messageOf<QzPreconditionFailure>(
                  [&] { section.Add(QStringLiteral("sel"), QStringLiteral("select")); }),
              expected);
    EXPECT_EQ(messageOf<QzPreconditionFailure>([&] { section.Remove(QStringLiteral("sel")); }),
              expected);
    // The calls were refused before anything was stored, so the map stays empty. Lookup below
    // works on the map alone and needs no file: it just returns false.
    EXPECT_EQ(section.Count(), 0);
    EXPECT_EQ(section.IniFile(), nullptr);

    QString value;
    EXPECT_FALSE(section.Lookup(QStringLiteral("sel"), value));
}

TEST_F(QzIniFileSectionTest, LoadingNothingGivesAnEmptyMap)
{
    writeFile("[Abbreviations]\n[Other]\nx=1\n");
    struct Case
    {
        const char *name;
        QString file;
        QString section;
    };
    // None of these counts as an error on Load. The names are kept even where the file or its
    // folder does not exist, and an ini file object is present afterwards, so a later Add gets
    // past the "No inifile specified" check.
    const Case cases[] = {
        {"section with no keys", path(), QStringLiteral("Abbreviations")},
        {"missing section", path(), QStringLiteral("Nowhere")},
        {"missing file", path(QStringLiteral("missing.ini")), QStringLiteral("Abbreviations")},
        {"missing folder", dir.filePath(QStringLiteral("no/such/dir.ini")),
         QStringLiteral("Abbreviations")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QzIniFileSection section;
        EXPECT_NO_THROW(section.Load(c.file, c.section));
        EXPECT_EQ(section.Count(), 0);
        EXPECT_EQ(section.FileName(), c.file);
        EXPECT_EQ(section.SectionName(), c.section);
        EXPECT_NE(section.IniFile(), nullptr);
    }
    // Loading must not create the file it failed to find.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.ini"))));
}

TEST_F(QzIniFileSectionTest, LoadFillsTheMapSortedWithWholeValues)
{
    // A value of 5000 characters makes a read that cuts long lines show up as a mismatch.
    const QByteArray longValue(5000, 'v');
    writeFile("; the abbreviations\n[Abbreviations]\nsf=select * from\nDT = drop table \nlong="
              + longValue + "\n[Other]\nsf=elsewhere\n");

    QzIniFileSection section;
    // The section is asked for in lower case although its header has a capital. The blanks around
    // "DT" and its value are dropped, and the "sf" of [Other] must not leak into the result.
    section.Load(path(), QStringLiteral("abbreviations"));
    const Entries expected
        = {{"DT", "drop table"}, {"long", QString::fromLatin1(longValue)}, {"sf", "select * from"}};
    EXPECT_EQ(entriesOf(section.Map()), expected);
}

TEST_F(QzIniFileSectionTest, AddOfAPresentKeyReplacesItsValueInMapAndFile)
{
    writeFile("[Abbreviations]\nsf=select * from\nut=update\n");
    QzIniFileSection section;
    section.Load(path(), QStringLiteral("Abbreviations"));

    // The key is present as "sf", so "SF" updates that entry where the plain map would raise its
    // duplicate error. Map and file both keep the old spelling and one line for the key.
    EXPECT_NO_THROW(section.Add(QStringLiteral("SF"), QStringLiteral("select distinct")));
    EXPECT_EQ(entriesOf(section.Map()), (Entries {{"sf", "select distinct"}, {"ut", "update"}}));
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations")),
              (Entries {{"sf", "select distinct"}, {"ut", "update"}}));
}

TEST_F(QzIniFileSectionTest, AddOfANewKeyWritesItAtOnce)
{
    writeFile("[Abbreviations]\nsf=select * from\n");
    QzIniFileSection section;
    section.Load(path(), QStringLiteral("Abbreviations"));

    section.Add(QStringLiteral("  ins "), QStringLiteral("insert into"));
    EXPECT_EQ(entriesOf(section.Map()),
              (Entries {{"ins", "insert into"}, {"sf", "select * from"}}));
    // In the file "ins" follows "sf" because a new key is appended, while the sorted map above
    // lists it first.
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations")),
              (Entries {{"sf", "select * from"}, {"ins", "insert into"}}));

    // Blanks around a key already present must not give the file a second line for it.
    section.Add(QStringLiteral(" SF "), QStringLiteral("select"));
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations")),
              (Entries {{"sf", "select"}, {"ins", "insert into"}}));
}

TEST_F(QzIniFileSectionTest, RemoveRewritesTheSectionFromTheMapInSortedOrder)
{
    writeFile("; header comment\n[Abbreviations]\nzz=last\nsf=select * from\n"
              "; inside comment\nAA=first\n[Other]\nkeep=me\n");
    QzIniFileSection section;
    section.Load(path(), QStringLiteral("Abbreviations"));

    // Unlike Add, Remove writes the section anew from the map. The file had "zz" before "AA";
    // afterwards it has the map's order, "AA" then "zz". The comment and header above the keys and
    // the other section must survive this.
    section.Remove(QStringLiteral(" SF"));
    EXPECT_EQ(entriesOf(section.Map()), (Entries {{"AA", "first"}, {"zz", "last"}}));
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations")),
              (Entries {{"AA", "first"}, {"zz", "last"}}));
    EXPECT_EQ(sectionInFile(QStringLiteral("Other")), (Entries {{"keep", "me"}}));
    EXPECT_TRUE(readFile().startsWith("; header comment\n[Abbreviations]\n"));
}

TEST_F(QzIniFileSectionTest, RemoveOfAnAbsentKeyWritesNothing)
{
    // The keys are unsorted, a comment stands between them and the lines end in CR LF. A rewrite
    // in map order would change these bytes, so equality shows that nothing was written.
    const QByteArray original = "[Abbreviations]\r\nzz=last\r\n; comment\r\nsf=select\r\n";
    writeFile(original);
    QzIniFileSection section;
    section.Load(path(), QStringLiteral("Abbreviations"));

    section.Remove(QStringLiteral("absent"));
    EXPECT_EQ(readFile(), original);
    EXPECT_EQ(section.Count(), 2);
}

TEST_F(QzIniFileSectionTest, RewriteKeepsLongValuesWhole)
{
    // The value has 7 + 3000 = 3007 characters. Removing the other key forces the section to be
    // written again, so the long value must pass through both the load and the rewrite uncut.
    const QByteArray longValue = QByteArray("select ") + QByteArray(3000, 'x');
    writeFile("[Abbreviations]\nlong=" + longValue + "\nshort=s\n");
    QzIniFileSection section;
    section.Load(path(), QStringLiteral("Abbreviations"));

    section.Remove(QStringLiteral("short"));
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations")),
              (Entries {{"long", QString::fromLatin1(longValue)}}));
}

TEST_F(QzIniFileSectionTest, KeysAfterARepeatedKeyLoadAndSurviveARewrite)
{
    // "SF" repeats "sf" in another case. The first value wins, the repeat is passed over without
    // an error, and "wh" after it still loads.
    writeFile("[Abbreviations]\nsf=first\nut=update\nSF=second\nwh=where\n");
    QzIniFileSection section;
    EXPECT_NO_THROW(section.Load(path(), QStringLiteral("Abbreviations")));
    EXPECT_EQ(entriesOf(section.Map()),
              (Entries {{"sf", "first"}, {"ut", "update"}, {"wh", "where"}}));

    // The rewrite comes from the map, which has one "sf", so the repeated line disappears from the
    // file as well.
    section.Remove(QStringLiteral("ut"));
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations")),
              (Entries {{"sf", "first"}, {"wh", "where"}}));
}

TEST_F(QzIniFileSectionTest, LoadAddsToWhatTheMapHolds)
{
    writeFile("[One]\na=1\nb=file\n[Two]\nc=3\n");
    QzIniFileSection section;
    section.Load(path(), QStringLiteral("One"));
    // Load does not clear the map, so the keys of both sections end up in it. The section name is
    // that of the latest Load.
    section.Load(path(), QStringLiteral("Two"));
    EXPECT_EQ(entriesOf(section.Map()), (Entries {{"a", "1"}, {"b", "file"}, {"c", "3"}}));
    EXPECT_EQ(section.SectionName(), QStringLiteral("Two"));
}

TEST_F(QzIniFileSectionTest, SaveWritesTheMapToTheFileItNames)
{
    writeFile("[Abbreviations]\nsf=select\nut=update\n");
    // The target already has the section with another key. Save replaces that section's content,
    // so "old" goes, while [Keep] is left alone.
    writeFile("[Abbreviations]\nold=gone\n[Keep]\nk=v\n", QStringLiteral("COPY.INI"));
    QzIniFileSection section;
    section.Load(path(), QStringLiteral("Abbreviations"));

    section.Save(path(QStringLiteral("COPY.INI")), QStringLiteral("Abbreviations"));
    EXPECT_EQ(section.FileName(), path(QStringLiteral("COPY.INI")));
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations"), QStringLiteral("COPY.INI")),
              (Entries {{"sf", "select"}, {"ut", "update"}}));
    EXPECT_EQ(sectionInFile(QStringLiteral("Keep"), QStringLiteral("COPY.INI")),
              (Entries {{"k", "v"}}));

    // Changes now go to the file saved to.
    section.Add(QStringLiteral("ins"), QStringLiteral("insert"));
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations"), QStringLiteral("COPY.INI")),
              (Entries {{"sf", "select"}, {"ut", "update"}, {"ins", "insert"}}));
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations")),
              (Entries {{"sf", "select"}, {"ut", "update"}}));
}

TEST_F(QzIniFileSectionTest, AFileThatCannotBeWrittenRaisesAndKeepsMapAndFileAlike)
{
    // The parent folders do not exist, so no file can be created there. Load accepts the name, and
    // the error comes with the first write.
    const QString unwritable = dir.filePath(QStringLiteral("no/such/folder/MACROS.INI"));
    QzIniFileSection section;
    section.Load(unwritable, QStringLiteral("Abbreviations"));

    EXPECT_EQ(messageOf<EIniFileException>(
                  [&] { section.Add(QStringLiteral("sf"), QStringLiteral("select")); }),
              QStringLiteral("Unable to write to %1").arg(unwritable));
    EXPECT_EQ(section.Count(), 0);

    // A section loaded from a good file, whose file then cannot be replaced.
    writeFile("[Abbreviations]\nsf=select\nut=update\n");
    section.Load(path(), QStringLiteral("Abbreviations"));
    ASSERT_TRUE(QFile::remove(path()));
    // A folder now bears the file's name, so a write to that path must fail. After the failed
    // Remove and the failed Add the map still holds both entries with their old values, which is
    // the rule tested: memory must not run ahead of the file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("MACROS.INI")));
    EXPECT_THROW(section.Remove(QStringLiteral("UT")), EIniFileException);
    EXPECT_THROW(section.Add(QStringLiteral("SF"), QStringLiteral("select *")), EIniFileException);
    EXPECT_EQ(entriesOf(section.Map()), (Entries {{"sf", "select"}, {"ut", "update"}}));
}

TEST_F(QzIniFileSectionTest, AnEntryTheFileCannotHoldIsRefusedAndLeavesNoTrace)
{
    writeFile("[Abbreviations]\nsf=select\nut=update\n");
    QzIniFileSection section;
    section.Load(path(), QStringLiteral("Abbreviations"));

    struct Case
    {
        const char *name;
        QString key;
        QString value;
    };
    // Each entry would break the one-line "key=value" form. The cases cover a new key, a new value
    // and a replacement; in the last one the old value "select" must still be there after the
    // refusal.
    const Case cases[] = {
        {"equals sign in a new key", QStringLiteral("a=b"), QStringLiteral("x")},
        {"line break in a new value", QStringLiteral("new"), QStringLiteral("one\ntwo")},
        {"line break in a replaced value", QStringLiteral("sf"), QStringLiteral("one\rtwo")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(section.Add(c.key, c.value), EIniFileException);
        EXPECT_EQ(entriesOf(section.Map()), (Entries {{"sf", "select"}, {"ut", "update"}}));
    }
    // Nothing left behind stops the next rewrite.
    section.Remove(QStringLiteral("ut"));
    EXPECT_EQ(sectionInFile(QStringLiteral("Abbreviations")), (Entries {{"sf", "select"}}));
}

} // namespace
