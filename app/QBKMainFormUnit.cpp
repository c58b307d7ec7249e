#include "QBKMainFormUnit.h"

#include "ui_QBKMainForm.h"

#include "AppWindows.h"
#include "Application.h"
#include "CompletionFormUnit.h"
#include "DatabaseInterfaceUnit.h"
#include "EditorOptionsFormUnit.h"
#include "EngineDataSet.h"
#include "EngineGridCursor.h"
#include "EngineGridModel.h"
#include "EngineQuery.h"
#include "Exception.h"
#include "ExecHistoryFormUnit.h"
#include "FileHistoryManagerUnit.h"
#include "FindReplaceDialogUnit.h"
#include "FindReplaceUnit.h"
#include "InsertionTextUnit.h"
#include "MacroManagerUnit.h"
#include "MemoViewUnit.h"
#include "MenuFormUnit.h"
#include "ObjectListsUnit.h"
#include "PrintFormUnit.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzSettingsUnit.h"
#include "QzSharedMemoryUnit.h"
#include "QzSplitPanelUnit.h"
#include "QzStatusBarUnit.h"
#include "QzTabbedEditUnit.h"
#include "QzTabbedListUnit.h"
#include "QzUtilsUnit.h"
#include "SQLKeywordUnit.h"
#include "ScriptRunGuardUnit.h"
#include "SystemBeep.h"
#include "ToolbarIconsUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The constructor claims this for the first window, and the destructor clears it only when it
// names the window being destroyed, so a second window leaves it alone.
TQBKMainForm *QBKMainForm = nullptr;
// Made in FormCreate as a child of the window; FormDestroy sets it back to null before Qt deletes
// the form.
TExecHistoryForm *ExecHistoryForm = nullptr;

namespace {

// The narrowest and the widest a grid column is made: a number of eight digits with the
// cell's margins (the first rows' numbers are often the shortest), and forty characters, so
// that one long text does not push the other columns out of sight.
int GridColumnFloor(const QTableView &grid)
{
    return grid.fontMetrics().horizontalAdvance(QStringLiteral("00000000"))
        + 2 * grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 2;
}

int GridColumnCap(const QTableView &grid)
{
    return qMax(GridColumnFloor(grid), 40 * grid.fontMetrics().averageCharWidth());
}

void FitGridColumns(QTableView &grid)
{
    grid.resizeColumnsToContents();
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        grid.setColumnWidth(
            column, qBound(GridColumnFloor(grid), grid.columnWidth(column), GridColumnCap(grid)));
}

// Makes the columns wide enough for what the row shows, never narrower, within the cap.
void WidenGridColumnsFor(QTableView &grid, int row)
{
    const QAbstractItemModel &model = *grid.model();
    for (int column = 0; column < model.columnCount(); ++column) {
        const int wanted = qMin(grid.sizeHintForIndex(model.index(row, column)).width() + 1,
                                GridColumnCap(grid));
        if (wanted > grid.columnWidth(column))
            grid.setColumnWidth(column, wanted);
    }
}

// Moves a tool window the least way that puts it wholly within the free area of the screen
// that holds Owner, where the program's placement (beside the toolbar, following the main
// window) would leave part of it off that screen. A window larger than the area keeps its
// top left corner there.
void KeepOnOwnersScreen(const QWidget &Owner, QWidget &ToolWindow)
{
    const QScreen *screen = Owner.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = ToolWindow.frameGeometry();
    const int left
        = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (left != frame.left() || top != frame.top())
        ToolWindow.move(ToolWindow.pos() + QPoint(left - frame.left(), top - frame.top()));
}

// Keeps each tool window it watches on its owner's screen whenever the window shows, by
// whatever road it is shown.
class ToolWindowPlacement : public QObject
{
public:
    explicit ToolWindowPlacement(QWidget *owner)
        : QObject(owner)
        , m_owner(owner)
    { }

