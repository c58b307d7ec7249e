#include "EngineTable.h"

#include "EngineCatalog.h"
#include "EngineConnection.h"
#include "EngineDatabase.h"
#include "EngineStatus.h"

EngineTable::EngineTable(QObject *parent)
    : EngineDataSet(parent)
{ }

void EngineTable::setTableName(const QString &name)
{
    close();
    m_tableName = name;
}

void EngineTable::open()
{
    close();
    const EngineDatabase *found = database();
    if (!found || !found->isConnected())
        raiseEngineError(EngineStatus::NotConnected,
                         QStringLiteral("Database %1 is not connected").arg(databaseName()));
    found->settleOpenResults();
    // The name is quoted, never pasted: it names a table, it does not add SQL. Read by
    // pages, a table of any size shows its first rows at once, and its last ones too. A
    // table with a primary key is browsed in the key's order; any other in the order of
    // its one reading.
    const EngineConnection &connection = *found->engineConnection();
    QString sql = QStringLiteral("SELECT * FROM ")
        + EngineCatalog::quotedTableName(connection, m_tableName);
    QStringList key = EngineCatalog::primaryKey(connection, m_tableName);
    if (!key.isEmpty()) {
        for (QString &column : key)
            column = quoteIdentifier(column);
        sql += QStringLiteral(" ORDER BY ") + key.join(QStringLiteral(", "));
    }
    openPagedStatement(sql);
}
