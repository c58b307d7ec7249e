#include "EngineGridModel.h"

#include "Application.h"
#include "EngineDataSet.h"
#include "EngineDatabase.h"
#include "EngineStatus.h"
#include "Exception.h"

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isNumberKind(EngineFieldKind kind)
{
    return kind == EngineFieldKind::Integer || kind == EngineFieldKind::Decimal;
}

} // namespace

EngineGridModel::EngineGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // A timer of no interval fires once the window system's events are handled: typing,
    // scrolling and menus go between the slices.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &EngineGridModel::readSlice);
}

void EngineGridModel::setDataSet(EngineDataSet *dataSet)
{
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections = {
            connect(dataSet, &EngineDataSet::opened, this, &EngineGridModel::reset),
            connect(dataSet, &EngineDataSet::closed, this, &EngineGridModel::reset),
            connect(dataSet, &QObject::destroyed, this, &EngineGridModel::reset),
            connect(dataSet, &EngineDataSet::rowsFetched, this, &EngineGridModel::rowsArrived),
            // Told while the view paints: the report waits for the paint to end.
            connect(dataSet, &EngineDataSet::pageFailed, this, &EngineGridModel::reportFailure,
                    Qt::QueuedConnection),
        };
    }
    reset();
}

void EngineGridModel::reset()
{
    beginResetModel();
    const bool active = m_dataSet && m_dataSet->isActive();
    m_rows = active ? m_dataSet->fetchedRowCount() : 0;
    m_columns = active ? m_dataSet->fieldCount() : 0;
    endResetModel();
    m_told.invalidate();
    // A result read by pages shows its first page at once and reads the rest right after,
    // so that the scroll bar and Ctrl+End reach its last row.
    if (active && m_dataSet->isPaged() && m_dataSet->canFetchMore())
        m_slices.start();
    else
        m_slices.stop();
}

void EngineGridModel::readSlice()
{
    if (!m_dataSet || !m_dataSet->isPaged() || !m_dataSet->canFetchMore()) {
        m_slices.stop();
        return;
    }
    m_inSlice = true;
    m_dataSet->readRestFor(SliceMilliseconds);
    m_inSlice = false;
    const bool reading = m_dataSet->canFetchMore();
    // The rows are told a few times a second: each new count costs the view a new layout
    // and paint, more than a slice's rows cost to read.
    if (!reading || !m_told.isValid() || m_told.elapsed() >= TellMilliseconds) {
        m_told.start();
        if (m_dataSet->fetchedRowCount() > m_rows)
            rowsArrived(m_rows, m_dataSet->fetchedRowCount() - 1);
    }
    if (reading)
        return;
    m_slices.stop();
    // The failure ended the rows, so it is reported once.
    if (!m_dataSet->fetchError().isEmpty())
        reportFailure(m_dataSet->fetchError());
}

void EngineGridModel::reportFailure(const QString &message)
{
    if (Application *app = Application::instance())
        app->HandleException(EDBEngineError(EngineStatus::FetchFailed, message));
    // A failure of the connection itself is seen by everything that shows its state.
    if (m_dataSet && m_dataSet->database())
        m_dataSet->database()->checkConnection();
}

void EngineGridModel::rowsArrived(int first, int last)
{
    // Rows the cursor fetched before the data set said it was open are counted by reset.
    if (!m_dataSet || last < m_rows)
        return;
    // A slice's rows are told by readSlice.
    if (m_inSlice)
        return;
    const int from = qMax(first, m_rows);
    beginInsertRows(QModelIndex(), from, last);
    m_rows = last + 1;
    endInsertRows();
}

int EngineGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int EngineGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant EngineGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return QVariant();
    const QVariant value = m_dataSet->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (m_dataSet->isRowUnreadable(index.row()))
            return QStringLiteral("(row not read)");
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("(BLOB)");
        return engineValueText(value);
    case Qt::TextAlignmentRole:
        // Every number aligns right, whether the driver hands it over as a number or, as
        // with a decimal kept to its last digit, as text.
        return isNumberKind(m_dataSet->fieldKind(index.column())) || isNumber(value)
            ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
            : QVariant();
    default:
        return QVariant();
    }
}

QVariant EngineGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_dataSet || section < 0 || section >= m_columns)
        return QVariant();
    return m_dataSet->fieldNames().value(section);
}

Qt::ItemFlags EngineGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool EngineGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataSet && m_dataSet->canFetchMore();
}

void EngineGridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->canFetchMore())
        return;
    if (m_dataSet->isPaged())
        readSlice();
    else
        fetchAtOnce();
}

void EngineGridModel::readToEnd()
{
    while (m_dataSet && m_dataSet->canFetchMore() && fetchAtOnce() > 0) { }
}

int EngineGridModel::fetchAtOnce()
{
    const int fetched = m_dataSet->fetchMore(EngineDataSet::FetchChunk);
    // The view that asks for the rows cannot carry an exception, and no command is running
    // to report it: the failure goes where any failure outside a command goes. It ended the
    // rows, so it is reported once.
    if (!m_dataSet->fetchError().isEmpty())
        reportFailure(m_dataSet->fetchError());
    return fetched;
}
