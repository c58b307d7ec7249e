#pragma once

#include "EngineConnection.h"

#include <QList>
#include <QString>

struct EngineTableInfo
{
    QString name; // PostgreSQL tables outside public are named "schema.table"
    bool view = false;
    bool system = false;
};

struct EngineFieldInfo
{
    QString name;
    quint16 physicalType = 0;
    qint32 units1 = 0;
    qint32 units2 = 0;
};

// The catalogue of an open database, read with the table names as bound values. SQLite:
// sqlite_master and PRAGMA table_info, the system tables being the "sqlite_" ones.
// PostgreSQL: pg_catalog, the system tables being those of pg_catalog and
// information_schema. Failures raise EDBEngineError.
namespace EngineCatalog {

// Tables and views, sorted by name (PostgreSQL: public first, then by schema).
QList<EngineTableInfo> tables(const EngineConnection &connection, bool systemTables);
// The fields of a table or view in their order; a table that does not exist raises
// EngineStatus::TableNotFound.
QList<EngineFieldInfo> fields(const EngineConnection &connection, const QString &tableName);
// The table as a FROM clause names it, every part quoted.
QString quotedTableName(const EngineConnection &connection, const QString &tableName);
// The columns of the table's primary key in the key's order; none for a table without one
// or a view.
QStringList primaryKey(const EngineConnection &connection, const QString &tableName);
// A table name pattern: "*" any run of characters, "?" one character, letter case ignored;
// an empty pattern matches every name.
bool matchesPattern(const QString &name, const QString &pattern);

} // namespace EngineCatalog
