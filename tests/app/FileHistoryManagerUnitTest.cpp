#include "FileHistoryManagerUnit.h"

#include "AppTestFolder.h"
#include "QzExceptionUnit.h"
#include "QzSettingsUnit.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The files the entries stand for, from the top.
QStringList entryFiles(const QMenu &menu)
{
    // Asks FileNameOf and does not read the entry's text, in which ampersands are doubled.
    QStringList files;
    for (const QAction *entry : menu.actions())
        files.append(FileHistoryManager::FileNameOf(entry));
    return files;
}

struct HistoryCase
{
    const char *name;
    // Keys past the end of this list are absent from the file, whereas an empty string here writes
    // the key with no value.
    QStringList stored; // LastFile0 onwards as QBK.INI holds them
    QStringList added; // AddFile after LoadHistory, in order
    QStringList entries; // the submenu afterwards, from the top
    QStringList saved; // LastFile0 to LastFile4 in QBK.INI after the run
};

void PrintTo(const HistoryCase &c, std::ostream *os)
{
    *os << c.name;
}

const HistoryCase historyCases[] = {
    {"FirstRunDefinesAllFiveEmpty", {}, {}, {}, {"", "", "", "", ""}},
    {"LoadPutsLastFile0OnTop",
     {"/s/a.sql", "/s/b.sql", "/s/c.sql", "/s/d.sql", "/s/e.sql"},
     {},
     {"/s/a.sql", "/s/b.sql", "/s/c.sql", "/s/d.sql", "/s/e.sql"},
     {"/s/a.sql", "/s/b.sql", "/s/c.sql", "/s/d.sql", "/s/e.sql"}},
    {"SixFilesKeepTheFiveNewest",
     {},
     {"/s/1.sql", "/s/2.sql", "/s/3.sql", "/s/4.sql", "/s/5.sql", "/s/6.sql"},
     {"/s/6.sql", "/s/5.sql", "/s/4.sql", "/s/3.sql", "/s/2.sql"},
     {"/s/6.sql", "/s/5.sql", "/s/4.sql", "/s/3.sql", "/s/2.sql"}},
    {"ANewFileOnAFullHistoryPushesOutTheOldest",
     {"/s/a.sql", "/s/b.sql", "/s/c.sql", "/s/d.sql", "/s/e.sql"},
     {"/s/f.sql"},
     {"/s/f.sql", "/s/a.sql", "/s/b.sql", "/s/c.sql", "/s/d.sql"},
     {"/s/f.sql", "/s/a.sql", "/s/b.sql", "/s/c.sql", "/s/d.sql"}},
    {"ThirdMovesToTopOthersKeepOrder",
     {"/s/a.sql", "/s/b.sql", "/s/c.sql"},
     {"/s/c.sql"},
     {"/s/c.sql", "/s/a.sql", "/s/b.sql"},
     {"/s/c.sql", "/s/a.sql", "/s/b.sql", "", ""}},
    {"BlanksAroundAreTheSameFileAndKeepTheCaption",
     {"/s/a.sql", "/s/b.sql"},
     {"  /s/b.sql\t"},
     {"/s/b.sql", "/s/a.sql"},
     {"/s/b.sql", "/s/a.sql", "", "", ""}},
    {"LetterCaseMakesAnotherFile",
     {"/s/X.sql"},
     {"/s/x.sql"},
     {"/s/x.sql", "/s/X.sql"},
     {"/s/x.sql", "/s/X.sql", "", "", ""}},
    {"TheTopFileAgainChangesNothing",
     {"/s/a.sql", "/s/b.sql"},
     {"/s/a.sql"},
     {"/s/a.sql", "/s/b.sql"},
     {"/s/a.sql", "/s/b.sql", "", "", ""}},
    {"BlankNamesNeverEnter",
     {"", "/s/a.sql", "", ""},
     {"   ", ""},
     {"/s/a.sql"},
     {"/s/a.sql", "/s/a.sql", "", "", ""}},
    {"RepeatsGiveOneEntryAndLaterSettingsKeepTheirValues",
     {"/s/a.sql", "/s/a.sql", "/s/b.sql", "/s/b.sql", "/s/c.sql"},
     {},
     {"/s/a.sql", "/s/b.sql", "/s/c.sql"},
     {"/s/a.sql", "/s/b.sql", "/s/c.sql", "/s/b.sql", "/s/c.sql"}},
    {"AnAmpersandIsPartOfTheName",
     {},
     {"/s/R&D.sql", "/s/a&&b.sql"},
     {"/s/a&&b.sql", "/s/R&D.sql"},
     {"/s/a&&b.sql", "/s/R&D.sql", "", "", ""}},
};