    void watch(QWidget *window)
    {
        if (window)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            KeepOnOwnersScreen(*m_owner, *static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_owner;
};

} // namespace

// Names the shared memory block that FormCreate opens. An unset variable reads as an empty string,
// so unset and empty both give the default; starts with different values use different blocks.
QString SharedBlockName()
{
    const QString name = qEnvironmentVariable("QBK_SHARED_MEMORY");
    return name.isEmpty() ? QStringLiteral("QBKSharedMemory") : name;
}

TQBKMainForm::TQBKMainForm(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TQBKMainForm>())
{
    ui->setupUi(this);
    ToolBar = ui->ToolBar;
    Label1 = ui->Label1;
    DatabaseCombo = ui->DatabaseCombo;
    Panel1 = ui->Panel1;
    NewFileButton = ui->NewFileButton;
    OpenFileButton = ui->OpenFileButton;
    SaveFileButton = ui->SaveFileButton;
    PrintButton = ui->PrintButton;
    CommentOutButton = ui->CommentOutButton;
    ParensButton = ui->ParensButton;
    ExecSQLTextButton = ui->ExecSQLTextButton;
    ExecSQlScriptButton = ui->ExecSQlScriptButton;
    ReefreshSQLButton = ui->ReefreshSQLButton;
    DisconnectButton = ui->DisconnectButton;
    SQLHelpButton = ui->SQLHelpButton;
    HelpButton = ui->HelpButton;
    MainPane = ui->MainPane;
    ClickerPanel = ui->ClickerPanel;
    DataPane = ui->DataPane;
    ObjectTabs = ui->ObjectTabs;
    DetailList = ui->DetailList;
    Macrotabs = ui->Macrotabs;
    RHSPanel = ui->RHSPanel;
    EditTabs = ui->EditTabs;
    DataViewPane = ui->DataViewPane;
    SQLExecStatus = ui->SQLExecStatus;
    DataViewGrid = ui->DataViewGrid;
    StatusBar = ui->StatusBar;

    DataViewSource = new EngineGridModel(this);
    DataViewSource->setObjectName(QStringLiteral("DataViewSource"));
    OpenDialog = new QzFileDialog(QzFileDialog::Kind::Open, this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->Title = QStringLiteral("Open Script");
    OpenDialog->Filter
        = QStringLiteral("SQL scripts (*.SQL *.sql);;Text files (*.TXT *.txt);;All files (*)");
    OpenDialog->DefaultExt = QStringLiteral("SQL");
    SaveDialog = new QzFileDialog(QzFileDialog::Kind::Save, this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->Title = QStringLiteral("Save Script");
    SaveDialog->Filter
        = QStringLiteral("SQL script (*.SQL *.sql);;Text file (*.TXT *.txt);;All files (*)");
    // A name typed without a suffix is saved as a script that the Open dialog lists.
    SaveDialog->DefaultExt = QStringLiteral("SQL");

    SearchDialog = new TFindReplaceDialog(TFindReplaceDialog::Kind::Find, this);
    ReplaceDialog = new TFindReplaceDialog(TFindReplaceDialog::Kind::Replace, this);
    SearchDialog->OnFind = [this](TFindReplaceDialog &Sender) {
        SearchDialogFind(Sender.FindText(), Sender.MatchCase());
    };
    ReplaceDialog->OnFind = SearchDialog->OnFind;
    ReplaceDialog->OnReplace = [this](TFindReplaceDialog &Sender) {
        ReplaceDialogReplace(Sender.FindText(), Sender.ReplaceText(), Sender.MatchCase(), false);
    };
    ReplaceDialog->OnReplaceAll = [this](TFindReplaceDialog &Sender) {
        ReplaceDialogReplace(Sender.FindText(), Sender.ReplaceText(), Sender.MatchCase(), true);
    };

    // Every script is closed by then, so nothing is left to ask. Not quit(): that asks every
    // window again to close, the keyword window refuses (closing it only hides it, and
    // stores that the user switched it off), and the program would keep running.
    Terminate = [] {
        QCoreApplication::exit(0);
    };
    WireComponents();
    if (!QBKMainForm)
        QBKMainForm = this;
}

TQBKMainForm::~TQBKMainForm()
{
    // Runs while the members still exist; the child widgets go later, in the base class's
    // destructor.
    FormDestroy();
    if (QBKMainForm == this)
        QBKMainForm = nullptr;
}

void TQBKMainForm::WireComponents()
{
    const auto split = [](QzSplitPanel *panel, QWidget *a, QWidget *b, QzSplitterType type) {
        panel->setSplitterType(type);
        panel->setControlA(a);
        panel->setControlB(b);
        panel->setSplitterWidth(3);
    };
    split(MainPane, ClickerPanel, RHSPanel, stVertical);
    split(ClickerPanel, DataPane, Macrotabs, stHorizontal);
    split(DataPane, ObjectTabs, DetailList, stHorizontal);
    split(RHSPanel, EditTabs, DataViewPane, stHorizontal);
    // A position is clamped to the panel's size when it is assigned: place the bars once the
    // window has its designed size, the outer panel first, since it sizes the inner ones.
    layout()->activate();
    for (const auto &[panel, position] : {std::pair {MainPane, 175}, std::pair {ClickerPanel, 171},
                                          std::pair {RHSPanel, 300}, std::pair {DataPane, 150}}) {
        panel->setSplitterPosition(position);
        panel->Loaded();
    }

    ObjectTabs->setSorted(true);
    ObjectTabs->setMultiselect(false);
    Macrotabs->setSorted(true);
    Macrotabs->setMultiselect(false);
    DetailList->setContextMenuPolicy(Qt::CustomContextMenu);
    ObjectTabs->setContextMenuPolicy(Qt::CustomContextMenu);

    EditTabs->setMaxFiles(-1);
    EditTabs->setUntitled(QStringLiteral("[Untitled%d]"));
    EditTabs->setSaveChangePrompt(true);
    EditTabs->setOpenDialog(OpenDialog);
    EditTabs->setSaveDialog(SaveDialog);
    // A running script's editor stays open until its run ends.
    GuardScriptEditor(*EditTabs);

    QFont paneFont = FixedPitchFont(10);
    paneFont.setPixelSize(13);
    SQLExecStatus->setFont(paneFont);
    SQLExecStatus->setErrorColor(Qt::red);
    SQLExecStatus->setInfoColor(Qt::blue);

    DataViewGrid->setModel(DataViewSource);
    FollowGridCurrentRow(*DataViewGrid);
    ReadRestBeforeGridEnd(*DataViewGrid);
    connect(DataViewGrid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this] { RunCommand([this] { DataViewGridColEnter(); }); });
    connect(DataViewGrid, &QAbstractItemView::doubleClicked, this,
            [this] { RunCommand([this] { DataViewGridDblClick(); }); });
    DataViewGrid->verticalHeader()->setDefaultSectionSize(DataViewGrid->fontMetrics().height() + 4);
    // Each result's columns as wide as what its first rows hold (a timestamp whole), widened
    // for its last row once every row is read (ids and sums grow down a result).
    connect(DataViewSource, &QAbstractItemModel::modelReset, DataViewGrid,
            [grid = DataViewGrid] { FitGridColumns(*grid); });
    connect(DataViewSource, &QAbstractItemModel::rowsInserted, DataViewGrid,
            [grid = DataViewGrid](const QModelIndex &, int, int last) {
                if (!grid->model()->canFetchMore(QModelIndex()))
                    WidenGridColumnsFor(*grid, last);
            });

    QFont barFont = StatusBar->font();
    barFont.setBold(true);
    StatusBar->setFont(barFont);
    StatusBar->setInfoColor(Qt::blue);
    StatusBar->setErrorColor(Qt::red);
    StatusBar->setDefaultColor(Qt::black);
    StatusBar->setBeepOnError(true);
    StatusBar->setInfoDelay(4);
    StatusBar->setErrorDelay(5);

    NewFileButton->setIcon(ToolbarIcon(ToolbarPicture::NewScript));
    OpenFileButton->setIcon(ToolbarIcon(ToolbarPicture::OpenScript));
    SaveFileButton->setIcon(ToolbarIcon(ToolbarPicture::SaveScript));
    PrintButton->setIcon(ToolbarIcon(ToolbarPicture::PrintScript));
    CommentOutButton->setIcon(ToolbarIcon(ToolbarPicture::CommentOut));
    ParensButton->setIcon(ToolbarIcon(ToolbarPicture::Parenthesise));
    ExecSQLTextButton->setIcon(ToolbarIcon(ToolbarPicture::ExecuteText));
    ExecSQlScriptButton->setIcon(ToolbarIcon(ToolbarPicture::ExecuteScript));
    ReefreshSQLButton->setIcon(ToolbarIcon(ToolbarPicture::Refresh));
    DisconnectButton->setIcon(ToolbarIcon(ToolbarPicture::Disconnect));
    SQLHelpButton->setIcon(ToolbarIcon(ToolbarPicture::SQLHelp));
    HelpButton->setIcon(ToolbarIcon(ToolbarPicture::Help));

    // Every button runs its command through the one runner; none takes the focus, so the
    // command sees the script the user was working in.
    const auto button = [this](QToolButton *b, void (TQBKMainForm::*handler)()) {
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    button(NewFileButton, &TQBKMainForm::NewFileButtonClick);
    button(OpenFileButton, &TQBKMainForm::OpenFileButtonClick);
    button(SaveFileButton, &TQBKMainForm::SaveFileButtonClick);
    button(PrintButton, &TQBKMainForm::PrintButtonClick);
    button(CommentOutButton, &TQBKMainForm::CommentOutButtonClick);
    button(ParensButton, &TQBKMainForm::ParensButtonClick);
    button(ExecSQLTextButton, &TQBKMainForm::ExecSQLTextButtonClick);
    button(ExecSQlScriptButton, &TQBKMainForm::ExecSQlScriptButtonClick);
    button(ReefreshSQLButton, &TQBKMainForm::ReefreshSQLButtonClick);
    button(DisconnectButton, &TQBKMainForm::DisconnectButtonClick);
    button(SQLHelpButton, &TQBKMainForm::SQLHelpButtonClick);
    button(HelpButton, &TQBKMainForm::HelpButtonClick);

    // A user's pick only: clearing the combo box from code must not connect anything.
    connect(DatabaseCombo, &QComboBox::activated, this,
            [this] { RunCommand([this] { DatabaseComboChange(); }); });

    ObjectTabs->OnTabChange = [this](QObject *) {
        RunCommand([this] { ObjectTabsTabChange(); });
    };
    ObjectTabs->OnListClick = [this](QObject *) {
        RunCommand([this] { ObjectListClick(); });
    };
    ObjectTabs->OnListDblClk = [this](QObject *) {
        RunCommand([this] { ObjectTabsListDblClk(); });
    };
    ObjectTabs->OnKeyPress = [this](QObject *, QChar &Key) {
        RunCommand([this, &Key] { ObjectTabsKeyPress(Key); });
    };
    DetailList->OnDblClick = [this](QObject *) {
        RunCommand([this] { ObjectDblClick(); });
    };
    DetailList->OnKeyPress = [this](QObject *, QChar &Key) {
        RunCommand([this, &Key] { DetailListKeyPress(Key); });
    };
    Macrotabs->OnListDblClk = [this](QObject *) {
        RunCommand([this] { MacrotabsListDblClk(); });
    };

    EditTabs->OnEditKeyDown = [this](QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) {
        RunCommand([&] { EditTabsEditKeyDown(Sender, Key, Shift); });
    };
    EditTabs->OnEditKeyPress = [this](QObject *Sender, QChar &Key) {
        RunCommand([&] { EditTabsEditKeyPress(Sender, Key); });
    };
    EditTabs->OnEditCreate = [this](QObject *Sender) {
        RunCommand([&] { EditTabsEditCreate(Sender); });
    };
    EditTabs->OnFileOpen = [this](QObject *Sender, const QString &FileName) {
        RunCommand([&] { EditTabsFileUsed(Sender, FileName); });
    };
    EditTabs->OnFileSave = EditTabs->OnFileOpen;

    connect(ObjectTabs, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (m_menus && m_menus->ObjectsPopup)
            m_menus->ObjectsPopup->popup(ObjectTabs->mapToGlobal(at));
    });
    connect(DetailList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (m_detailPopup)
            m_detailPopup->popup(DetailList->mapToGlobal(at));
    });
}

// ---- Life cycle ------------------------------------------------------------------------

void TQBKMainForm::FormCreate()
{
    Application *app = Application::instance();
    // Each step that fails is reported and the rest go on: a window with an empty database
    // list or no macro tabs still edits and runs scripts, and later commands find every
    // object they use.
    bool failed = false;
    const auto step = [this, &failed](const std::function<void()> &work) {
        try {
            work();
        } catch (const EAbort &) {
            // Reported already.
            failed = true;
        } catch (const Exception &error) {
            failed = true;
            StatusBar->ShowError(QStringLiteral("%s"), {error.Message});
        } catch (const std::exception &error) {
            failed = true;
            StatusBar->ShowError(QStringLiteral("%s"), {QString::fromUtf8(error.what())});
        }
    };

    if (app)
        app->OnException = [this](const std::exception &E) {
            AppException(E);
        };
    setWindowTitle(QStringLiteral("Quillbrook"));
    step([this] { FSharedMemory = std::make_unique<QzSharedMemory>(SharedBlockName(), 512); });
    Application::ProcessMessages();
    FActivated = false;
    step([this] {
        QStringList databases;
        Precondition(DatabaseInterface != nullptr, QStringLiteral("No connection module"));
        DatabaseInterface->ListDatabases(databases);
        DatabaseCombo->clear();
        DatabaseCombo->addItems(databases);
        DatabaseCombo->setCurrentIndex(-1);
    });
    step([this] {
        FMacroManager = std::make_unique<MacroManager>(Macrotabs);
        ObjectMacroTextHook = [this](const QString &Name, QString &Value) {
            ObjectMacroText(Name, Value);
        };
        FMacroManager->LoadMacroTabs();
    });
    step([this] {
        ObjectTabs->AddList(QStringLiteral("Tables"), QStringLiteral("TableTab"));
        ObjectTabs->AddList(QStringLiteral("Views"), QStringLiteral("ViewTab"));
    });
    step([this] {
        new TCompletionForm(this);
        // A tool window shows beside the window the user works in and leaves it active, so
        // that reports keep going to its status bar.
        CompletionForm->setAttribute(Qt::WA_ShowWithoutActivating);
        CompletionForm->hide();
    });
    step([this] {
        ExecHistoryForm = new TExecHistoryForm(this);
        ExecHistoryForm->setAttribute(Qt::WA_ShowWithoutActivating);
        ExecHistoryForm->hide();
        ExecHistoryForm->ShowDataGrid = [this] {
            ShowDataGrid();
        };
        ExecHistoryForm->SetDataViewSource = [this](EngineDataSet *DataSet) {
            DataViewSource->setDataSet(DataSet);
        };
    });
    step([this] {
        FKeywordLookup = std::make_unique<SQLKeywordLookup>();
        FKeywordLookup->SetDisplay(KeywordDisplayControl());
        // Tab, Enter and blank take the candidate through the macro manager.
        if (FMacroManager)
            FMacroManager->SetKeywordLookup(FKeywordLookup.get());
    });
    step([this] { ShowDataGrid(); });
    step([this] {
        if (FMacroManager) {
            FMacroManager->FCompletionOn = SettingKeys::KeywordCompletion.read();
            FMacroManager->FAbbreviationsOn = SettingKeys::Abbreviations.read();
        }
        FAutoIndent = SettingKeys::AutoIndent.read();
        FTabSize = SettingKeys::TabSize.read();
        StatusBar->setBeepOnError(SettingKeys::BeepOnError.read());
    });
    StatusBar->setDefaultMessage(QStringLiteral("Quillbrook Version 1.2"));
    // A failure stays in view until its delay is over; the default message follows it.
    if (!failed)
        StatusBar->ShowDefault();
    if (app)
        app->HelpFile = QStringLiteral("QBK.HLP");
    FFileHistory = std::make_unique<FileHistoryManager>();
    auto *placement = new ToolWindowPlacement(this);
    for (const QPointer<QWidget> &window : ToolWindows())
        placement->watch(window);
}

void TQBKMainForm::AttachMenus(TMenuForm *Menus)
{
    m_menus = Menus;
    if (!Menus)
        return;
    if (Menus->MainMenu)
        layout()->setMenuBar(Menus->MainMenu);
    // The window holds every command's action too, so that its key works wherever the focus
    // is in the window, also for commands whose menu is never shown.
    addActions(Menus->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly));
}

// Runs at each activation of the window, so a connection lost in the meantime empties the object
// lists, and typing goes to the script at once.
void TQBKMainForm::FormActivate()
{
    UpdateConnectionState();
    FocusEditor();
}

void TQBKMainForm::WMQBKStartup()
{
    FLastTop = y();
    FLastLeft = x();
    if (CompletionForm) {
        // Beside the toolbar's buttons, whatever the window's size.
        const QPoint at = mapToGlobal(HelpButton->pos());
        CompletionForm->move(at.x() + 265, at.y() - 10);
        KeepOnOwnersScreen(*this, *CompletionForm);
    }
    if (m_menus) {
        FFileHistory->Menu = m_menus->ReopenMenu;
        FFileHistory->OnOpen = [this](QAction *Sender) {
            RunCommand([this, Sender] { ReopenClick(Sender); });
        };
        FFileHistory->LoadHistory();
    }
    EditTabs->SetTabSize(FTabSize);
    ProcessCommandLine();
    if (CompletionForm)
        CompletionForm->setVisible(SettingKeys::KeywordCompletionDisplay.read());
    if (ExecHistoryForm)
        ExecHistoryForm->setVisible(SettingKeys::ExecHistoryDisplay.read());
    ClickerPanel->setSplitterPosition(300);
    // Some platforms activate a tool window as it shows: the user goes on in this window,
    // and reports go to its status bar.
    if (QApplication::activeWindow() != this)
        activateWindow();
    FocusEditor();
}

void TQBKMainForm::ProcessCommandLine()
{
    if (CommandLine.isEmpty()) {
        EditTabs->NewEdit(QString());
        return;
    }
    for (qsizetype i = 0; i < CommandLine.size(); ++i) {
        const QString &argument = CommandLine.at(i);
        QString option;
        for (const char *candidate : {"-X", "-E", "-P"}) {
            if (SameTrimmedText(argument, QString::fromLatin1(candidate))) {
                option = QString::fromLatin1(candidate);
                break;
            }
        }
        if (option.isEmpty()) {
            EditTabs->OpenFile(argument);
            continue;
        }
        if (i + 1 >= CommandLine.size()) {
            // On this window's bar, whichever window is active while the start-up runs.
            StatusBar->ShowError(QStringLiteral("%s command line parameter with no file specified"),
                                 {option});
            // Must not return: the statement after this block reads the argument behind the
            // switch, which does not exist here.
            Abort();
        }
        EditTabs->OpenFile(CommandLine.at(i + 1));
        // The -E switch has no branch, since the file being open is all it asks for.
        if (option == QLatin1String("-X"))
            ExecSQlScriptButtonClick();
        else if (option == QLatin1String("-P") && EditTabs->ActiveEdit())
            PrintScript(EditTabs->ActiveEdit(), EditTabs->ActiveFileName(), false);
        return;
    }
}

// Exception carries its text in Message; others give theirs through what(), read as UTF-8. The
// text is passed as the argument of "%s" and not as the format, so a percent sign in it is not
// taken for a placeholder.
void TQBKMainForm::AppException(const std::exception &E)
{
    const auto *known = dynamic_cast<const Exception *>(&E);
    StatusBar->ShowError(QStringLiteral("%s"),
                         {known ? known->Message : QString::fromUtf8(E.what())});
    FocusEditor();
}

void TQBKMainForm::HandOffReceived(int Message, const QString &FileName)
{
    const bool withFile = Message == WM_QBK_EXECUTEFILE || Message == WM_QBK_EDITFILE
        || Message == WM_QBK_PRINTFILE;
    if (!withFile && Message != WM_QBK_ACTIVATE)
        return;
    if (withFile
        && (IsBlank(FileName) || FileName.toUtf8().size() > MaxHandOffFileName
            || FileName.contains(QChar(u'\0'))))
        return;
    RunCommand([&] {
        switch (Message) {
        case WM_QBK_ACTIVATE:
            WMQBKActivate();
            break;
        case WM_QBK_EDITFILE:
            WMQBKEditFile(FileName);
            break;
        case WM_QBK_EXECUTEFILE:
            WMQBKExecuteFile(FileName);
            break;
        case WM_QBK_PRINTFILE:
            WMQBKPrintFile(FileName);
            break;
        default:
            break;
        }
    });
}

void TQBKMainForm::Restore()
{
    // Minimised or maximised alike, the window comes back at its normal size.
    RestoreAppWindow(this);
}

void TQBKMainForm::WMQBKActivate()
{
    Restore();
}

// Shared by the edit, execute and print requests. The window is restored first, so the file opens
// where the user can see it. The execute and print handlers then work on the active tab and rely
// on it being this file's.
void TQBKMainForm::OpenHandOffFile(const QString &FileName)
{
    Restore();
    EditTabs->OpenFile(FileName);
}

void TQBKMainForm::WMQBKEditFile(const QString &FileName)
{
    MessageBeep();
    OpenHandOffFile(FileName);
}

void TQBKMainForm::WMQBKExecuteFile(const QString &FileName)
{
    // Refused before the file opens: the running script's tab stays the active one.
    CheckNoScriptRunning();
    OpenHandOffFile(FileName);
    // Makes the check for a running script once more, then runs the active tab.
    ExecSQlScriptButtonClick();
}

void TQBKMainForm::WMQBKPrintFile(const QString &FileName)
{
    OpenHandOffFile(FileName);
    // The false leaves out the print dialog, so a handed-over file prints without a question.
    if (QzTabbedEditorEdit *edit = EditTabs->ActiveEdit())
        PrintScript(edit, EditTabs->ActiveFileName(), false);
}

// Built anew at each call from the globals, because the forms are made at different times. An
// entry may be null, and WMMove skips it.
QList<QPointer<QWidget>> TQBKMainForm::ToolWindows() const
{
    return {CompletionForm, ExecHistoryForm, MemoViewForm};
}

void TQBKMainForm::WMMove()
{
    const int dx = x() - FLastLeft;
    const int dy = y() - FLastTop;
    FLastLeft = x();
    FLastTop = y();
    for (const QPointer<QWidget> &window : ToolWindows()) {
        if (window && window->isVisible()) {
            window->move(window->x() + dx, window->y() + dy);
            KeepOnOwnersScreen(*this, *window);
        }
    }
}

// CanClose is set last: when ExitApplication throws, for instance because a script is running, the
// caller's false stands. The history is written before that, so it is saved even when the close is
// then refused.
void TQBKMainForm::FormCloseQuery(bool &CanClose)
{
    if (FFileHistory)
        FFileHistory->SaveHistory();
    ExitApplication();
    CanClose = true;
}

void TQBKMainForm::ExitApplication()
{
    // A run of lines held in memory has no tab to refuse its close: ask the guard itself.
    CheckNoScriptRunningToClose();
    EditTabs->CloseAll();
    // Reached only when the guard and CloseAll have both returned; an exception from either keeps
    // the program running.
    if (Terminate)
        Terminate();
}

void TQBKMainForm::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (Application *app = Application::instance())
        app->OnException = nullptr;
    ObjectMacroTextHook = nullptr;
    delete MemoViewForm;
    if (ExecHistoryForm && ExecHistoryForm->parent() == this)
        ExecHistoryForm = nullptr;
    FSharedMemory.reset();
}

