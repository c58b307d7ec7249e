#include "EngineQuery.h"

EngineQuery::EngineQuery(QObject *parent)
    : EngineDataSet(parent)
{ }

void EngineQuery::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
}

QString EngineQuery::sqlText() const
{
    return m_sql.join(u'\n');
}

void EngineQuery::open()
{
    openStatement(sqlText());
}

void EngineQuery::execSQL()
{
    m_rowsAffected = -1;
    m_rowsAffected = executeStatement(sqlText());
}
