#pragma once

#include "MenuFormUnit.h"

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class EngineGridModel;
class FileHistoryManager;
class MacroManager;
class TExecHistoryForm;
class TFindReplaceDialog;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QTableView;
class QToolButton;
class QzFileDialog;
class QzListBox;
class QzScrollingStatusDisplay;
class QzSharedMemory;
class QzSplitPanel;
class QzStatusBar;
class QzTabbedEditor;
class QzTabbedList;
class SQLKeywordLookup;

namespace Ui {
class TQBKMainForm;
}

// The requests a later start of the program hands to the running instance, numbered as the
// window messages they stand for.
enum QBKMessage : int {
    WM_QBK_STARTUP = 1025,
    WM_QBK_EXECUTEFILE = 1026,
    WM_QBK_EDITFILE = 1027,
    WM_QBK_PRINTFILE = 1028,
    WM_QBK_ACTIVATE = 1029,
};

// The name of the shared block a later start writes its file name into: "QBKSharedMemory",
// or the one QBK_SHARED_MEMORY names (tests, and instances side by side).
QString SharedBlockName();

// The longest file name a hand-off request may carry, in UTF-8 bytes: what the shared block
// holds.
constexpr int MaxHandOffFileName = 510;

// The workbench's one main window: toolbar, object browser with its field list, macro tabs,
// tabbed script editors, the data view pane (data grid or script status pane) and the
// status bar. It owns the start-up that follows its first show, the hand-off requests of
// later starts, and both roads of shut-down.
class TQBKMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TQBKMainForm(QWidget *parent = nullptr);
    ~TQBKMainForm() override;

    // ---- Life cycle ----------------------------------------------------------------------
    // The creation steps; a step that fails is reported on the status bar and the others go
    // on, so that no later command meets a missing object.
    void FormCreate();
    // Binds the menu holder's menus to the window; the entry calls it once the menu form
    // exists.
    void AttachMenus(TMenuForm *Menus);
    void FormActivate();
    void WMQBKStartup();
    void ProcessCommandLine();
    void AppException(const std::exception &E);
    // A request of a later start: one of the four hand-off messages with its file name.
    // Anything else, and a file request without a usable name, is ignored.
    void HandOffReceived(int Message, const QString &FileName);
    void WMQBKActivate();
    void WMQBKEditFile(const QString &FileName);
    void WMQBKExecuteFile(const QString &FileName);
    void WMQBKPrintFile(const QString &FileName);
    void WMMove();
    void FormCloseQuery(bool &CanClose);
    void ExitApplication();
    void FormDestroy();

    // The running instance's own arguments, program name left out.
    QStringList CommandLine;
    // What ends the message loop once every script is closed.
    std::function<void()> Terminate;
    // Runs when the deferred start-up has finished, whether or not it failed midway: the
    // instance channel holds requests of later starts until then.
    std::function<void()> OnStartupDone;
    bool StartupDone() const { return m_startupDone; }

    // ---- Connection, object browser, data view --------------------------------------------
    void UpdateConnectionState();
    void FocusEditor();
    void ShowDefaultStatus();
    void SelectedObjectName(QString &Name);
    void SelectedTableName(QString &Name);
    QzListBox *TableList();
    QzListBox *ViewList();
    void ShowDataGrid();
    // The script status pane in the data view pane's place, emptied.
    void ShowStatusPane();
    void ShowTableData();
    void LoadDatabaseObjects();
    void ShowObjectDetails();
    void ObjectMacroText(const QString &Name, QString &Value);
    void CurrentRecordValues(QString &Value);
    void DatabaseComboChange();
    void ObjectListClick();
    void ObjectTabsTabChange();
    void ReefreshSQLButtonClick();
    void DisconnectButtonClick();
    // The pop-up menu the field list shows now; none while no table's fields are listed.
    QMenu *DetailListPopup() const { return m_detailPopup; }
    // The memo view window bound to the grid's selected field when that is a memo field, else
    // to no field.
    void ShowGridMemoField();

    // ---- Scripts ----------------------------------------------------------------------------
    void NewScript();
    void OpenScript();
    void SaveScript();
    void SaveScriptAs();
    void SaveAllScripts();
    void CloseScript();
    void CloseAllScripts();
    void InsertIntoScript(const QString &Text, bool AddComma);
    void CompleteKeyword();

    // ---- Macros -----------------------------------------------------------------------------
    // The macro manager; none when its creation step failed.
    MacroManager *Macros() const { return FMacroManager.get(); }
    // The active macro tab: the section of MACROS.INI it shows, its caption and the key of the
    // macro selected in its list (empty when none is); false when the tab has no list.
    bool ActiveMacroTab(QString &Section, QString &Caption, QString &Key) const;
    // Whether the active macro tab's list has a current item.
    bool HasCurrentMacro() const;

    void NewFileButtonClick();
    void OpenFileButtonClick();
    void SaveFileButtonClick();
    void PrintButtonClick();
    void CommentOutButtonClick();
    void ParensButtonClick();
    void ExecSQLTextButtonClick();
    void ExecSQlScriptButtonClick();
    void SQLHelpButtonClick();
    void HelpButtonClick();

    void ObjectTabsListDblClk();
    void ObjectTabsKeyPress(QChar &Key);
    void ObjectDblClick();
    void DetailListKeyPress(QChar &Key);
    void MacrotabsListDblClk();
    void EditTabsEditKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void EditTabsEditKeyPress(QObject *Sender, QChar &Key);
    void EditTabsEditCreate(QObject *Sender);
    void EditTabsFileUsed(QObject *Sender, const QString &FileName);
    void ReopenClick(QAction *Sender);
    // Find and replace on the active script, as the find and replace dialogs ask for them.
    void SearchDialogFind(const QString &FindText, bool MatchCase);
    void ReplaceDialogReplace(const QString &FindText, const QString &ReplaceText, bool MatchCase,
                              bool All);
    void EditorOptions();
    void DataViewGridColEnter();
    void DataViewGridDblClick();

    // ---- Published components ---------------------------------------------------------------
    QFrame *ToolBar;
    QLabel *Label1;
    QComboBox *DatabaseCombo;
    QFrame *Panel1;
    QToolButton *NewFileButton;
    QToolButton *OpenFileButton;
    QToolButton *SaveFileButton;
    QToolButton *PrintButton;
    QToolButton *CommentOutButton;
    QToolButton *ParensButton;
    QToolButton *ExecSQLTextButton;
    QToolButton *ExecSQlScriptButton;
    QToolButton *ReefreshSQLButton;
    QToolButton *DisconnectButton;
    QToolButton *SQLHelpButton;
    QToolButton *HelpButton;
    QzSplitPanel *MainPane;
    QzSplitPanel *ClickerPanel;
    QzSplitPanel *DataPane;
    QzTabbedList *ObjectTabs;
    QzListBox *DetailList;
    QzTabbedList *Macrotabs;
    QzSplitPanel *RHSPanel;
    QzTabbedEditor *EditTabs;
    QFrame *DataViewPane;
    QzScrollingStatusDisplay *SQLExecStatus;
    QTableView *DataViewGrid;
    QzStatusBar *StatusBar;
    EngineGridModel *DataViewSource;
    QzFileDialog *OpenDialog;
    QzFileDialog *SaveDialog;
    TFindReplaceDialog *SearchDialog = nullptr;
    TFindReplaceDialog *ReplaceDialog = nullptr;

    // ---- State --------------------------------------------------------------------------
    // Other units reach the macro manager through Macros(); these three stay open only for the
    // tests that set and read them directly.
    bool FAutoIndent = false;
    std::unique_ptr<MacroManager> FMacroManager;
    std::unique_ptr<QzSharedMemory> FSharedMemory;

    // The tool windows that follow the main window when it moves, in the order they move.
    QList<QPointer<QWidget>> ToolWindows() const;

protected:
    bool event(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void WireComponents();
    void SetDetailPopup(QMenu *Popup);
    // The database box shows the item of the connected database.
    void ShowConnectedDatabase();
    void OpenHandOffFile(const QString &FileName);
    void Restore();
    QString FieldMacroText();
    // The grid's field under its current column, and whether it holds a memo.
    QString SelectedGridField(bool &IsMemo) const;

    std::unique_ptr<Ui::TQBKMainForm> ui;
    bool FActivated = false;
    int FTabSize = 8;
    std::unique_ptr<SQLKeywordLookup> FKeywordLookup;
    std::unique_ptr<FileHistoryManager> FFileHistory;
    int FLastTop = 0;
    int FLastLeft = 0;
    QPointer<TMenuForm> m_menus;
    QPointer<QMenu> m_detailPopup;
    bool m_startupDone = false;
    bool m_destroyed = false;
};

// The one main window, from its creation by the entry to the end of the program.
extern TQBKMainForm *QBKMainForm;
// The execution history window, which the main window makes and owns.
extern TExecHistoryForm *ExecHistoryForm;
