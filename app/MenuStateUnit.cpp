#include "MenuStateUnit.h"

QList<MenuItemState> MenuItemStates(const WorkbenchState &State)
{
    QList<MenuItemState> states;
    const auto enable = [&states](const char *Item, bool Value) {
        states.append({Item, MenuItemState::Enabled, Value});
    };
    const auto check = [&states](const char *Item, bool Value) {
        states.append({Item, MenuItemState::Checked, Value});
    };
    // The pop-up items of the object browser and the field list work on a connected database;
    // their own pop-ups set only their checks.
    for (const char *item : {"DisconnectMI", "SystemTablesMI", "FieldDetailsMI", "ObjectCommasMI"})
        enable(item, State.Connected);
    for (const char *item : {"SaveFileMI", "SaveAsMI", "CloseMI"})
        enable(item, State.ScriptActive);
    enable("UndoMI", State.MemoFocused);
    enable("CutMI", State.MemoSelection);
    enable("CopyMI", State.MemoSelection);
    enable("PasteMI", State.ClipboardText);
    enable("SelectAllMI", State.MemoFocused);
    enable("RefreshMI", State.Connected);
    enable("ExecScriptMI", State.ScriptActive);
    check("DataViewMI", State.ShowDataView);
    enable("ExecTextMI", State.MemoSelection);
    check("MemoViewMI", State.MemoViewVisible);
    for (const char *item : {"EditMacroMI", "RenamemacroMI", "DeleteMacroMI"})
        enable(item, State.MacroSelected);
    check("KeywordViewMI", State.KeywordWindowVisible);
    check("HistoryMI", State.HistoryVisible);
    check("BeepOnErrorMI", State.BeepOnError);
    enable("ReopenMenu", State.RecentFiles);
    return states;
}
