#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class EngineDataSet;

// The data source of the read-only grid: the rows and fields of a data set, fetched from
// the database as the view scrolls to them. It follows the data set: opened, it shows the
// new result; closed, it shows nothing. The rest of a result read by pages is read in
// slices on the turns of the event loop after the first page shows, so that the window
// stays live while the row count grows.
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
    // another row. A connection found lost there is closed. Of a result read by pages one
    // more slice of the rest is read: a view asks whenever its last row is in sight, and
    // asks again on a later turn of the event loop, so a scroll bar dragged to the bottom
    // keeps the window live while the rows come.
    void fetchMore(const QModelIndex &parent) override;
    // Reads the rest of the rows at once, failures reported as by fetchMore: a grid does it
    // before it goes to the end (see ReadRestBeforeGridEnd).
    void readToEnd();

    // How long one slice of the rest of a result may hold the event loop.
    static constexpr int SliceMilliseconds = 15;
    // How often, at most, rows read in slices are told to the view.
    static constexpr int TellMilliseconds = 100;

private:
    void reset();
    void rowsArrived(int first, int last);
    void reportFailure(const QString &message);
    void readSlice();
    // What the data set gives for one fetch: a chunk of a stream, the whole rest of a
    // result read by pages. The rows it gave.
    int fetchAtOnce();

    QPointer<EngineDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    int m_rows = 0;
    int m_columns = 0;
    QTimer m_slices;
    bool m_inSlice = false;
    QElapsedTimer m_told;
};
