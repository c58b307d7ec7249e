#include "MenuFormUnit.h"

#include "ui_MenuForm.h"

#include "AboutBoxUnit.h"
#include "Application.h"
#include "CompletionFormUnit.h"
#include "DatabaseInterfaceUnit.h"
#include "EditControl.h"
#include "EngineDataSet.h"
#include "EngineGridModel.h"
#include "EngineQuery.h"
#include "ExecHistoryFormUnit.h"
#include "FindReplaceDialogUnit.h"
#include "GenSQLOptsFormUnit.h"
#include "HelpCommandsUnit.h"
#include "MacroEditorUnit.h"
#include "MacroManagerUnit.h"
#include "MemoViewUnit.h"
#include "MenuStateUnit.h"
#include "MenuTableUnit.h"
#include "PrintFormUnit.h"
#include "ProgramPrinter.h"
#include "QBKMainFormUnit.h"
#include "QzExceptionUnit.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzSettingsUnit.h"
#include "QzSplitPanelUnit.h"
#include "QzStatusBarUnit.h"
#include "QzTabbedEditUnit.h"
#include "QzTabbedListUnit.h"
#include "QzUtilsUnit.h"
#include "ScriptRunGuardUnit.h"
#include "UserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSet>
#include <QTableView>

// The constructor leaves this pointer alone, so whoever makes the form must set it; the destructor
// clears it if it still points to the form being destroyed.
TMenuForm *MenuForm = nullptr;

namespace {

// The handlers reach the main window through this check, so a command run without one ends in a
// precondition failure and not in a null dereference.
TQBKMainForm &Main()
{
    Precondition(QBKMainForm != nullptr, QStringLiteral("No main window"));
    return *QBKMainForm;
}

// For commands that need the connection module. UpdateMenuItems tests DatabaseInterface itself
// instead, because it has to work without one and then counts as not connected.
TDatabaseInterface &Database()
{
    Precondition(DatabaseInterface != nullptr, QStringLiteral("No connection module"));
    return *DatabaseInterface;
}

} // namespace

// Makes the form without any menus. MainMenu and the pop-ups stay null until BuildMenus is called.
TMenuForm::TMenuForm(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TMenuForm>())
{
    ui->setupUi(this);
}

TMenuForm::~TMenuForm()
{
    // The filter comes off before the members that KeyItem reads are destroyed. The application
    // object can already be gone at this point, hence the test.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (MenuForm == this)
        MenuForm = nullptr;
}

