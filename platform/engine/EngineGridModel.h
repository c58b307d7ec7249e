#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class EngineDataSet;

// The data source of the read-only grid: the rows and fields of a data set, fetched from
// the database as the view scrolls to them. It follows the data set: opened, it shows the
// new result; closed, it shows nothing.
class EngineGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit EngineGridModel(QObject *parent = nullptr);

    EngineDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(EngineDataSet *dataSet);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // A row that fails to arrive ends the rows and goes to the application's exception
    // handler (Application::HandleException), once; so does a page of a result read by
    // pages that cannot be read back, whose rows then say so until the user moves to
    // another row. A connection found lost there is closed.
    void fetchMore(const QModelIndex &parent) override;

private:
    void reset();
    void rowsArrived(int first, int last);
    void reportFailure(const QString &message);

    QPointer<EngineDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    int m_rows = 0;
    int m_columns = 0;
};
