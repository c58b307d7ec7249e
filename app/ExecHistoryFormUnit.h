#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class EngineDataSet;
class QListWidget;

namespace Ui {
class TExecHistoryForm;
}

// The tool window that lists the statements that ran successfully one at a time, newest
// first; a double click runs an entry again. The list shows each statement on one line (its
// line breaks turned into blanks) and holds no two that differ only in letter case; an
// entry runs again exactly as it ran, line breaks and all, since a "--" comment or a string
// literal changes meaning when its line break goes. The entries last for the run only.
class TExecHistoryForm : public QWidget
{
    Q_OBJECT

public:
    explicit TExecHistoryForm(QWidget *parent = nullptr);
    ~TExecHistoryForm() override;

    // What a re-run needs from the main window, which sets them; none is needed to list.
    // ShowDataGrid brings the data grid into view. SetDataViewSource gives the grid's data
    // source a data set and enables it, or, with none, disables it and leaves its data set.
    std::function<void()> ShowDataGrid;
    std::function<void(EngineDataSet *DataSet)> SetDataViewSource;

    // Puts a statement on top: an entry whose one-line text equals this one's, ignoring
    // letter case, is replaced.
    void AddStatement(const QString &Text);
    // The double click: runs the selected entry (empty text when none is selected) through
    // the interactive connection module and shows what it gives in the data grid. The list
    // keeps its order.
    void HistoryListDblClick(QObject *Sender);

    // The text an entry runs: the statement as it ran.
    static QString StatementOf(int Row, const QListWidget *List);

    QListWidget *HistoryList = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TExecHistoryForm> ui;
};
