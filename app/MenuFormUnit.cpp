#include "MenuFormUnit.h"

#include "ui_MenuForm.h"

#include "AppSeamsUnit.h"
#include "Application.h"
#include "DatabaseInterfaceUnit.h"
#include "EditControl.h"
#include "EngineGridModel.h"
#include "EngineQuery.h"
#include "ExecHistoryFormUnit.h"
#include "MenuTableUnit.h"
#include "PrintFormUnit.h"
#include "ProgramPrinter.h"
#include "QBKMainFormUnit.h"
#include "QzExceptionUnit.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzSettingsUnit.h"
#include "QzTabbedEditUnit.h"
#include "QzTabbedListUnit.h"
#include "QzUtilsUnit.h"
#include "UserDialogs.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSet>

TMenuForm *MenuForm = nullptr;

namespace {

TQBKMainForm &Main()
{
    Precondition(QBKMainForm != nullptr, QStringLiteral("No main window"));
    return *QBKMainForm;
}

TDatabaseInterface &Database()
{
    Precondition(DatabaseInterface != nullptr, QStringLiteral("No connection module"));
    return *DatabaseInterface;
}

} // namespace

TMenuForm::TMenuForm(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TMenuForm>())
{
    ui->setupUi(this);
}

TMenuForm::~TMenuForm()
{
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
                if (*row.shortcut)
                    action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut),
                                                     QKeySequence::PortableText));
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
    Precondition(ReopenMenu && ObjectsPopup && FieldListPopup && EditPopup,
                 QStringLiteral("A menu the main window uses is not declared"));
    connect(ObjectsPopup, &QMenu::aboutToShow, this,
            [this] { RunCommand([this] { ObjectsPopupPopup(ObjectsPopup); }); });
    connect(FieldListPopup, &QMenu::aboutToShow, this,
            [this] { RunCommand([this] { FieldListPopupPopup(FieldListPopup); }); });
}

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

// ---- Edit ------------------------------------------------------------------------------

void TMenuForm::Wrap(const QString &Before, const QString &After)
{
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
        main.DataViewSource->setDataSet(Database().TheQuery);
        ReportInfo(QStringLiteral("Statement executed successfully"));
        if (ExecHistoryForm)
            ExecHistoryForm->AddStatement(text);
    } else {
        main.DataViewSource->setDataSet(nullptr);
        ReportError(QStringLiteral("%s"), {Database().GetLastError()});
    }
}

void TMenuForm::ExecScriptClick(QObject *)
{
    TQBKMainForm &main = Main();
    main.SQLExecStatus->Clear();
    if (Database().ExecuteScript(main.EditTabs, *main.SQLExecStatus))
        main.ShowStatusPane();
}

void TMenuForm::RefreshMIClick(QObject *)
{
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
    if (!Confirm(QStringLiteral("Disconnect from %s"), {Database().GetAlias()}))
        return;
    ReportInfo(QStringLiteral("Disconnected"));
    Main().ObjectTabs->setFocus();
    Database().Disconnect();
    Main().UpdateConnectionState();
    Main().FocusEditor();
}

// ---- Help ------------------------------------------------------------------------------

void TMenuForm::HelpContentsMIClick(QObject *)
{
    if (Application *app = Application::instance())
        app->HelpFile = QStringLiteral("QBK.HLP");
    ShowHelpContextSeam(QStringLiteral("QBK.HLP"), 0);
}

void TMenuForm::SQL2Click(QObject *)
{
    const QString helpFile = AppSettings->Get(QStringLiteral("ExternalHelpfile"))->GetValue();
    if (IsBlank(helpFile)) {
        const Application *app = Application::instance();
        userDialogs().showMessage(app ? app->Title : QString(),
                                  QStringLiteral("No external help file specified."),
                                  UserDialogs::Icon::None);
        return;
    }
    QString keyword;
    if (QPlainTextEdit *memo = ActiveMemo()) {
        const std::unique_ptr<EditControl> edit = MemoControl(memo);
        keyword = edit->textRange(edit->selStart(), edit->selLength());
    }
    ShowHelpKeywordSeam(helpFile, keyword);
}