bool TQBKMainForm::event(QEvent *Event)
{
    if (Event->type() == QEvent::Type(WM_QBK_STARTUP)) {
        RunCommand([this] { WMQBKStartup(); });
        // Whether it ended early or not, the start-up is over: requests of later starts that
        // waited for it may now be served.
        m_startupDone = true;
        if (OnStartupDone)
            OnStartupDone();
        return true;
    }
    if (Event->type() == QEvent::WindowActivate)
        RunCommand([this] { FormActivate(); });
    return QWidget::event(Event);
}

void TQBKMainForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Not on the first activation: some window managers, and the offscreen platform, never
    // activate the window.
    if (!FActivated) {
        // Set at the first show, so hiding and showing the window again does not repeat the
        // start-up. The event is posted and not sent: the message loop delivers it after this call
        // has returned.
        FActivated = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(WM_QBK_STARTUP)));
    }
}

void TQBKMainForm::moveEvent(QMoveEvent *Event)
{
    QWidget::moveEvent(Event);
    if (m_startupDone)
        RunCommand([this] { WMMove(); });
}

void TQBKMainForm::closeEvent(QCloseEvent *Event)
{
    // Turned true only by the last statement of FormCloseQuery, so a command that breaks off on
    // the way leaves the window open.
    bool canClose = false;
    RunCommand([&] { FormCloseQuery(canClose); });
    if (canClose)
        Event->accept();
    else
        Event->ignore();
}

