#include "EngineGridModel.h"

#include "Application.h"
#include "EngineDataSet.h"
#include "EngineStatus.h"
#include "Exception.h"

#include <QTimer>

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

} // namespace

EngineGridModel::EngineGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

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
    // A table read by pages shows its first page at once and counts its rows right after,
    // so that the scroll bar and Ctrl+End reach its last row.
    if (active && m_dataSet->isPaged() && m_dataSet->canFetchMore())
        QTimer::singleShot(0, this, [this, dataSet = m_dataSet] {
            if (dataSet && dataSet == m_dataSet && dataSet->isPaged() && dataSet->canFetchMore())
                dataSet->fetchMore(EngineDataSet::FetchChunk);
        });
}

void EngineGridModel::rowsArrived(int first, int last)
{
    // Rows the cursor fetched before the data set said it was open are counted by reset.
    if (!m_dataSet || last < m_rows)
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
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("(BLOB)");
        return engineValueText(value);
    case Qt::TextAlignmentRole:
        return isNumber(value) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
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
    m_dataSet->fetchMore(EngineDataSet::FetchChunk);
    // The view that asks for the rows cannot carry an exception, and no command is running
    // to report it: the failure goes where any failure outside a command goes. It ended the
    // rows, so it is reported once.
    if (!m_dataSet->fetchError().isEmpty()) {
        if (Application *app = Application::instance())
            app->HandleException(
                EDBEngineError(EngineStatus::FetchFailed, m_dataSet->fetchError()));
    }
}
