#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class EngineDataSet;
class EngineDataSource;
class QPlainTextEdit;

namespace Ui {
class TMemoViewForm;
}

// The tool window that shows one memo field of the data grid's current record, read-only,
// following the record as the grid moves. It is bound (its data source enabled, the field
// named in its caption), unbound (showing nothing, caption "Memo View") or hidden.
class TMemoViewForm : public QWidget
{
    Q_OBJECT

public:
    // The window made is the one that ShowMemoView, DetachMemoView and HideMemoView work
    // on, until it goes.
    explicit TMemoViewForm(QWidget *parent = nullptr);
    ~TMemoViewForm() override;

    void FormCreate(QObject *Sender);

    // The field of MemoDataSource's data set that MemoDisplay shows.
    QString MemoDataField() const { return FDataField; }
    void SetMemoDataField(const QString &FieldName);

    QPlainTextEdit *MemoDisplay = nullptr;
    EngineDataSource *MemoDataSource = nullptr;

private:
    void ShowCurrentRecord();

    std::unique_ptr<Ui::TMemoViewForm> ui;
    QString FDataField;
};

// Makes the memo view window visible and binds it to the field of that name in DataSet, a
// data set of the data grid; without a data set the caption becomes "Memo View" and the
// window goes on showing what it showed. A precondition failure "No TMemoViewForm
// instance" while there is no window.
void ShowMemoView(EngineDataSet *DataSet, const QString &FieldName);
void ShowMemoView();
// Unbinds the window, which stays as visible as it was; nothing while there is no window.
void DetachMemoView();
// Hides and unbinds the window; the caption stays. Nothing while there is no window.
void HideMemoView();

// The one memo view window, none before the main window makes it.
extern TMemoViewForm *MemoViewForm;
