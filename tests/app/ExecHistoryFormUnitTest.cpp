/*
 * Checks the execution history window in two stages: the list it builds from added statements, and
 * running an entry again by double click. The list tests use no database and compare the visible
 * one-line texts from the top. The run tests connect the global DatabaseInterface to a SQLite
 * database, then look at the rows left in the table, the data sets handed to the hooks and the
 * dialogs shown. An entry shows its line breaks as blanks, but the statement behind it is kept and
 * run as it was added.
 */
#include "ExecHistoryFormUnit.h"

#include "AppTestFolder.h"
#include "Application.h"
#include "DatabaseInterfaceUnit.h"
#include "EngineDataSet.h"
#include "EngineQuery.h"
#include "EngineTestDatabase.h"
#include "QzSettingsUnit.h"
#include "UserDialogs.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Collects the visible texts, not the statements behind them, which StatementOf returns.
QStringList shownEntries(const TExecHistoryForm &form)
{
    QStringList entries;
    for (int row = 0; row < form.HistoryList->count(); ++row)
        entries.append(form.HistoryList->item(row)->text());
    return entries;
}

struct AddCase
{
    const char *name;
    QStringList statements; // in the order they ran
    QStringList entries; // the list afterwards, from the top
};

void PrintTo(const AddCase &c, std::ostream *os)
{
    *os << c.name;
}

// A CR LF pair becomes two blanks, a lone LF one. Entries are compared in this one-line form and
// without regard to letter case, so "SELECT\r\n1" and "select  1" are one entry, which shows the
// later spelling. Blanks at the ends do count.
const AddCase addCases[] = {
    {"LineBreaksBecomeBlanks",
     {"SELECT *\r\nFROM t\nWHERE id = 1"},
     {"SELECT *  FROM t WHERE id = 1"}},
    {"NewestFirst", {"SELECT 1", "SELECT 2", "SELECT 3"}, {"SELECT 3", "SELECT 2", "SELECT 1"}},
    {"AgainMovesToTop", {"SELECT 1", "SELECT 2", "SELECT 1"}, {"SELECT 1", "SELECT 2"}},
    {"LetterCaseOnlyReplacesTheEntry",
     {"select 1", "SELECT 2", "SELECT 1"},
     {"SELECT 1", "SELECT 2"}},
    {"BlanksAroundMakeAnotherEntry", {"SELECT 1", " SELECT 1 "}, {" SELECT 1 ", "SELECT 1"}},
    {"OneLineFormsCompare", {"SELECT\r\n1", "select  1"}, {"select  1"}},
};