// ---- Pop-up menus ----------------------------------------------------------------------

void TMenuForm::ObjectsPopupPopup(QObject *)
{
    Action(QStringLiteral("ObjectCommasMI"))
        ->setChecked(AppSettings->Get(QStringLiteral("AddCommaToObject"))->GetBool());
    Action(QStringLiteral("SystemTablesMI"))
        ->setChecked(AppSettings->Get(QStringLiteral("ShowSystemTables"))->GetBool());
}

void TMenuForm::FieldListPopupPopup(QObject *)
{
    Action(QStringLiteral("FieldDetailsMI"))
        ->setChecked(AppSettings->Get(QStringLiteral("ShowFieldTypes"))->GetBool());
    Action(QStringLiteral("FieldmenuCommasMI"))
        ->setChecked(AppSettings->Get(QStringLiteral("AddCommaToDetail"))->GetBool());
    Action(QStringLiteral("FullQualMI"))
        ->setChecked(AppSettings->Get(QStringLiteral("FullyQualifiedFieldNames"))->GetBool());
}

bool TMenuForm::ToggleSetting(const QString &Setting, const char *Item)
{
    const bool value = AppSettings->Toggle(Setting);
    if (QAction *action = Action(QString::fromLatin1(Item)))
        action->setChecked(value);
    return value;
}

void TMenuForm::SystemTablesMIClick(QObject *)
{
    ToggleSetting(QStringLiteral("ShowSystemTables"), "SystemTablesMI");
    // The lists are only there to reload while connected.
    if (Database().IsConnected())
        Main().LoadDatabaseObjects();
    Main().UpdateConnectionState();
}

void TMenuForm::ObjectCommasMIClick(QObject *)
{
    ToggleSetting(QStringLiteral("AddCommaToObject"), "ObjectCommasMI");
}

void TMenuForm::FieldmenuCommasMIClick(QObject *)
{
    ToggleSetting(QStringLiteral("AddCommaToDetail"), "FieldmenuCommasMI");
}

void TMenuForm::FieldDetailsMIClick(QObject *)
{
    ToggleSetting(QStringLiteral("ShowFieldTypes"), "FieldDetailsMI");
    if (Database().IsConnected())
        Main().ShowObjectDetails();
    Main().UpdateConnectionState();
}

void TMenuForm::DetailsSortedMIClick(QObject *)
{
    Main().DetailList->setSortingEnabled(
        ToggleSetting(QStringLiteral("DetailsSorted"), "DetailsSortedMI"));
}

void TMenuForm::FullQualMIClick(QObject *)
{
    ToggleSetting(QStringLiteral("FullyQualifiedFieldNames"), "FullQualMI");
}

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
    QWidget *form = app ? app->ActiveForm() : nullptr;
    // A tool window (the keyword window) floats over the window the user works in, which
    // keeps the focus that counts.
    if (form && (form->windowFlags() & Qt::WindowType_Mask) == Qt::Tool)
        form = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (!form && app)
        form = app->MainForm();
    if (form)
        return form->focusWidget();
    return QApplication::focusWidget();
}

QPlainTextEdit *ActiveMemo()
{
    return qobject_cast<QPlainTextEdit *>(FocusedControl());
}

std::unique_ptr<EditControl> MemoControl(QPlainTextEdit *Memo)
{
    return std::make_unique<PlainTextEditAdapter>(Memo);
}

bool MemoHasSelection()
{
    QPlainTextEdit *memo = ActiveMemo();
    return memo && memo->textCursor().hasSelection();
}

QString MacroKeyFromListItem(const QString &Line)
{
    const QString abbreviation = GetWord(Line, 1);
    const QString inner
        = abbreviation.size() >= 2 ? abbreviation.mid(1, abbreviation.size() - 2) : QString();
    return GetWord(Line, 0) + u' ' + inner;
}