// ---- Connection, object browser, data view ---------------------------------------------

void TQBKMainForm::UpdateConnectionState()
{
    if (!DatabaseInterface || !DatabaseInterface->IsConnected()) {
        DatabaseCombo->setCurrentIndex(-1);
        if (QzListBox *list = TableList())
            list->clear();
        if (QzListBox *list = ViewList())
            list->clear();
        DetailList->clear();
        SetDetailPopup(nullptr);
        ClearAddOnTabs(ObjectTabs);
    } else {
        ShowConnectedDatabase();
    }
    FocusEditor();
}

void TQBKMainForm::ShowConnectedDatabase()
{
    // A pick lets the message loop run between its login and its connection (the dialog
    // closes, the window becomes active again, the bar shows "Connecting"), and whatever ran
    // then found no connection and cleared the box: it shows the connected database again.
    const QString alias = DatabaseInterface->GetAlias();
    if (SameTrimmedText(DatabaseItemAlias(DatabaseCombo->currentText()), alias))
        return;
    for (int i = 0; i < DatabaseCombo->count(); ++i) {
        if (SameTrimmedText(DatabaseItemAlias(DatabaseCombo->itemText(i)), alias)) {
            DatabaseCombo->setCurrentIndex(i);
            return;
        }
    }
}

void TQBKMainForm::FocusEditor()
{
    // With no editor open the focus stays where it is.
    if (QzTabbedEditorEdit *edit = EditTabs->ActiveEdit())
        edit->setFocus();
}

