#include "MenuStateUnit.h"

#include "MenuTableUnit.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Every item the refresh gives an enabled state to, and every item it gives a check to.
const QSet<QString> EnabledItems = {
    "DisconnectMI", "SystemTablesMI", "FieldDetailsMI", "ObjectCommasMI", "SaveFileMI",
    "SaveAsMI",     "CloseMI",        "UndoMI",         "CutMI",          "CopyMI",
    "PasteMI",      "SelectAllMI",    "RefreshMI",      "ExecScriptMI",   "ExecTextMI",
    "EditMacroMI",  "RenamemacroMI",  "DeleteMacroMI",  "ReopenMenu",
};
const QSet<QString> CheckedItems
    = {"DataViewMI", "MemoViewMI", "KeywordViewMI", "HistoryMI", "BeepOnErrorMI"};

QSet<QString> itemsWith(const WorkbenchState &State, MenuItemState::Kind What, bool Value)
{
    QSet<QString> items;
    for (const MenuItemState &state : MenuItemStates(State)) {
        if (state.What == What && state.Value == Value)
            items.insert(QString::fromLatin1(state.Item));
    }
    return items;
}

struct StateCase
{
    const char *name;
    WorkbenchState state;
    QSet<QString> enabled;
    QSet<QString> checked;
};

void PrintTo(const StateCase &Case, std::ostream *Out)
{
    *Out << Case.name;
}

WorkbenchState with(void (*Set)(WorkbenchState &))
{
    WorkbenchState state;
    Set(state);
    return state;
}

const StateCase StateCases[] = {
    {"NothingOpenOrFocused", {}, {}, {}},
    {"Connected",
     with([](WorkbenchState &s) { s.Connected = true; }),
     {"DisconnectMI", "SystemTablesMI", "FieldDetailsMI", "ObjectCommasMI", "RefreshMI"},
     {}},
    // The script's commands follow the active tab, not the focus.
    {"ScriptTabActiveFocusElsewhere",
     with([](WorkbenchState &s) { s.ScriptActive = true; }),
     {"SaveFileMI", "SaveAsMI", "CloseMI", "ExecScriptMI"},
     {}},
    {"MemoFocusedWithoutSelection",
     with([](WorkbenchState &s) { s.MemoFocused = true; }),
     {"UndoMI", "SelectAllMI"},
     {}},
    {"SelectionInTheFocusedMemo",
     with([](WorkbenchState &s) { s.MemoFocused = s.MemoSelection = true; }),
     {"UndoMI", "SelectAllMI", "CutMI", "CopyMI", "ExecTextMI"},
     {}},
    {"ClipboardTextForTheFocusedMemo",
     with([](WorkbenchState &s) { s.MemoFocused = s.ClipboardText = true; }),
     {"UndoMI", "SelectAllMI", "PasteMI"},
     {}},
    {"MacroSelected",
     with([](WorkbenchState &s) { s.MacroSelected = true; }),
     {"EditMacroMI", "RenamemacroMI", "DeleteMacroMI"},
     {}},
    {"RecentFiles", with([](WorkbenchState &s) { s.RecentFiles = true; }), {"ReopenMenu"}, {}},
    {"WindowsAndSettingsOn",
     with([](WorkbenchState &s) {
         s.ShowDataView = s.MemoViewVisible = s.KeywordWindowVisible = s.HistoryVisible
             = s.BeepOnError = true;
     }),
     {},
     {"DataViewMI", "MemoViewMI", "KeywordViewMI", "HistoryMI", "BeepOnErrorMI"}},
    {"OnlyTheHistoryShown",
     with([](WorkbenchState &s) { s.HistoryVisible = true; }),
     {},
     {"HistoryMI"}},
    {"EverythingAtOnce", with([](WorkbenchState &s) {
         s = {true, true, true, true, true, true, true, true, true, true, true, true};
     }),
     EnabledItems, CheckedItems},
};

class MenuItemStatesTest : public ::testing::TestWithParam<StateCase>
{
};

TEST_P(MenuItemStatesTest, EnablesAndChecksWhatTheStateAllows)
{
    const StateCase &param = GetParam();
    EXPECT_EQ(itemsWith(param.state, MenuItemState::Enabled, true), param.enabled);
    EXPECT_EQ(itemsWith(param.state, MenuItemState::Checked, true), param.checked);
    // Every other item the refresh governs is switched off, so none keeps an earlier state.
    EXPECT_EQ(itemsWith(param.state, MenuItemState::Enabled, false), EnabledItems - param.enabled);
    EXPECT_EQ(itemsWith(param.state, MenuItemState::Checked, false), CheckedItems - param.checked);
}

INSTANTIATE_TEST_SUITE_P(States, MenuItemStatesTest, ::testing::ValuesIn(StateCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MenuItemStatesTest, NamesEachItemOnceAndOnlyRowsOutsideTheHotKeys)
{
    // A misspelt name would change no item at all; a hot key must never be disabled.
    QSet<QString> rows;
    QSet<QString> hotKeys;
    for (const MenuTable &table : MenuTables()) {
        bool inHotKeys = false;
        for (const MenuItemRow &row : table.rows) {
            if (row.depth == 0)
                inHotKeys = QLatin1String(row.objectName) == QLatin1String("HotKeys1");
            (inHotKeys ? hotKeys : rows).insert(QString::fromLatin1(row.objectName));
        }
    }
    QSet<QString> named;
    for (const MenuItemState &state : MenuItemStates(WorkbenchState())) {
        const QString item = QString::fromLatin1(state.Item);
        SCOPED_TRACE(item.toStdString());
        EXPECT_FALSE(named.contains(item)) << "named twice";
        named.insert(item);
        EXPECT_TRUE(rows.contains(item));
        EXPECT_FALSE(hotKeys.contains(item));
    }
    EXPECT_EQ(named, EnabledItems + CheckedItems);
    EXPECT_FALSE(named.contains("ConfirmationsMI"));
}

} // namespace
