#include "EngineTable.h"

#include "EngineCatalog.h"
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
    // The name is quoted, never pasted: it names a table, it does not add SQL. Read by
    // pages, a table of any size shows its first rows at once, and its last ones too.
    const QString name = EngineCatalog::quotedTableName(*found->engineConnection(), m_tableName);
    openPagedStatement(QStringLiteral("SELECT * FROM ") + name,
                       QStringLiteral("SELECT COUNT(*) FROM ") + name);
}
