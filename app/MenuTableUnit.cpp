/*
 * Holds the program's menus as constant data: one array of rows for the menu bar, one for each
 * pop-up menu, and a table that pairs each array with its menu's name. Row order and depth
 * together give the nesting, so moving a row can move it to another menu: ExecTextMI at depth 2
 * falls into Execute1, and RefreshMI, back at depth 1, falls into SQL1 again. Handlers are
 * pointers to members of TMenuForm, which is why its full declaration is included; menu and
 * separator rows carry a null one. Object names must differ across all the arrays, since the menu
 * holder finds an action by name alone.
 */
#include "MenuTableUnit.h"

#include "MenuFormUnit.h"

namespace {

using M = TMenuForm;
using R = MenuItemRow;

// The menu bar in menu order: a menu row of depth 0 opens a drop-down, the rows after it
// fill it up to the next one.
const MenuItemRow MainMenuRows[] = {
    {R::Menu, 0, "File1", "&File", "", nullptr},
    {R::Item, 1, "NewMI", "&New...", "", &M::NewEditTabMOClick},
    {R::Item, 1, "OpenMI", "&Open...", "", &M::OpenFileMIClick},
    {R::Menu, 1, "ReopenMenu", "&Reopen", "", nullptr},
    {R::Item, 1, "SaveFileMI", "&Save...", "Ctrl+S", &M::SaveFileMIClick},
    {R::Item, 1, "SaveAsMI", "Save &As...", "", &M::SaveAsMIClick},
    {R::Item, 1, "SaveAllMI", "Sa&ve All", "", &M::SaveAllMIClick},
    {R::Item, 1, "CloseMI", "&Close", "", &M::CloseMIClick},
    {R::Item, 1, "CloseAllMI", "C&lose All", "", &M::CloseAllMIClick},
    {R::Separator, 1, "N5", "", "", nullptr},
    {R::Item, 1, "PrintMI", "&Print...", "", &M::PrintMIClick},
    {R::Item, 1, "PrinterSetupMI", "Printer S&etup...", "", &M::PrinterSetupMIClick},
    {R::Separator, 1, "N1", "", "", nullptr},
    {R::Item, 1, "ExitMI", "E&xit", "", &M::ExitMIClick},

    {R::Menu, 0, "Edit1", "&Edit", "", nullptr},
    {R::Item, 1, "CommentOutMI", "Comment &Out", "Ctrl+G", &M::CommentOutMIClick},
    {R::Item, 1, "ParenthesiseMI", "Pa&renthesise", "Ctrl+B", &M::ParenthesiseMIClick},

    {R::Menu, 0, "Find1", "&Search", "", nullptr},
    {R::Item, 1, "SearchMI", "&Find...", "Ctrl+F", &M::SearchMIClick},
    {R::Item, 1, "ReplaceMI", "&Replace...", "Ctrl+R", &M::ReplaceMIClick},

    {R::Menu, 0, "View1", "&View", "", nullptr},
    {R::Item, 1, "DataViewMI", "&Data", "", &M::DataViewMIClick, true},
    {R::Item, 1, "HistoryMI", "&History", "", &M::HistoryMIClick, true},
    {R::Item, 1, "KeywordViewMI", "&Keyword", "", &M::KeywordViewMIClick, true},
    {R::Item, 1, "MemoViewMI", "&Memo", "", &M::MemoViewMIClick, true},

    {R::Menu, 0, "Macros1", "&Macros", "", nullptr},
    {R::Item, 1, "NewMacroMI", "&New...", "", &M::NewMacroMIClick},
    {R::Item, 1, "EditMacroMI", "&Edit...", "", &M::EditMacroMIClick},
    {R::Item, 1, "RenamemacroMI", "&Rename...", "", &M::RenamemacroMIClick},
    {R::Item, 1, "DeleteMacroMI", "&Delete", "", &M::DeleteMacroMIClick},

    {R::Menu, 0, "SQL1", "&Database", "", nullptr},
    {R::Menu, 1, "Execute1", "&Execute", "", nullptr},
    {R::Item, 2, "ExecTextMI", "&Text", "Ctrl+E", &M::ExecTextMIClick},
    {R::Item, 2, "ExecScriptMI", "&Script", "", &M::ExecScriptClick},
    {R::Item, 1, "RefreshMI", "&Refresh", "", &M::RefreshMIClick},
    {R::Item, 1, "DisconnectMI", "&Disconnect", "", &M::DisconnectMIClick},

    {R::Menu, 0, "Options1", "&Options", "", nullptr},
    {R::Item, 1, "ConfirmationsMI", "&Confirmations", "", &M::Confirmations1Click, true},
    {R::Item, 1, "BeepOnErrorMI", "&Beep On Error", "", &M::BeepOnErrorMIClick, true},
    {R::Item, 1, "EditorSettingsMI", "&Editor Settings...", "", &M::EditorSettingsMIClick},
    {R::Item, 1, "SQLTextMI", "&SQL Text...", "", &M::SQLTextMIClick},

    {R::Menu, 0, "Help1", "&Help", "", nullptr},
    {R::Item, 1, "HelpContentsMI", "&Contents", "", &M::HelpContentsMIClick},
    {R::Item, 1, "SQL2", "&SQL", "", &M::SQL2Click},
    {R::Separator, 1, "N8", "", "", nullptr},
    {R::Item, 1, "AboutMI", "&About...", "", &M::AboutMIClick},
};

// Depth 0 puts these items straight into the pop-up, with no drop-down between. Both leave the
// shortcut empty.
const MenuItemRow ObjectsPopupRows[] = {
    {R::Item, 0, "SystemTablesMI", "System Tables", "", &M::SystemTablesMIClick, true},
    {R::Item, 0, "ObjectCommasMI", "Commas", "", &M::ObjectCommasMIClick, true},
};

// The commas item here has its own name and handler, apart from ObjectCommasMI, so the two check
// marks are separate actions.
const MenuItemRow FieldListPopupRows[] = {
    {R::Item, 0, "FieldmenuCommasMI", "&Commas", "", &M::FieldmenuCommasMIClick, true},
    {R::Item, 0, "FieldDetailsMI", "Field &Details", "", &M::FieldDetailsMIClick, true},
    {R::Item, 0, "DetailsSortedMI", "Sor&ted", "", &M::DetailsSortedMIClick, true},
    {R::Item, 0, "FullQualMI", "Fully &Qualified", "", &M::FullQualMIClick, true},
};

// These rows leave out the last field, so checkable takes its default of false. Their handlers are
// not those of the similar File items: SavEditMI runs SavEditMIClick, SaveFileMI runs
// SaveFileMIClick.
const MenuItemRow EditPopupRows[] = {
    {R::Item, 0, "SavEditMI", "Save", "", &M::SavEditMIClick},
    {R::Item, 0, "EditSaveAsMI", "Save As...", "", &M::EditSaveAsMIClick},
    {R::Item, 0, "CloseEditMI", "Close", "", &M::CloseEditMIClick},
};

// Each span takes its length from its array, so a row added above needs no count changed here. A
// new array is reached only once it has an entry in this table.
const MenuTable Tables[] = {
    {"MainMenu", MainMenuRows},
    {"ObjectsPopup", ObjectsPopupRows},
    {"FieldListPopup", FieldListPopupRows},
    {"EditPopup", EditPopupRows},
};

} // namespace

// Gives a view, not a copy; callers may keep it, and the row spans inside it, until the program
// ends.
std::span<const MenuTable> MenuTables()
{
    // The array has static storage, so the span made from it here outlives the call.
    return Tables;
}