void TQBKMainForm::ShowDefaultStatus()
{
    StatusBar->ShowDefault();
}

// Takes the selection of whichever tab is in front, so the name need not be a table's. Without an
// active list it is empty.
void TQBKMainForm::SelectedObjectName(QString &Name)
{
    QzListBox *list = ObjectTabs->ActiveList();
    Name = list ? ListBoxSelection(list) : QString();
}

// Narrows SelectedObjectName to the names that TableExists accepts. No module, no selection or an
// unknown name all give an empty string, so a caller that gets a name can use DatabaseInterface
// without testing it for null.
void TQBKMainForm::SelectedTableName(QString &Name)
{
    SelectedObjectName(Name);
    if (!Name.isEmpty() && !(DatabaseInterface && DatabaseInterface->TableExists(Name)))
        Name.clear();
}

QzListBox *TQBKMainForm::TableList()
{
    return ObjectTabs->ListByName(QStringLiteral("TableTab"));
}

QzListBox *TQBKMainForm::ViewList()
{
    return ObjectTabs->ListByName(QStringLiteral("ViewTab"));
}

void TQBKMainForm::SetDetailPopup(QMenu *Popup)
{
    m_detailPopup = Popup;
}

// Brings the grid back in place of the status pane. The first call, made in FormCreate, also
// creates the memo form that the grid's handlers look for.
void TQBKMainForm::ShowDataGrid()
{
    if (!MemoViewForm)
        new TMemoViewForm(this);
    SQLExecStatus->hide();
    DataViewGrid->show();
}

