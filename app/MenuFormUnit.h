#pragma once

#include "QzSettingsUnit.h"

#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class EditControl;
class QAction;
class QKeyEvent;
class QMenu;
class QPlainTextEdit;
struct WorkbenchState;

namespace Ui {
class TMenuForm;
}

// The holder of the main window's menu bar and pop-up menus, and of every menu command as a
// handler. It is never shown. Its menus and actions are made from the declaration tables
// (MenuTableUnit), each action named after its row, so that code and tests reach a command
// by name.
class TMenuForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMenuForm(QWidget *parent = nullptr);
    ~TMenuForm() override;

    // Makes the menus and actions from the tables; a name used twice is a fault of the
    // tables and raises QzPreconditionFailure.
    void BuildMenus();

    // The action of the row named Name; none for a name no row has.
    QAction *Action(const QString &Name) const;

    // The main window takes the bar into its layout and so owns it.
    QPointer<QMenuBar> MainMenu;
    QMenu *ObjectsPopup = nullptr;
    QMenu *FieldListPopup = nullptr;
    QMenu *EditPopup = nullptr;
    QMenu *ReopenMenu = nullptr;

    // File
    void NewEditTabMOClick(QObject *Sender);
    void OpenFileMIClick(QObject *Sender);
    void SaveFileMIClick(QObject *Sender);
    void SaveAsMIClick(QObject *Sender);
    void SaveAllMIClick(QObject *Sender);
    void CloseMIClick(QObject *Sender);
    void CloseAllMIClick(QObject *Sender);
    void PrintMIClick(QObject *Sender);
    void PrinterSetupMIClick(QObject *Sender);
    void ExitMIClick(QObject *Sender);
    // A drop-down of the main menu is about to show: its items get the states of this moment.
    void MenuDropDown(QObject *Sender);
    // Sets the enabled and checked states of the items from one reading of the workbench's
    // state (MenuItemStates), just before a drop-down shows or a key of an item acts.
    void UpdateMenuItems();
    // The item of that name gets the state; a name no row has changes nothing.
    void SetItemEnabled(const char *Item, bool Value);
    void SetItemChecked(const char *Item, bool Value);
    // Edit
    void UndoMIClick(QObject *Sender);
    void CutMIClick(QObject *Sender);
    void CopyMIClick(QObject *Sender);
    void PasteMIClick(QObject *Sender);
    void SelectAllMIClick(QObject *Sender);
    void CommentOutMIClick(QObject *Sender);
    void ParenthesiseMIClick(QObject *Sender);
    // Search
    void SearchMIClick(QObject *Sender);
    void ReplaceMIClick(QObject *Sender);
    // View
    void DataViewMIClick(QObject *Sender);
    void HistoryMIClick(QObject *Sender);
    void KeywordViewMIClick(QObject *Sender);
    void MemoViewMIClick(QObject *Sender);
    // Macros
    void NewMacroMIClick(QObject *Sender);
    void EditMacroMIClick(QObject *Sender);
    void RenamemacroMIClick(QObject *Sender);
    void DeleteMacroMIClick(QObject *Sender);
    // Database
    void ExecTextMIClick(QObject *Sender);
    void ExecScriptClick(QObject *Sender);
    void RefreshMIClick(QObject *Sender);
    void DisconnectMIClick(QObject *Sender);
    // Options
    void Confirmations1Click(QObject *Sender);
    void BeepOnErrorMIClick(QObject *Sender);
    void EditorSettingsMIClick(QObject *Sender);
    void SQLTextMIClick(QObject *Sender);
    // Help
    void HelpContentsMIClick(QObject *Sender);
    void SQL2Click(QObject *Sender);
    void AboutMIClick(QObject *Sender);
    // Hot keys
    void ObjectsHKClick(QObject *Sender);
    void DetalHKClick(QObject *Sender);
    void Completion1Click(QObject *Sender);
    void CompletionToggleMIClick(QObject *Sender);
    void DeleteWordHKClick(QObject *Sender);
    void DeleteLineHKClick(QObject *Sender);
    // Pop-up menus
    void ObjectsPopupPopup(QObject *Sender);
    void FieldListPopupPopup(QObject *Sender);
    void SystemTablesMIClick(QObject *Sender);
    void ObjectCommasMIClick(QObject *Sender);
    void FieldmenuCommasMIClick(QObject *Sender);
    void FieldDetailsMIClick(QObject *Sender);
    void DetailsSortedMIClick(QObject *Sender);
    void FullQualMIClick(QObject *Sender);
    void SavEditMIClick(QObject *Sender);
    void EditSaveAsMIClick(QObject *Sender);
    void CloseEditMIClick(QObject *Sender);

protected:
    // The main window's one key dispatcher: a key of a main-menu item, pressed anywhere in
    // the main window, goes to its item before the focused control sees it. The states are
    // refreshed first, the command runs only when the item is enabled at that moment, and
    // the key is used up either way.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The main-menu item whose key Event is, when the main window's control Watched is to
    // leave it to the item; none when the control keeps the key.
    QAction *KeyItem(QObject *Watched, const QKeyEvent &Event) const;
    // Flips the Boolean setting and shows its new value as the item's check.
    bool ToggleSetting(BoolSetting Setting, const char *Item);
    // What the items' states depend on, read once.
    WorkbenchState GatherWorkbenchState() const;
    void Wrap(const QString &Before, const QString &After);

    std::unique_ptr<Ui::TMenuForm> ui;
    // The main menu's items by their key (QKeyCombination::toCombined).
    QHash<int, QAction *> m_keyItems;
};

// The control that holds the keyboard focus in the window the user works in, or none.
QWidget *FocusedControl();
// FocusedControl when it is a multi-line plain-text edit (the script edits, code editors,
// plain memos), else none.
QPlainTextEdit *ActiveMemo();
// The CR LF view of a memo's text and selection: the memo's own for the program's edits, else
// one made for the call.
std::unique_ptr<EditControl> MemoControl(QPlainTextEdit *Memo);
bool MemoHasSelection();
bool ClipboardHasText();
// The MACROS.INI key of a macro from its line in a macro list: its name, a blank and its
// abbreviation without the parentheses.
QString MacroKeyFromListItem(const QString &Line);

// The one menu holder, from its creation by the entry to the end of the program.
extern TMenuForm *MenuForm;