void TMenuForm::BuildMenus()
{
    Precondition(MainMenu == nullptr, QStringLiteral("Menus built twice"));
    QSet<QString> names;
    const auto claim = [&names](const char *name) {
        const QString text = QString::fromLatin1(name);
        Precondition(!names.contains(text),
                     QStringLiteral("Menu item %1 declared twice").arg(text));
        names.insert(text);
        return text;
    };

    for (const MenuTable &table : MenuTables()) {
        // Where a row of each depth goes: the bar or pop-up itself, then the open drop-downs.
        QWidget *containers[3] = {};
        const QString menuName = claim(table.menuName);
        if (menuName == QLatin1String("MainMenu")) {
            MainMenu = new QMenuBar(this);
            MainMenu->setObjectName(menuName);
            containers[0] = MainMenu;
        } else {
            auto *popup = new QMenu(this);
            popup->setObjectName(menuName);
            containers[0] = popup;
            if (menuName == QLatin1String("ObjectsPopup"))
                ObjectsPopup = popup;
            else if (menuName == QLatin1String("FieldListPopup"))
                FieldListPopup = popup;
            else if (menuName == QLatin1String("EditPopup"))
                EditPopup = popup;
        }

        for (const MenuItemRow &row : table.rows) {
            Precondition(row.depth >= 0 && row.depth < 3 && containers[row.depth],
                         QStringLiteral("Menu item %1 has no menu").arg(row.objectName));
            QWidget *container = containers[row.depth];
            const QString name = claim(row.objectName);
            switch (row.kind) {
            case MenuItemRow::Menu: {
                auto *menu = new QMenu(QString::fromUtf8(row.caption), this);
                menu->setObjectName(name);
                menu->menuAction()->setObjectName(name);
                container->addAction(menu->menuAction());
                if (row.depth + 1 < 3)
                    containers[row.depth + 1] = menu;
                break;
            }
            case MenuItemRow::Separator: {
                auto *separator = new QAction(this);
                separator->setObjectName(name);
                separator->setSeparator(true);
                container->addAction(separator);
                break;
            }
            case MenuItemRow::Item: {
                auto *action = new QAction(QString::fromUtf8(row.caption), this);
                action->setObjectName(name);
                action->setCheckable(row.checkable);
                if (*row.shortcut) {
                    const QKeySequence key(QString::fromLatin1(row.shortcut),
                                           QKeySequence::PortableText);
                    action->setShortcut(key);
                    if (menuName == QLatin1String("MainMenu")) {
                        const int combined = key[0].toCombined();
                        Precondition(!m_keyItems.contains(combined),
                                     QStringLiteral("Key %1 declared twice").arg(row.shortcut));
                        m_keyItems.insert(combined, action);
                    }
                }
                if (const auto handler = row.handler) {
                    connect(action, &QAction::triggered, this, [this, handler, action] {
                        RunCommand([&] { (this->*handler)(action); });
                    });
                }
                container->addAction(action);
                break;
            }
            }
        }
    }

    ReopenMenu = findChild<QMenu *>(QStringLiteral("ReopenMenu"));
    // Questions are asked from the start of every run.
    Action(QStringLiteral("ConfirmationsMI"))->setChecked(true);
    Precondition(ReopenMenu && ObjectsPopup && FieldListPopup && EditPopup,
                 QStringLiteral("A menu the main window uses is not declared"));
    // Every drop-down of the bar shows the states of this moment; the hidden hot-key menu
    // never drops down, and its keys are never disabled.
    for (QAction *top : MainMenu->actions()) {
        if (QMenu *menu = top->menu())
            connect(menu, &QMenu::aboutToShow, this,
                    [this, menu] { RunCommand([this, menu] { MenuDropDown(menu); }); });
    }
    if (QAction *hotKeys = Action(QStringLiteral("HotKeys1")))
        hotKeys->setVisible(false);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    connect(ObjectsPopup, &QMenu::aboutToShow, this,
            [this] { RunCommand([this] { ObjectsPopupPopup(ObjectsPopup); }); });
    connect(FieldListPopup, &QMenu::aboutToShow, this,
            [this] { RunCommand([this] { FieldListPopupPopup(FieldListPopup); }); });
}

// Finds an action by its object name, or gives null when there is none. Callers that use the
// result without a test depend on the name being declared in the tables.
QAction *TMenuForm::Action(const QString &Name) const
{
    for (QAction *action : findChildren<QAction *>(Name)) {
        // A drop-down's own action shares the drop-down's name; the row's action is that one.
        return action;
    }
    return nullptr;
}

// ---- File ------------------------------------------------------------------------------

void TMenuForm::NewEditTabMOClick(QObject *)
{
    Main().NewScript();
}

void TMenuForm::OpenFileMIClick(QObject *)
{
    Main().OpenScript();
}

void TMenuForm::SaveFileMIClick(QObject *)
{
    Main().SaveScript();
}

void TMenuForm::SaveAsMIClick(QObject *)
{
    Main().SaveScriptAs();
}

void TMenuForm::SaveAllMIClick(QObject *)
{
    Main().SaveAllScripts();
}

void TMenuForm::CloseMIClick(QObject *)
{
    Main().CloseScript();
}

void TMenuForm::CloseAllMIClick(QObject *)
{
    Main().CloseAllScripts();
}

