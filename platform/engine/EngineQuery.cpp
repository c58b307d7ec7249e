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
    // A statement of one line, as most are, is sent as it stands, without a copy.
    return m_sql.size() == 1 ? m_sql.front() : m_sql.join(u'\n');
}

void EngineQuery::open()
{
    if (m_readsByPages)
        openPagedStatement(sqlText());
    else
        openStatement(sqlText());
}

void EngineQuery::execSQL()
{
    m_rowsAffected = -1;
    m_rowsAffected = executeStatement(sqlText());
}
