#include "MemoViewUnit.h"

#include "EngineDataSet.h"
#include "EngineDataSource.h"
#include "QzExceptionUnit.h"

#include "ui_MemoViewForm.h"

#include <QPalette>
#include <QPlainTextEdit>

TMemoViewForm *MemoViewForm = nullptr;

namespace {

const QString PlainCaption = QStringLiteral("Memo View");

TMemoViewForm &TheMemoViewForm()
{
    Precondition(MemoViewForm != nullptr, QStringLiteral("No TMemoViewForm instance"));
    return *MemoViewForm;
}

} // namespace

TMemoViewForm::TMemoViewForm(QWidget *parent)
    // The close box alone: no minimise or maximise on a window that floats over the grid.
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TMemoViewForm>())
{
    ui->setupUi(this);
    MemoDisplay = ui->MemoDisplay;
    // A view, not an editor: it takes the window's colour.
    QPalette palette = MemoDisplay->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    MemoDisplay->setPalette(palette);
    MemoDataSource = new EngineDataSource(this);
    MemoDataSource->setObjectName(QStringLiteral("MemoDataSource"));
    connect(MemoDataSource, &EngineDataSource::dataChanged, this,
            &TMemoViewForm::ShowCurrentRecord);
    MemoViewForm = this;
    FormCreate(this);
}

TMemoViewForm::~TMemoViewForm()
{
    if (MemoViewForm == this)
        MemoViewForm = nullptr;
}

void TMemoViewForm::FormCreate(QObject *) { }

void TMemoViewForm::SetMemoDataField(const QString &FieldName)
{
    FDataField = FieldName;
    ShowCurrentRecord();
}

void TMemoViewForm::ShowCurrentRecord()
{
    const QString text = MemoDataSource->currentText(FDataField);
    // Setting the same text again would put the view back at the top.
    if (text != MemoDisplay->toPlainText())
        MemoDisplay->setPlainText(text);
}

void ShowMemoView(EngineDataSet *DataSet, const QString &FieldName)
{
    TMemoViewForm &form = TheMemoViewForm();
    form.show();
    if (!DataSet) {
        form.setWindowTitle(PlainCaption);
        return;
    }
    form.MemoDataSource->setDataSet(DataSet);
    form.SetMemoDataField(FieldName);
    form.MemoDataSource->setEnabled(true);
    form.setWindowTitle(QStringLiteral("Memo View: ") + FieldName);
}

void ShowMemoView()
{
    ShowMemoView(nullptr, QString());
}

// Without a window there is nothing bound and nothing shown, so nothing to undo.
void DetachMemoView()
{
    if (!MemoViewForm)
        return;
    MemoViewForm->MemoDataSource->setEnabled(false);
    MemoViewForm->setWindowTitle(PlainCaption);
}

void HideMemoView()
{
    if (!MemoViewForm)
        return;
    MemoViewForm->hide();
    MemoViewForm->MemoDataSource->setEnabled(false);
}