void TMenuForm::PrintMIClick(QObject *)
{
    // With no script open there is nothing to print, and the command ends without a message.
    QzTabbedEditorEdit *edit = Main().EditTabs->ActiveEdit();
    if (!edit)
        return;
    PrintScript(edit, Main().EditTabs->ActiveFileName(), true);
}

void TMenuForm::PrinterSetupMIClick(QObject *)
{
    RunPrinterSetup();
}

void TMenuForm::ExitMIClick(QObject *)
{
    Main().ExitApplication();
}

namespace {

// Whether the item and every menu above it are enabled, as a click through the menus would
// need them to be. Qt reports a hidden action as disabled: the hidden hot-key menu blocks
// nothing.
bool ItemAndMenusEnabled(QAction *Item)
{
    // Climbs from the item to the action of the menu that holds it, then to the menu above that,
    // until an action sits in no QMenu. The menu bar is not a QMenu, so the climb ends at the
    // bar's own entries.
    for (QAction *action = Item; action;) {
        // This test must come before the one for isEnabled, which is false for a hidden action and
        // would block all the hot keys. The item itself is exempt: if it is hidden, its key does
        // nothing.
        if (action != Item && !action->isVisible())
            return true;
        if (!action->isEnabled())
            return false;
        QAction *above = nullptr;
        for (QObject *holder : action->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(holder)) {
                above = menu->menuAction();
                break;
            }
        }
        action = above;
    }
    return true;
}

} // namespace

QAction *TMenuForm::KeyItem(QObject *Watched, const QKeyEvent &Event) const
{
    if (!QBKMainForm || !MainMenu || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return nullptr;
    // Dialogs and tool windows are windows of their own and keep their keys.
    const auto *widget = qobject_cast<QWidget *>(Watched);
    if (!widget || widget->window() != QBKMainForm)
        return nullptr;
    const Qt::KeyboardModifiers modifiers = Event.modifiers() & ~Qt::KeypadModifier;
    return m_keyItems.value(QKeyCombination(modifiers, Qt::Key(Event.key())).toCombined());
}

// Handles a key in two passes, the override request first and the key press second, and asks
// KeyItem afresh in each. Events of other types and keys without an item go on to the base class.
bool TMenuForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Qt asks the focused control whether it wants a key (ShortcutOverride) before it looks
    // the key up among the shortcuts, and an editor claims Ctrl+A, Z, Y, X, C and V there.
    // Claiming the override here keeps both the control and Qt's shortcut map out; the key
    // press that follows comes here first and runs the item. The first control that asks
    // decides, so the parents the event travels to afterwards never see it.
    const QEvent::Type type = Event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    QAction *item = KeyItem(Watched, *key);
    if (!item)
        return QWidget::eventFilter(Watched, Event);
    // The status pane copies its own lines.
    QWidget *pane = QBKMainForm->SQLExecStatus;
    // Applies only to the copy key, and only when the event is for the pane or a control inside
    // it. Other main menu keys run their items from the pane as well.
    const bool paneKeepsKey = item == Action(QStringLiteral("CopyMI")) && pane
        && (Watched == pane || pane->isAncestorOf(static_cast<QWidget *>(Watched)));
    // The override is claimed even when the pane keeps the key; otherwise Qt's own shortcut map
    // could run CopyMI and the pane would never see the press.
    if (type == QEvent::ShortcutOverride) {
        key->accept();
        return true;
    }
    // Returning false lets the key press travel on to the pane, which then does its own copying.
    if (paneKeepsKey)
        return false;
    key->accept();
    // A key runs its item without a drop-down having opened, so the states may be out of date and
    // are worked out again before they are tested.
    RunCommand([this] { UpdateMenuItems(); });
    // The key of a disabled item is swallowed all the same: the filter returns true, and the
    // focused control does not get it as input.
    if (ItemAndMenusEnabled(item))
        item->trigger();
    return true;
}

// ---- Item states -----------------------------------------------------------------------

void TMenuForm::MenuDropDown(QObject *)
{
    UpdateMenuItems();
}

