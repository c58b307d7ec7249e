#include "ExecHistoryFormUnit.h"

#include "Application.h"
#include "DatabaseInterfaceUnit.h"
#include "EngineQuery.h"
#include "QzUtilsUnit.h"
#include "ScriptRunGuardUnit.h"
#include "TextCompare.h"

#include "ui_ExecHistoryForm.h"

#include <QEvent>
#include <QListWidget>

namespace {

// The role that holds the statement as it ran; the item's text is its one-line form.
constexpr int StatementRole = Qt::UserRole;

} // namespace

TExecHistoryForm::TExecHistoryForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , ui(std::make_unique<Ui::TExecHistoryForm>())
{
    ui->setupUi(this);
    HistoryList = ui->HistoryList;
    // The list's own double-click signal needs an item under the pointer; the window's
    // double click runs the selection wherever in the list it lands.
    HistoryList->viewport()->installEventFilter(this);
}

TExecHistoryForm::~TExecHistoryForm() = default;

void TExecHistoryForm::AddStatement(const QString &Text)
{
    const QString flattened = FlattenLines(Text);
    for (int row = 0; row < HistoryList->count(); ++row) {
        if (SameTextIgnoringCase(HistoryList->item(row)->text(), flattened)) {
            delete HistoryList->takeItem(row);
            break;
        }
    }
    auto *item = new QListWidgetItem(flattened);
    item->setData(StatementRole, Text);
    HistoryList->insertItem(0, item);
}

QString TExecHistoryForm::StatementOf(int Row, const QListWidget *List)
{
    const QListWidgetItem *item = List->item(Row);
    return item ? item->data(StatementRole).toString() : QString();
}

void TExecHistoryForm::HistoryListDblClick(QObject *)
{
    // The running script has the connection and the result grid to itself.
    CheckNoScriptRunning();
    ReportInfo(QStringLiteral("Executing statement..."));
    if (ShowDataGrid)
        ShowDataGrid();
    // The entry the user has chosen, as ListBoxSelection counts it: a current row that is
    // not selected is none.
    const QListWidgetItem *item = HistoryList->currentItem();
    const QString statement
        = item && item->isSelected() ? item->data(StatementRole).toString() : QString();
    Precondition(DatabaseInterface != nullptr, QStringLiteral("No TDatabaseInterface instance"));
    if (DatabaseInterface->ExecuteStatement(statement)) {
        if (SetDataViewSource)
            SetDataViewSource(DatabaseInterface->TheQuery);
        ReportInfo(QStringLiteral("Statement executed successfully"));
    } else {
        if (SetDataViewSource)
            SetDataViewSource(nullptr);
        ReportError(QStringLiteral("%s"), {DatabaseInterface->GetLastError()});
    }
}

bool TExecHistoryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == HistoryList->viewport() && event->type() == QEvent::MouseButtonDblClick)
        RunCommand([this] { HistoryListDblClick(HistoryList); });
    return QWidget::eventFilter(watched, event);
}