class ExecHistoryAddTest : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(ExecHistoryAddTest, AddStatement)
{
    TExecHistoryForm form;
    for (const QString &statement : GetParam().statements)
        form.AddStatement(statement);
    EXPECT_EQ(shownEntries(form), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExecHistoryAddTest, ::testing::ValuesIn(addCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ExecHistoryFormTest, IsAStayOnTopToolWindowThatKeepsWhatRan)
{
    TExecHistoryForm form;
    EXPECT_EQ(form.windowTitle(), "Execution History");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.HistoryList->objectName(), "HistoryList");
    // The line break lies inside a quoted literal, so turning it into blanks for good would change
    // the data. Row 1 does not exist and gives an empty text.
    form.AddStatement("SELECT 'a\r\nb'");
    EXPECT_EQ(form.HistoryList->item(0)->text(), "SELECT 'a  b'");
    EXPECT_EQ(TExecHistoryForm::StatementOf(0, form.HistoryList), "SELECT 'a\r\nb'");
    EXPECT_EQ(TExecHistoryForm::StatementOf(1, form.HistoryList), "");
}

// The history window over a SQLite database with the rows 1 to 6 in t, connected through
// the interactive module; the main window's part is played by recording hooks.
class ExecHistoryRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.execute(
            {"CREATE TABLE t (id INTEGER, note VARCHAR(20))",
             "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e'), (6, 'f')"});
        DatabaseInterface = &module;
        ASSERT_TRUE(
            module.Connect(EngineTestDatabase::Alias, db.driverType(), db.user(), db.password()));
        form.ShowDataGrid = [this] {
            ++gridShown;
        };
        // Null is recorded as well; the failure test expects it in place of a query.
        form.SetDataViewSource = [this](EngineDataSet *dataSet) {
            dataViews.push_back(dataSet);
        };
        // The last test double clicks the free space below a single entry, so the list must be
        // tall enough to have some.
        form.resize(500, 200);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The history window is the active one, and has no status bar of its own.
        Application::instance()->setActiveFormForTesting(&form);
    }

    void TearDown() override
    {
        Application::instance()->setActiveFormForTesting(nullptr);
        // Disconnects while the database object still exists, and clears the global before module,
        // a member of this fixture, is destroyed.
        module.Disconnect();
        DatabaseInterface = nullptr;
    }

    QStringList ids()
    {
        // Asks for each id through db and not through the module, so that looking at the table
        // leaves the query under test alone.
        QStringList result;
        for (int id = 1; id <= 6; ++id) {
            if (db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE id = %1").arg(id)).toInt())
                result.append(QString::number(id));
        }
        return result;
    }

    // A user's double click on an entry: the first click selects it.
    void doubleClickRow(int row)
    {
        const QRect rect = form.HistoryList->visualItemRect(form.HistoryList->item(row));
        QTest::mouseClick(form.HistoryList->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(form.HistoryList->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Members are destroyed in reverse order: the form goes before the module, the module before
    // the database, and the folder with the settings last.
    AppTestFolder folder;
    EngineTestDatabase db {TestDriver::SQLite};
    TDatabaseInterface module;
    TExecHistoryForm form;
    ScopedScriptedDialogs dialogs;
    int gridShown = 0;
    std::vector<EngineDataSet *> dataViews;
};

TEST_F(ExecHistoryRunTest, ACommentedStatementRunsAgainAsItRan)
{
    // On one line the comment would swallow the WHERE clause, and the DELETE would take all six
    // rows.
    form.AddStatement("DELETE FROM t -- all\r\nWHERE id = 5");
    form.AddStatement("SELECT id FROM t ORDER BY id");
    ASSERT_EQ(shownEntries(form),
              QStringList({"SELECT id FROM t ORDER BY id", "DELETE FROM t -- all  WHERE id = 5"}));

    // The newest entry stands on top, so row 1 is the DELETE.
    doubleClickRow(1);
    EXPECT_EQ(ids(), QStringList({"1", "2", "3", "4", "6"}))
        << "the comment ends at its line break, so only row 5 goes";
    EXPECT_EQ(gridShown, 1);
    ASSERT_EQ(dataViews.size(), 1u);
    EXPECT_EQ(dataViews[0], module.TheQuery);
    EXPECT_TRUE(dialogs->shown.empty()) << "success says nothing in a window without a bar";

    doubleClickRow(0);
    ASSERT_EQ(dataViews.size(), 2u);
    EXPECT_EQ(dataViews[1], module.TheQuery);
    ASSERT_TRUE(module.TheQuery->isActive());
    // The SELECT runs after the deletion, hence five rows and not six.
    EXPECT_EQ(module.TheQuery->fetchedRowCount(), 5) << "the grid gets the rows of the query";
    EXPECT_EQ(shownEntries(form),
              QStringList({"SELECT id FROM t ORDER BY id", "DELETE FROM t -- all  WHERE id = 5"}))
        << "running again leaves the list as it was";
}

TEST_F(ExecHistoryRunTest, AFailureShowsAnErrorBoxAndDisablesTheGrid)
{
    form.AddStatement("DELETE FROM nosuch");
    form.AddStatement("SELECT id FROM t");
    doubleClickRow(1);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].caption, "Error in " + QCoreApplication::applicationName());
    EXPECT_TRUE(dialogs->shown[0].text.contains("no such table: nosuch"))
        << dialogs->shown[0].text.toStdString();
    // The hook is called for a failed run too, but with null instead of TheQuery, so the result of
    // the failure is not taken for rows to show.
    ASSERT_EQ(dataViews.size(), 1u);
    EXPECT_EQ(dataViews[0], nullptr);
    EXPECT_EQ(shownEntries(form), QStringList({"SELECT id FROM t", "DELETE FROM nosuch"}));
    EXPECT_EQ(ids().size(), 6);
}

TEST_F(ExecHistoryRunTest, WithNoEntrySelectedTheEmptyTextFails)
{
    form.AddStatement("DELETE FROM t");
    // With the entry unselected and the click below it, no statement is picked. The DELETE in the
    // list must not run in its place, so all six rows remain.
    form.HistoryList->clearSelection();
    // Below the one entry: a double click on the list, on no entry.
    QTest::mouseDClick(form.HistoryList->viewport(), Qt::LeftButton, {},
                       QPoint(10, form.HistoryList->viewport()->height() - 5));
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].text, "The SQL statement is empty");
    EXPECT_EQ(ids().size(), 6);
}

} // namespace