WorkbenchState TMenuForm::GatherWorkbenchState() const
{
    TQBKMainForm &main = Main();
    WorkbenchState state;
    state.Connected = DatabaseInterface && DatabaseInterface->IsConnected();
    state.ScriptActive = main.EditTabs->HasActiveEdit();
    state.MemoFocused = ActiveMemo() != nullptr;
    state.MemoSelection = MemoHasSelection();
    state.ClipboardText = ClipboardHasText();
    state.MacroSelected = main.HasCurrentMacro();
    state.ShowDataView = SettingKeys::ShowDataView.read();
    state.MemoViewVisible = MemoViewForm && MemoViewForm->isVisible();
    state.KeywordWindowVisible = CompletionForm && CompletionForm->isVisible();
    state.HistoryVisible = ExecHistoryForm && ExecHistoryForm->isVisible();
    state.BeepOnError = main.StatusBar->BeepOnError();
    state.RecentFiles = ReopenMenu && !ReopenMenu->actions().isEmpty();
    return state;
}

void TMenuForm::UpdateMenuItems()
{
    for (const MenuItemState &state : MenuItemStates(GatherWorkbenchState())) {
        if (state.What == MenuItemState::Enabled)
            SetItemEnabled(state.Item, state.Value);
        else
            SetItemChecked(state.Item, state.Value);
    }
}

void TMenuForm::SetItemEnabled(const char *Item, bool Value)
{
    if (QAction *action = Action(QString::fromLatin1(Item)))
        action->setEnabled(Value);
}

void TMenuForm::SetItemChecked(const char *Item, bool Value)
{
    if (QAction *action = Action(QString::fromLatin1(Item)))
        action->setChecked(Value);
}

// ---- Edit ------------------------------------------------------------------------------

void TMenuForm::Wrap(const QString &Before, const QString &After)
{
    // The focus must move first, because ActiveMemo looks at the focused control: from the object
    // list it would find no memo.
    Main().FocusEditor();
    QPlainTextEdit *memo = ActiveMemo();
    if (!memo)
        return;
    const std::unique_ptr<EditControl> edit = MemoControl(memo);
    if (edit->selLength() > 0) {
        const QString selected = edit->textRange(edit->selStart(), edit->selLength());
        edit->replaceSelection(Before + selected + After);
    } else {
        // The caret ends between the two blanks, ready for the text that goes inside.
        edit->replaceSelection(Before + After);
        edit->setSelection(edit->selStart() - int(After.size()), 0);
    }
}

void TMenuForm::UndoMIClick(QObject *)
{
    if (QPlainTextEdit *memo = ActiveMemo())
        memo->undo();
}

void TMenuForm::CutMIClick(QObject *)
{
    if (QPlainTextEdit *memo = ActiveMemo())
        memo->cut();
}

void TMenuForm::CopyMIClick(QObject *)
{
    if (QPlainTextEdit *memo = ActiveMemo())
        memo->copy();
}

void TMenuForm::PasteMIClick(QObject *)
{
    if (QPlainTextEdit *memo = ActiveMemo())
        memo->paste();
}

void TMenuForm::SelectAllMIClick(QObject *)
{
    if (QPlainTextEdit *memo = ActiveMemo())
        memo->selectAll();
}

void TMenuForm::CommentOutMIClick(QObject *)
{
    Wrap(QStringLiteral("/* "), QStringLiteral(" */"));
}

void TMenuForm::ParenthesiseMIClick(QObject *)
{
    Wrap(QStringLiteral("( "), QStringLiteral(" )"));
}

// ---- Database --------------------------------------------------------------------------