// The counterpart of ShowDataGrid; a script run switches to this pane because its progress is
// written there.
void TQBKMainForm::ShowStatusPane()
{
    DataViewGrid->hide();
    SQLExecStatus->show();
}

void TQBKMainForm::ShowTableData()
{
    DataViewGrid->show();
    QString name;
    SelectedTableName(name);
    if (name.isEmpty()) {
        // Null empties the grid, so rows of the table shown before do not stay beside a selection
        // that has none.
        DataViewSource->setDataSet(nullptr);
        return;
    }
    DatabaseInterface->ShowTable(name, DataViewSource);
}

// Needs a live connection. The lists are filled first, and ShowObjectDetails comes last because it
// works from the selection in them.
void TQBKMainForm::LoadDatabaseObjects()
{
    if (QzListBox *list = TableList())
        FillObjectList(QStringLiteral("Tables"), list);
    if (QzListBox *list = ViewList())
        FillObjectList(QStringLiteral("Views"), list);
    // The driver's name picks the add-ons: a driver called PG would ask for PG.ADDONS.
    LoadAddOnTabs(QStringLiteral("QBK.INI"), DatabaseInterface->GetDriver() + ".ADDONS",
                  ObjectTabs);
    if (FMacroManager)
        FMacroManager->SetDriver(DatabaseInterface->GetDriver());
    ShowObjectDetails();
}

void TQBKMainForm::ShowObjectDetails()
{
    QString name;
    SelectedTableName(name);
    if (name.isEmpty()) {
        DetailList->clear();
        SetDetailPopup(nullptr);
    } else {
        FillFieldList(name, DetailList);
        SetDetailPopup(m_menus ? m_menus->FieldListPopup : nullptr);
        if (SettingKeys::ShowDataView.read())
            ReportInfo(QStringLiteral("Viewing %s"), {name});
    }
    DetachMemoView();
    ShowDataGrid();
    ShowTableData();
}

void TQBKMainForm::ObjectMacroText(const QString &Name, QString &Value)
{
    const auto is = [&Name](const char *symbol) {
        return SameTrimmedText(Name, QString::fromLatin1(symbol));
    };
    Value.clear();
    if (is("filename")) {
        Value = EditTabs->ActiveFileName();
    } else if (is("object")) {
        QString object;
        SelectedObjectName(object);
        if (!object.isEmpty())
            Value = ApplyObjectCase(object);
    } else if (is("fields")) {
        BuildFieldList(DetailList, false, SettingKeys::CRInSQLList.read(), QString(), QString(),
                       Value);
    } else if (is("setclause")) {
        Value = ApplyKeywordCase(QStringLiteral("SET "));
        BuildFieldList(DetailList, false, true, QString(), QStringLiteral(" = "), Value);
    } else if (is("parameters")) {
        BuildFieldList(DetailList, false, false, ApplyKeywordCase(QStringLiteral(":")), QString(),
                       Value);
    } else if (is("valuelist")) {
        CurrentRecordValues(Value);
    } else if (is("field")) {
        Value = FieldMacroText();
    }
}

QString TQBKMainForm::FieldMacroText()
{
    const QString field = ListBoxSelection(DetailList);
    if (field.isEmpty())
        return QString();
    QString text = ApplyObjectCase(field);
    if (SettingKeys::FullyQualifiedFieldNames.read()) {
        QString object;
        SelectedObjectName(object);
        text = ApplyObjectCase(object) + u'.' + text;
    }
    return text;
}

void TQBKMainForm::CurrentRecordValues(QString &Value)
{
    Value.clear();
    QString table;
    SelectedTableName(table);
    if (table.isEmpty())
        return;
    const EngineDataSet *data = DataViewSource->dataSet();
    if (!data || DataViewSource->rowCount() == 0)
        return;
    const QModelIndex current = DataViewGrid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    QStringList values;
    for (int column = 0; column < DataViewSource->columnCount(); ++column)
        values << SqlValueText(data->value(row, column), data->fieldKind(column));
    Value = SqlValueList(values);
}

void TQBKMainForm::DatabaseComboChange()
{
    bool connected = false;
    try {
        connected = ConnectToDatabase(DatabaseCombo->currentText());
    } catch (const EAbort &) {
        // The failed connect has closed the database that was open and has ended the
        // command: the box and the lists must not go on showing that database.
        UpdateConnectionState();
        throw;
    }
    if (connected)
        LoadDatabaseObjects();
    else
        DatabaseInterface->Disconnect();
    UpdateConnectionState();
    FocusEditor();
}

void TQBKMainForm::ObjectListClick()
{
    ShowObjectDetails();
    UpdateConnectionState();
    // Moving through the list with the keys keeps the focus there, so that the user goes on
    // moving, or inserts the name with Enter; a click hands the focus to the script.
    if (QzListBox *list = ObjectTabs->ActiveList(); list && list->MovedByKey())
        list->setFocus();
}

void TQBKMainForm::ObjectTabsTabChange()
{
    ShowObjectDetails();
    UpdateConnectionState();
}

void TQBKMainForm::ReefreshSQLButtonClick()
{
    // The steps below need a connection, so ReportError has to leave the command here.
    if (!DatabaseInterface->IsConnected())
        ReportError(QStringLiteral("Not connected to a database"));
    ReportInfo(QStringLiteral("Refreshing database information..."));
    // Has to precede LoadDatabaseObjects, or the lists would be filled from what was known before.
    DatabaseInterface->Refresh();
    LoadDatabaseObjects();
    UpdateConnectionState();
    ShowDefaultStatus();
}

