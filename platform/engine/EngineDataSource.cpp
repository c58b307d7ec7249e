/*
 * Turns the open, close, cursor and fetch signals of one data set into a single dataChanged. The
 * signal carries no value, so a receiver calls currentText again after each one to learn what to
 * show.
 */
#include "EngineDataSource.h"

#include "EngineDataSet.h"

EngineDataSource::EngineDataSource(QObject *parent)
    : QObject(parent)
{ }

void EngineDataSource::setDataSet(EngineDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Only the stored connections are cut; without this the data set being left would go on
    // raising dataChanged here.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections = {
            connect(dataSet, &EngineDataSet::opened, this, &EngineDataSource::dataChanged),
            connect(dataSet, &EngineDataSet::closed, this, &EngineDataSource::dataChanged),
            connect(dataSet, &EngineDataSet::currentRowChanged, this,
                    &EngineDataSource::dataChanged),
            // A cursor left past the rows fetched so far stands on a record once they come.
            connect(dataSet, &EngineDataSet::rowsFetched, this, &EngineDataSource::dataChanged),
        };
    }
    emit dataChanged();
}

void EngineDataSource::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit dataChanged();
}

QString EngineDataSource::currentText(const QString &fieldName) const
{
    // The QPointer reads as null once the data set is destroyed, so that case gives empty text
    // too.
    if (!m_enabled || !m_dataSet || !m_dataSet->isActive() || m_dataSet->eof())
        return QString();
    const int index = m_dataSet->fieldIndex(fieldName);
    if (index < 0)
        return QString();
    return m_dataSet->field(index).asString();
}