void TMenuForm::ExecTextMIClick(QObject *)
{
    // The running script has the connection and the result grid to itself.
    CheckNoScriptRunning();
    // The text comes from whichever memo has the focus, which need not be the script. Without a
    // memo or without a selection nothing runs and nothing is reported.
    QPlainTextEdit *memo = ActiveMemo();
    if (!memo)
        return;
    // Read once: the reports below let the message loop run, and the user may change the
    // selection meanwhile; the history must get the statement that ran.
    const std::unique_ptr<EditControl> edit = MemoControl(memo);
    const QString text = edit->textRange(edit->selStart(), edit->selLength());
    if (text.isEmpty())
        return;
    ReportInfo(QStringLiteral("Executing statement..."));
    TQBKMainForm &main = Main();
    main.ShowDataGrid();
    if (Database().ExecuteStatement(text)) {
        // The grid is bound to the query only after the statement has succeeded. On failure it is
        // unbound below, so that no rows of an earlier result stand beside the error.
        main.DataViewSource->setDataSet(Database().TheQuery);
        ReportInfo(QStringLiteral("Statement executed successfully"));
        if (ExecHistoryForm)
            ExecHistoryForm->AddStatement(text);
    } else {
        main.DataViewSource->setDataSet(nullptr);
        // The engine's message is passed as an argument and not as the format, so that a percent
        // sign in it is not taken for a placeholder.
        ReportError(QStringLiteral("%s"), {Database().GetLastError()});
    }
}

void TMenuForm::ExecScriptClick(QObject *)
{
    // Before the pane is emptied: it shows the running script's statements.
    CheckNoScriptRunning();
    TQBKMainForm &main = Main();
    // Shown before the run, as the toolbar button does: a run that fails ends the command,
    // and the failing statement and the engine's message are in the pane.
    main.ShowStatusPane();
    main.SQLExecStatus->Clear();
    Database().ExecuteScript(main.EditTabs, *main.SQLExecStatus);
}

void TMenuForm::RefreshMIClick(QObject *)
{
    // Quietly does nothing without a connection. The connection is refreshed before the object
    // lists are loaded, so that they are filled from the refreshed state.
    if (!Database().IsConnected())
        return;
    Database().Refresh();
    Main().LoadDatabaseObjects();
    Main().UpdateConnectionState();
}

void TMenuForm::DisconnectMIClick(QObject *)
{
    if (!Database().IsConnected())
        return;
    // The alias is read while the connection is still open. A refusal leaves the connection, the
    // focus and the status bar untouched.
    if (!Confirm(QStringLiteral("Disconnect from %s"), {Database().GetAlias()}))
        return;
    ReportInfo(QStringLiteral("Disconnected"));
    Main().ObjectTabs->setFocus();
    Database().Disconnect();
    Main().UpdateConnectionState();
    Main().FocusEditor();
}

// ---- Search ----------------------------------------------------------------------------

void TMenuForm::SearchMIClick(QObject *)
{
    Main().SearchDialog->Execute();
    Main().StatusBar->ShowDefault();
}

void TMenuForm::ReplaceMIClick(QObject *)
{
    Main().ReplaceDialog->Execute();
}

// ---- View ------------------------------------------------------------------------------

void TMenuForm::DataViewMIClick(QObject *)
{
    ReportInfo(QString());
    const bool shown = SettingKeys::ShowDataView.toggle();
    Main().RHSPanel->setDisplayPanes(shown ? ptBoth : ptCtrlAOnly);
    Action(QStringLiteral("DataViewMI"))->setChecked(shown);
}

namespace {

// The item's check becomes the opposite of the window's visibility; the window and the
// setting follow the check.
void ToggleToolWindow(QAction *Item, QWidget *Window, BoolSetting Setting)
{
    if (!Window)
        return;
    const bool show = !Window->isVisible();
    Item->setChecked(show);
    Window->setVisible(show);
    Setting.write(show);
}

} // namespace

void TMenuForm::HistoryMIClick(QObject *)
{
    ToggleToolWindow(Action(QStringLiteral("HistoryMI")), ExecHistoryForm,
                     SettingKeys::ExecHistoryDisplay);
}

void TMenuForm::KeywordViewMIClick(QObject *)
{
    ToggleToolWindow(Action(QStringLiteral("KeywordViewMI")), CompletionForm,
                     SettingKeys::KeywordCompletionDisplay);
}