void TQBKMainForm::DisconnectButtonClick()
{
    if (!DatabaseInterface->IsConnected())
        ReportError(QStringLiteral("Not connected to a database"));
    if (m_menus)
        m_menus->DisconnectMIClick(DisconnectButton);
}

// ---- Scripts ---------------------------------------------------------------------------

void TQBKMainForm::NewScript()
{
    EditTabs->NewEdit(QString());
    FocusEditor();
    UpdateConnectionState();
}

void TQBKMainForm::OpenScript()
{
    EditTabs->OpenWithDialog();
    FocusEditor();
}

void TQBKMainForm::SaveScript()
{
    if (EditTabs->HasActiveEdit())
        EditTabs->Save();
    FocusEditor();
}

void TQBKMainForm::SaveScriptAs()
{
    if (EditTabs->HasActiveEdit())
        EditTabs->SaveAs();
    FocusEditor();
}

void TQBKMainForm::SaveAllScripts()
{
    EditTabs->SaveAll();
    FocusEditor();
}

void TQBKMainForm::CloseScript()
{
    // Asked before any tab is touched, so a refusal leaves the tabs as they were.
    CheckNoScriptRunningToClose();
    if (EditTabs->HasActiveEdit())
        EditTabs->CloseActive();
    // Closing the last tab starts over with a new untitled script, so the user still has an editor
    // to type in.
    if (EditTabs->OpenFiles() == 0) {
        EditTabs->ResetUntitledCount();
        NewScript();
    }
    FocusEditor();
}

void TQBKMainForm::CloseAllScripts()
{
    // Refused before the first tab goes, not once the running one's turn comes.
    CheckNoScriptRunningToClose();
    EditTabs->CloseAll();
    NewScript();
}

void TQBKMainForm::InsertIntoScript(const QString &Text, bool AddComma)
{
    if (QzTabbedEditorEdit *edit = EditTabs->ActiveEdit()) {
        const bool breaks = SettingKeys::CRInSQLList.read();
        const QString separator = AddComma
            ? (breaks ? QStringLiteral(",\r\n") : QStringLiteral(", "))
            : (breaks ? QStringLiteral("\r\n") : QStringLiteral(" "));
        edit->Control().replaceSelection(ApplyObjectCase(TrimBlanks(Text) + separator));
        edit->setFocus();
    }
    UpdateConnectionState();
}

void TQBKMainForm::CompleteKeyword()
{
    QzTabbedEditorEdit *edit = EditTabs->ActiveEdit();
    // The lookup can be missing while the editor works, since FormCreate goes on when the step
    // that makes it fails.
    if (edit && FKeywordLookup)
        FKeywordLookup->InsertCompletion(edit->Control(), GetKeywordText());
}

void TQBKMainForm::NewFileButtonClick()
{
    NewScript();
}

void TQBKMainForm::OpenFileButtonClick()
{
    OpenScript();
}

void TQBKMainForm::SaveFileButtonClick()
{
    SaveScript();
}

void TQBKMainForm::PrintButtonClick()
{
    QzTabbedEditorEdit *edit = EditTabs->ActiveEdit();
    if (!edit)
        return;
    ReportInfo(QStringLiteral("Printing %s..."), {EditTabs->ActiveFileName()});
    // Prints at once: the false leaves out the print dialog.
    PrintScript(edit, EditTabs->ActiveFileName(), false);
}

void TQBKMainForm::CommentOutButtonClick()
{
    if (m_menus)
        m_menus->CommentOutMIClick(CommentOutButton);
}

void TQBKMainForm::ParensButtonClick()
{
    if (m_menus)
        m_menus->ParenthesiseMIClick(ParensButton);
}

void TQBKMainForm::ExecSQLTextButtonClick()
{
    QzTabbedEditorEdit *edit = EditTabs->ActiveEdit();
    if (!edit)
        return;
    if (edit->Control().selLength() == 0)
        ReportError(QStringLiteral("No text selected to execute"));
    // The command runs on the focused memo: the script the button belongs to.
    edit->setFocus();
    if (m_menus)
        m_menus->ExecTextMIClick(ExecSQLTextButton);
}

// Runs the active script with the status pane as its display. The pane is shown and emptied first,
// so the lines of an earlier run do not mix with the new ones.
void TQBKMainForm::ExecSQlScriptButtonClick()
{
    if (!EditTabs->HasActiveEdit())
        return;
    // Before the pane is emptied: it shows the running script's statements.
    CheckNoScriptRunning();
    ReportInfo(QStringLiteral("Executing script..."));
    ShowStatusPane();
    SQLExecStatus->Clear();
    DatabaseInterface->ExecuteScript(EditTabs, *SQLExecStatus);
}

void TQBKMainForm::SQLHelpButtonClick()
{
    if (m_menus)
        m_menus->SQL2Click(SQLHelpButton);
}

void TQBKMainForm::HelpButtonClick()
{
    if (m_menus)
        m_menus->HelpContentsMIClick(HelpButton);
}

void TQBKMainForm::ObjectTabsListDblClk()
{
    QString object;
    SelectedObjectName(object);
    if (!object.isEmpty())
        InsertIntoScript(ApplyObjectCase(object), SettingKeys::AddCommaToObject.read());
    else
        UpdateConnectionState();
}

void TQBKMainForm::ObjectTabsKeyPress(QChar &Key)
{
    QzListBox *list = ObjectTabs->ActiveList();
    if (Key == QChar(13) && list && list->currentItem())
        InsertIntoScript(list->currentItem()->text(), SettingKeys::AddCommaToObject.read());
}

void TQBKMainForm::ObjectDblClick()
{
    const QListWidgetItem *item = DetailList->currentItem();
    if (!item)
        return;
    QString text = ApplyObjectCase(item->text());
    if (SettingKeys::FullyQualifiedFieldNames.read()) {
        QString object;
        SelectedObjectName(object);
        text = ApplyObjectCase(object) + u'.' + text;
    }
    InsertIntoScript(text, SettingKeys::AddCommaToDetail.read());
}