class FileHistoryTableTest : public ::testing::TestWithParam<HistoryCase>
{
};

TEST_P(FileHistoryTableTest, LoadAddSave)
{
    const HistoryCase &c = GetParam();
    QStringList lines;
    for (int n = 0; n < c.stored.size(); ++n)
        lines.append(QStringLiteral("LastFile%1=%2").arg(n).arg(c.stored[n]));
    AppTestFolder folder(lines);
    QMenu menu;
    FileHistoryManager history;
    history.Menu = &menu;
    history.LoadHistory();
    for (const QString &file : c.added)
        history.AddFile(file);

    EXPECT_EQ(entryFiles(menu), c.entries);
    // The entries are the submenu's own: a file pushed out is gone, not left behind.
    QList<QAction *> owned = menu.findChildren<QAction *>(Qt::FindDirectChildrenOnly);
    // A QMenu's own menuAction is a direct child of the menu as well, so it is taken out before
    // the entries are counted.
    owned.removeAll(menu.menuAction());
    EXPECT_EQ(owned.size(), c.entries.size());
    // A single ampersand in a menu text marks a shortcut key, so the text doubles each one. The
    // name /s/a&&b.sql is shown with four, and the replacement brings it back to two.
    for (const QAction *entry : menu.actions()) {
        QString shown = entry->text();
        EXPECT_EQ(shown.replace("&&", "&"), FileHistoryManager::FileNameOf(entry))
            << "the menu shows the file name as it is";
    }

    // SaveHistory passes the entries to the settings and endRun writes the settings to the file;
    // stored() sees the result only after both.
    history.SaveHistory();
    folder.endRun();
    QStringList saved;
    for (int n = 0; n < FileHistoryManager::MaxEntries; ++n)
        saved.append(folder.stored(QStringLiteral("LastFile%1").arg(n)));
    EXPECT_EQ(saved, c.saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileHistoryTableTest, ::testing::ValuesIn(historyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FileHistoryManagerTest, AnEntryAsksTheOwnerToOpenItsFile)
{
    AppTestFolder folder;
    QMenu menu;
    FileHistoryManager history;
    history.Menu = &menu;
    history.LoadHistory();
    // The file added last stands on top, so R&D.sql ends up at index 1 and b.sql at index 0.
    history.AddFile("/s/R&D.sql");
    history.AddFile("/s/b.sql");
    ASSERT_EQ(menu.actions().size(), 2);
    // Without an owner's handler a click does nothing.
    menu.actions().at(1)->trigger();

    std::vector<QString> opened;
    history.OnOpen = [&](QAction *sender) {
        opened.push_back(FileHistoryManager::FileNameOf(sender));
    };
    menu.actions().at(1)->trigger();
    menu.actions().at(0)->trigger();
    EXPECT_EQ(opened, (std::vector<QString> {"/s/R&D.sql", "/s/b.sql"}));
    EXPECT_EQ(entryFiles(menu), QStringList({"/s/b.sql", "/s/R&D.sql"}))
        << "opening from the list is no use of the file that moves it";
    EXPECT_EQ(menu.actions().at(1)->text(), "/s/R&&D.sql");
}

TEST(FileHistoryManagerTest, SaveBeforeLoadKeepsTheStoredHistory)
{
    AppTestFolder folder({"LastFile0=/s/a.sql"});
    FileHistoryManager history;
    // Closing before the start-up step: no menu yet, the history never loaded.
    EXPECT_NO_THROW(history.SaveHistory());
    QMenu menu;
    history.Menu = &menu;
    // Adding works once the menu is set, but the stored entries were never loaded, so saving this
    // list would put new.sql over a.sql.
    history.AddFile("/s/new.sql");
    EXPECT_NO_THROW(history.SaveHistory());
    folder.endRun();
    EXPECT_EQ(folder.stored("LastFile0"), "/s/a.sql");
    // After a load, a save defines all five settings, even empty ones; the missing key shows that
    // this save did not touch them.
    EXPECT_EQ(folder.stored("LastFile1"), "<missing>");
}

TEST(FileHistoryManagerTest, TheMenuComesFirst)
{
    AppTestFolder folder;
    FileHistoryManager history;
    EXPECT_THROW(history.LoadHistory(), QzPreconditionFailure);
    EXPECT_THROW(history.AddFile("/s/a.sql"), QzPreconditionFailure);
}

} // namespace