void TMenuForm::MemoViewMIClick(QObject *)
{
    if (!MemoViewForm)
        return;
    const bool show = !MemoViewForm->isVisible();
    Action(QStringLiteral("MemoViewMI"))->setChecked(show);
    if (!show) {
        HideMemoView();
        return;
    }
    Main().ShowGridMemoField();
}

// ---- Macros ----------------------------------------------------------------------------

void TMenuForm::NewMacroMIClick(QObject *)
{
    TQBKMainForm &main = Main();
    MacroManager *macros = main.Macros();
    QString section;
    QString caption;
    QString selected;
    if (!macros || !main.ActiveMacroTab(section, caption, selected))
        return;
    QString key;
    QString abbreviation;
    QString text;
    if (EditMacro(caption, key, abbreviation, text))
        macros->SaveMacro(section, key, abbreviation, text);
}

void TMenuForm::EditMacroMIClick(QObject *)
{
    TQBKMainForm &main = Main();
    MacroManager *macros = main.Macros();
    QString section;
    QString caption;
    QString key;
    if (!macros || !main.ActiveMacroTab(section, caption, key) || key.isEmpty())
        return;
    QString text;
    QString abbreviation;
    macros->ReadMacroText(section, key, text);
    macros->FindAbbreviation(section, key, abbreviation);
    if (EditMacro(caption, key, abbreviation, text))
        macros->SaveMacro(section, key, abbreviation, text);
}

void TMenuForm::RenamemacroMIClick(QObject *)
{
    TQBKMainForm &main = Main();
    MacroManager *macros = main.Macros();
    QString section;
    QString caption;
    QString key;
    if (macros && main.ActiveMacroTab(section, caption, key) && !key.isEmpty())
        macros->RenameMacro(section, key);
}

void TMenuForm::DeleteMacroMIClick(QObject *)
{
    TQBKMainForm &main = Main();
    MacroManager *macros = main.Macros();
    QString section;
    QString caption;
    QString key;
    if (!macros || !main.ActiveMacroTab(section, caption, key) || key.isEmpty())
        return;
    if (!Confirm(QStringLiteral("Delete macro %s"), {key}))
        return;
    macros->DeleteMacro(section, key);
    ReportInfo(QStringLiteral("Macro %s deleted"), {key});
}

// ---- Options ---------------------------------------------------------------------------

void TMenuForm::Confirmations1Click(QObject *Sender)
{
    auto *item = qobject_cast<QAction *>(Sender);
    if (!item)
        return;
    // A click has flipped the check already; a call from code flips it here.
    if (item->isChecked() == !ConfirmationsOff)
        item->setChecked(!item->isChecked());
    // Suppose confirmations are on. A click arrives with the check already cleared, which differs
    // from the current state, so it stays and they go off. A call from code finds the check still
    // set, equal to the state, so it is cleared first; both ways end with False here.
    SetConfirmations(item->isChecked());
    ReportInfo(QStringLiteral("Confirmations are %s"),
               {IfThenStr(item->isChecked(), QStringLiteral("ON"), QStringLiteral("OFF"))});
}

void TMenuForm::BeepOnErrorMIClick(QObject *)
{
    QzStatusBar *bar = Main().StatusBar;
    const bool beep = !bar->BeepOnError();
    SettingKeys::BeepOnError.write(beep);
    bar->setBeepOnError(beep);
    Action(QStringLiteral("BeepOnErrorMI"))->setChecked(beep);
}

void TMenuForm::EditorSettingsMIClick(QObject *)
{
    Main().EditorOptions();
}

void TMenuForm::SQLTextMIClick(QObject *)
{
    EditSQLTextOptions();
}

// ---- Help ------------------------------------------------------------------------------

void TMenuForm::HelpContentsMIClick(QObject *)
{
    ShowHelpContents();
}

void TMenuForm::AboutMIClick(QObject *)
{
    ShowAboutBox();
}