void TQBKMainForm::DetailListKeyPress(QChar &Key)
{
    if (Key == QChar(13) && DetailList->currentItem())
        InsertIntoScript(DetailList->currentItem()->text(), SettingKeys::AddCommaToDetail.read());
}

bool TQBKMainForm::ActiveMacroTab(QString &Section, QString &Caption, QString &Key) const
{
    Section.clear();
    Caption.clear();
    Key.clear();
    QzListBox *list = Macrotabs->ActiveList();
    if (!list)
        return false;
    Section = Macrotabs->ActiveTabName();
    Caption = Macrotabs->tabText(Macrotabs->currentIndex());
    const QString line = ListBoxSelection(list);
    if (!line.isEmpty())
        Key = MacroKeyFromListItem(line);
    return true;
}

bool TQBKMainForm::HasCurrentMacro() const
{
    const QzListBox *list = Macrotabs->ActiveList();
    return list && list->currentRow() >= 0;
}

void TQBKMainForm::MacrotabsListDblClk()
{
    QzTabbedEditorEdit *edit = EditTabs->ActiveEdit();
    QString section;
    QString caption;
    QString key;
    if (!edit || !ActiveMacroTab(section, caption, key) || key.isEmpty())
        return;
    if (FMacroManager)
        FMacroManager->InsertMacro(section, key, edit->Control(), true);
}

// The test takes in the whole range of codes from VkPageUp to VkDown, both ends included. Such
// keys move the caret away, so the letters gathered for keyword completion no longer belong to the
// text before it.
void TQBKMainForm::EditTabsEditKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (Key >= QzEdit::VkPageUp && Key <= QzEdit::VkDown)
        ClearKeywordText();
}

void TQBKMainForm::EditTabsEditKeyPress(QObject *Sender, QChar &Key)
{
    auto *edit = qobject_cast<QzEdit *>(Sender);
    if (!edit)
        return;
    if (FMacroManager)
        FMacroManager->HandleEditKey(edit->Control(), Key);
    if (FAutoIndent && Key == QChar(13)) {
        EditControl &control = edit->Control();
        const int caret = control.selStart();
        const int start = control.lineStart(caret);
        control.replaceSelection(AutoIndentLineBreak(control.textRange(start, caret - start)));
        Key = QChar(0);
        return;
    }
    if (FKeywordLookup)
        FKeywordLookup->KeyPress(edit->Control(), Key);
}

void TQBKMainForm::EditTabsEditCreate(QObject *Sender)
{
    // A match found from the find dialog must show while the dialog has the focus.
    if (auto *edit = qobject_cast<QWidget *>(Sender)) {
        QPalette palette = edit->palette();
        // The inactive group takes over the active group's selection colours, both background and
        // text, so the match stays readable as well as visible.
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        edit->setPalette(palette);
    }
}

void TQBKMainForm::EditTabsFileUsed(QObject *, const QString &FileName)
{
    // Files opened before the start-up bound the history to its menu are not recent files
    // of any run yet.
    if (FFileHistory && FFileHistory->Menu)
        FFileHistory->AddFile(FileName);
}

void TQBKMainForm::ReopenClick(QAction *Sender)
{
    if (Sender)
        EditTabs->OpenFile(FileHistoryManager::FileNameOf(Sender));
}

void TQBKMainForm::EditorOptions()
{
    if (!EditorOptionsDialog())
        return;
    if (FMacroManager) {
        FMacroManager->FCompletionOn = SettingKeys::KeywordCompletion.read();
        FMacroManager->FAbbreviationsOn = SettingKeys::Abbreviations.read();
    }
    FAutoIndent = SettingKeys::AutoIndent.read();
    const int tabSize = SettingKeys::TabSize.read();
    if (tabSize != FTabSize) {
        FTabSize = tabSize;
        EditTabs->SetTabSize(FTabSize);
    }
}

// Names the field of the grid's current column and tells whether it is a memo. Without an active
// data set, or with a column outside its fields, the name is empty and IsMemo false; a grid
// without a current cell gives column -1 and ends there too.
QString TQBKMainForm::SelectedGridField(bool &IsMemo) const
{
    IsMemo = false;
    const EngineDataSet *data = DataViewSource->dataSet();
    const int column = DataViewGrid->currentIndex().column();
    if (!data || !data->isActive() || column < 0 || column >= data->fieldCount())
        return QString();
    IsMemo = data->fieldKind(column) == EngineFieldKind::Memo;
    return data->fieldNames().value(column);
}

void TQBKMainForm::DataViewGridColEnter()
{
    if (!MemoViewForm)
        return;
    if (!MemoViewForm->isVisible()) {
        HideMemoView();
        return;
    }
    ShowGridMemoField();
}

void TQBKMainForm::ShowGridMemoField()
{
    bool isMemo = false;
    const QString field = SelectedGridField(isMemo);
    if (isMemo)
        ShowMemoView(DataViewSource->dataSet(), field);
    else
        ShowMemoView();
}

void TQBKMainForm::DataViewGridDblClick()
{
    bool isMemo = false;
    SelectedGridField(isMemo);
    if (!isMemo || !MemoViewForm)
        return;
    // Shown first, because DataViewGridColEnter gives a field only to a visible view.
    MemoViewForm->show();
    DataViewGridColEnter();
}

// Called for both dialogs' Find. The options are built anew for each search, so nothing carries
// over from the one before, and the outcome is reported on this window's status bar.
void TQBKMainForm::SearchDialogFind(const QString &FindText, bool MatchCase)
{
    FindReplaceOptions options;
    options.FindText = FindText;
    options.MatchCase = MatchCase;
    FindInScript(EditTabs->ActiveEdit(), options, *StatusBar);
}

void TQBKMainForm::ReplaceDialogReplace(const QString &FindText, const QString &ReplaceText,
                                        bool MatchCase, bool All)
{
    FindReplaceOptions options;
    options.FindText = FindText;
    options.ReplaceText = ReplaceText;
    options.MatchCase = MatchCase;
    // All comes from the button pressed: OnReplaceAll passes true and goes through the whole
    // replacement at once, OnReplace passes false for a single step.
    if (All)
        ReplaceAllInScript(EditTabs->ActiveEdit(), options, *StatusBar);
    else
        ReplaceInScript(EditTabs->ActiveEdit(), options, *StatusBar);
}
