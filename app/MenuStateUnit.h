#pragma once

// Which menu items are enabled and checked, as a plain function of the workbench's state: the
// menu holder gathers the state once and applies the result, so the rules are read and tested
// here without a window.

#include <QList>

// What the items' states depend on, read once when a drop-down of the main menu opens or a
// key of one of its items arrives.
struct WorkbenchState
{
    bool Connected = false; // the interactive connection is open
    bool ScriptActive = false; // the script editor's active page is a script
    bool MemoFocused = false; // a multi-line plain-text edit holds the focus
    bool MemoSelection = false; // that edit has a selection
    bool ClipboardText = false; // a memo holds the focus and the clipboard holds text
    bool MacroSelected = false; // the active macro tab's list has a current item
    bool ShowDataView = false; // the setting ShowDataView
    bool MemoViewVisible = false;
    bool KeywordWindowVisible = false;
    bool HistoryVisible = false;
    bool BeepOnError = false; // the main status bar beeps on an error
    bool RecentFiles = false; // the Reopen menu holds at least one file
};

// One state an item is given: its enabled state, or its check mark.
struct MenuItemState
{
    enum Kind { Enabled, Checked };

    const char *Item; // the item's object name
    Kind What;
    bool Value;
};

// The states that the refresh sets, in the order it sets them; the items it does not name keep
// their states.
QList<MenuItemState> MenuItemStates(const WorkbenchState &State);