void TMenuForm::SQL2Click(QObject *)
{
    QString keyword;
    // The keyword stays empty when no memo has the focus or nothing is selected, and ShowSQLHelp
    // then opens the file at its start.
    if (QPlainTextEdit *memo = ActiveMemo()) {
        const std::unique_ptr<EditControl> edit = MemoControl(memo);
        keyword = edit->textRange(edit->selStart(), edit->selLength());
    }
    ShowSQLHelp(keyword);
}

// ---- Hot keys --------------------------------------------------------------------------

void TMenuForm::ObjectsHKClick(QObject *)
{
    TQBKMainForm &main = Main();
    QzTabbedList *tabs = main.ObjectTabs;
    QWidget *focused = FocusedControl();
    // The browser itself holds the focus in its tab row or in its active list.
    if (tabs->count() > 0 && focused && (focused == tabs || tabs->isAncestorOf(focused))) {
        // The next tab, as a click on it would choose it.
        tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
        // The tab was changed from code, so the handler for a tab change is called here as well.
        // With three tabs and the last one current, (2 + 1) % 3 gives 0 and the first tab follows;
        // the test for count() above keeps the divisor from being zero.
        main.ObjectTabsTabChange();
        // Keeps the focus in the browser, so that pressing the key again moves on to the next tab.
        tabs->setFocus();
        return;
    }
    // Coming from elsewhere, the first press only moves the focus. It rests on the tab row unless
    // the active list has lines; a line already selected there is kept.
    tabs->setFocus();
    if (QzListBox *list = tabs->ActiveList(); list && list->count() > 0) {
        list->setFocus();
        if (list->selectedItems().isEmpty())
            list->setCurrentRow(0);
    }
}

void TMenuForm::DetalHKClick(QObject *)
{
    QzListBox *list = Main().DetailList;
    // An empty list does not take the focus, which stays where the user was typing.
    if (list->count() == 0)
        return;
    list->setFocus();
    if (list->selectedItems().isEmpty())
        list->setCurrentRow(0);
}

void TMenuForm::Completion1Click(QObject *)
{
    Main().CompleteKeyword();
}

void TMenuForm::CompletionToggleMIClick(QObject *)
{
    MacroManager *macros = Main().Macros();
    if (!macros)
        return;
    macros->FCompletionOn = !macros->FCompletionOn;
    ReportInfo(QStringLiteral("Keyword completion is %s"),
               {IfThenStr(macros->FCompletionOn, QStringLiteral("ON"), QStringLiteral("OFF"))});
}

void TMenuForm::DeleteWordHKClick(QObject *)
{
    // The adapter is a temporary that lives until the end of the whole statement, so the reference
    // to it stays good for the length of the call.
    if (QPlainTextEdit *memo = ActiveMemo())
        DeleteWordRight(*MemoControl(memo));
}

void TMenuForm::DeleteLineHKClick(QObject *)
{
    if (QPlainTextEdit *memo = ActiveMemo())
        DeleteCurrentLine(*MemoControl(memo));
}

// ---- Pop-up menus ----------------------------------------------------------------------

void TMenuForm::ObjectsPopupPopup(QObject *)
{
    Action(QStringLiteral("ObjectCommasMI"))->setChecked(SettingKeys::AddCommaToObject.read());
    Action(QStringLiteral("SystemTablesMI"))->setChecked(SettingKeys::ShowSystemTables.read());
}

void TMenuForm::FieldListPopupPopup(QObject *)
{
    Action(QStringLiteral("FieldDetailsMI"))->setChecked(SettingKeys::ShowFieldTypes.read());
    Action(QStringLiteral("FieldmenuCommasMI"))->setChecked(SettingKeys::AddCommaToDetail.read());
    Action(QStringLiteral("FullQualMI"))->setChecked(SettingKeys::FullyQualifiedFieldNames.read());
}

bool TMenuForm::ToggleSetting(BoolSetting Setting, const char *Item)
{
    const bool value = Setting.toggle();
    if (QAction *action = Action(QString::fromLatin1(Item)))
        action->setChecked(value);
    return value;
}

void TMenuForm::SystemTablesMIClick(QObject *)
{
    ToggleSetting(SettingKeys::ShowSystemTables, "SystemTablesMI");
    // The lists are only there to reload while connected.
    if (Database().IsConnected())
        Main().LoadDatabaseObjects();
    Main().UpdateConnectionState();
}

void TMenuForm::ObjectCommasMIClick(QObject *)
{
    ToggleSetting(SettingKeys::AddCommaToObject, "ObjectCommasMI");
}

void TMenuForm::FieldmenuCommasMIClick(QObject *)
{
    ToggleSetting(SettingKeys::AddCommaToDetail, "FieldmenuCommasMI");
}

void TMenuForm::FieldDetailsMIClick(QObject *)
{
    ToggleSetting(SettingKeys::ShowFieldTypes, "FieldDetailsMI");
    if (Database().IsConnected())
        Main().ShowObjectDetails();
    Main().UpdateConnectionState();
}

void TMenuForm::DetailsSortedMIClick(QObject *)
{
    Main().DetailList->setSorted(ToggleSetting(SettingKeys::DetailsSorted, "DetailsSortedMI"));
}

void TMenuForm::FullQualMIClick(QObject *)
{
    ToggleSetting(SettingKeys::FullyQualifiedFieldNames, "FullQualMI");
}

// This handler and the two after it make the same calls as their counterparts in the File section,
// so a command acts alike from either item.
void TMenuForm::SavEditMIClick(QObject *)
{
    Main().SaveScript();
}

void TMenuForm::EditSaveAsMIClick(QObject *)
{
    Main().SaveScriptAs();
}

void TMenuForm::CloseEditMIClick(QObject *)
{
    Main().CloseScript();
}

// ---- Plain routines --------------------------------------------------------------------

QWidget *FocusedControl()
{
    // The window's own focus widget, not the application's: while a menu is open the
    // application's focus is the menu, and offscreen no window may ever be active.
    Application *app = Application::instance();
    // The search goes from the active form, through the parent's window if that form is a tool
    // window, to the main form. A tool window without a parent also ends at the main form.
    QWidget *form = app ? app->ActiveForm() : nullptr;
    // A tool window (the keyword window) floats over the window the user works in, which
    // keeps the focus that counts.
    if (form && (form->windowFlags() & Qt::WindowType_Mask) == Qt::Tool)
        form = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (!form && app)
        form = app->MainForm();
    // The answer may be null when the form has no focus widget. The application's focus is
    // consulted only when no form at all was found.
    if (form)
        return form->focusWidget();
    return QApplication::focusWidget();
}

// Null when the focus is on something other than a plain text editor, so callers must test the
// result.
QPlainTextEdit *ActiveMemo()
{
    return qobject_cast<QPlainTextEdit *>(FocusedControl());
}

// Wraps the memo in a new adapter that the caller owns. The callers here test the memo for null
// first and let the adapter go when the command ends.
std::unique_ptr<EditControl> MemoControl(QPlainTextEdit *Memo)
{
    return std::make_unique<PlainTextEditAdapter>(Memo);
}

bool ClipboardHasText()
{
    return ActiveMemo() && !QGuiApplication::clipboard()->text().isEmpty();
}

bool MemoHasSelection()
{
    QPlainTextEdit *memo = ActiveMemo();
    return memo && memo->textCursor().hasSelection();
}

QString MacroKeyFromListItem(const QString &Line)
{
    const QString abbreviation = GetWord(Line, 1);
    // The first and last characters of the second word are dropped. With the words "total" and
    // "(tt)", mid(1, 2) gives "tt" and the key is "total tt". A second word shorter than two
    // characters gives an empty inner part, so the key is the first word followed by a blank.
    const QString inner
        = abbreviation.size() >= 2 ? abbreviation.mid(1, abbreviation.size() - 2) : QString();
    return GetWord(Line, 0) + u' ' + inner;
}
