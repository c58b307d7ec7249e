#include "EngineCatalog.h"

#include "EngineFieldTypes.h"
#include "EngineStatus.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString SqlitePrefix = QStringLiteral("sqlite_");

QList<EngineTableInfo> sqliteTables(const EngineConnection &connection)
{
    QSqlQuery query = connection.run(
        QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view')"), {},
        EngineStatus::CatalogueFailed);
    QList<EngineTableInfo> tables;
    // The schema table is not listed in itself, yet it is the one system table worth reading.
    tables.append({QStringLiteral("sqlite_master"), false, true});
    while (query.next()) {
        const QString name = query.value(0).toString();
        // SQLite reserves names that begin with this prefix for its own objects, so the prefix
        // alone marks a system table.
        tables.append({name, query.value(1).toString() == QLatin1String("view"),
                       name.startsWith(SqlitePrefix, Qt::CaseInsensitive)});
    }
    // The query has no ORDER BY and the schema table was added by hand, so the order is made here.
    // Ignoring case puts "apple" before "Zebra", which a comparison by character code would
    // reverse.
    std::sort(tables.begin(), tables.end(), [](const EngineTableInfo &a, const EngineTableInfo &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return tables;
}

// The kinds are ordinary, partitioned and foreign tables, then views and materialized views; the
// last two set the view flag. The backslash in the LIKE pattern makes the underscore literal,
// since a bare one matches any character and would also drop a schema called "pgdata". False sorts
// before true, which brings public to the top.
QList<EngineTableInfo> postgresTables(const EngineConnection &connection)
{
    // Toast and temporary schemas belong to the server's machinery, not to anyone's design.
    QSqlQuery query = connection.run(
        QStringLiteral("SELECT n.nspname, c.relname, c.relkind IN ('v', 'm') "
                       "FROM pg_catalog.pg_class c "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE c.relkind IN ('r', 'p', 'f', 'v', 'm') "
                       "AND (n.nspname NOT LIKE 'pg\\_%' OR n.nspname = 'pg_catalog') "
                       "ORDER BY n.nspname <> 'public', n.nspname, c.relname"),
        {}, EngineStatus::CatalogueFailed);
    QList<EngineTableInfo> tables;
    while (query.next()) {
        const QString schema = query.value(0).toString();
        const QString name = query.value(1).toString();
        const bool system = schema == QLatin1String("pg_catalog")
            || schema == QLatin1String("information_schema");
        // A table "orders" is listed as "orders" when it is in public and as "sales.orders" when
        // it is in the schema sales.
        tables.append({schema == QLatin1String("public") ? name : schema + u'.' + name,
                       query.value(2).toBool(), system});
    }
    return tables;
}

[[noreturn]] void raiseTableNotFound(const QString &tableName)
{
    raiseEngineError(EngineStatus::TableNotFound,
                     QStringLiteral("Table does not exist: %1").arg(tableName));
}

struct PostgresTable
{
    // Kept as text, the form in which the query selects it and in which postgresFields() binds it
    // again before casting it back to oid.
    QString oid;
    QString schema;
    QString name;
};

// A name as the table list gives it: a table of public by its own name first, else
// "schema.table" split at the first dot.
PostgresTable findPostgresTable(const EngineConnection &connection, const QString &tableName)
{
    const qsizetype dot = tableName.indexOf(u'.');
    const QString schema = dot < 0 ? QString() : tableName.left(dot);
    const QString name = dot < 0 ? tableName : tableName.mid(dot + 1);
    // The values fill the placeholders in order: the whole name for public, then the two halves.
    // "sales.orders" can thus match both a public table with a dot in its name and the table
    // orders of sales; the descending sort with LIMIT 1 picks the public one. Without a dot the
    // schema is empty and the second condition matches nothing.
    QSqlQuery query
        = connection.run(QStringLiteral("SELECT c.oid::text, n.nspname, c.relname "
                                        "FROM pg_catalog.pg_class c "
                                        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                        "WHERE c.relkind IN ('r', 'p', 'f', 'v', 'm') "
                                        "AND ((n.nspname = 'public' AND c.relname = ?) "
                                        "OR (n.nspname = ? AND c.relname = ?)) "
                                        "ORDER BY n.nspname = 'public' DESC LIMIT 1"),
                         {tableName, schema, name}, EngineStatus::CatalogueFailed);
    if (!query.next())
        raiseTableNotFound(tableName);
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
}

QList<EngineFieldInfo> sqliteFields(const EngineConnection &connection, const QString &tableName)
{
    QSqlQuery query
        = connection.run(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"),
                         {tableName}, EngineStatus::CatalogueFailed);
    QList<EngineFieldInfo> fields;
    while (query.next()) {
        const EngineDeclaredType type
            = EngineFieldTypes::parseDeclaredType(query.value(1).toString());
        fields.append({query.value(0).toString(), EngineFieldTypes::sqlitePhysicalType(type.name),
                       type.units1, type.units2});
    }
    // Every SQLite table has a column, so no columns means no such table.
    if (fields.isEmpty())
        raiseTableNotFound(tableName);
    return fields;
}

QList<EngineFieldInfo> postgresFields(const EngineConnection &connection, const QString &tableName)
{
    // This raises TableNotFound for an unknown name, so an empty field list further down is a
    // valid answer: PostgreSQL allows tables without columns.
    const PostgresTable table = findPostgresTable(connection, tableName);
    // A domain column is described by the type under the domain. format_type() writes the
    // type with its modifier the way SQL declares it, so one parser serves both drivers.
    QSqlQuery query = connection.run(
        QStringLiteral("SELECT a.attname, "
                       "CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE a.atttypid END::int8, "
                       "CASE WHEN t.typtype = 'd' "
                       "THEN pg_catalog.format_type(t.typbasetype, t.typtypmod) "
                       "ELSE pg_catalog.format_type(a.atttypid, a.atttypmod) END "
                       "FROM pg_catalog.pg_attribute a "
                       "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                       "WHERE a.attrelid = ?::oid AND a.attnum > 0 AND NOT a.attisdropped "
                       "ORDER BY a.attnum"),
        {table.oid}, EngineStatus::CatalogueFailed);
    // Positive attribute numbers leave out system columns such as ctid. Dropped columns keep their
    // row in pg_attribute and have to be filtered out as well.
    QList<EngineFieldInfo> fields;
    while (query.next()) {
        // Only the units are taken from the formatted type; the physical type comes from the
        // type's oid.
        const EngineDeclaredType type
            = EngineFieldTypes::parseDeclaredType(query.value(2).toString());
        // An oid is an unsigned 32-bit number. The query widens it to int8 so that values above
        // 2147483647 stay positive, and the cast then brings it back to 32 bits.
        fields.append({query.value(0).toString(),
                       EngineFieldTypes::postgresPhysicalType(quint32(query.value(1).toLongLong())),
                       type.units1, type.units2});
    }
    return fields;
}

} // namespace

QList<EngineTableInfo> EngineCatalog::tables(const EngineConnection &connection, bool systemTables)
{
    QList<EngineTableInfo> all = connection.driverType() == EngineDriverType::SQLite
        ? sqliteTables(connection)
        : postgresTables(connection);
    // Filtering after the listing also removes the sqlite_master entry that sqliteTables() always
    // adds.
    if (!systemTables)
        all.removeIf([](const EngineTableInfo &table) { return table.system; });
    return all;
}

QList<EngineFieldInfo> EngineCatalog::fields(const EngineConnection &connection,
                                             const QString &tableName)
{
    return connection.driverType() == EngineDriverType::SQLite
        ? sqliteFields(connection, tableName)
        : postgresFields(connection, tableName);
}

QString EngineCatalog::quotedTableName(const EngineConnection &connection, const QString &tableName)
{
    // SQLite names are quoted as they come, without a check that the table exists.
    if (connection.driverType() == EngineDriverType::SQLite)
        return quoteIdentifier(tableName);
    // This costs a catalogue query and raises TableNotFound for an unknown name. The parts are
    // quoted separately because "sales.orders" inside one pair of quotes would mean a single table
    // with a dot in its name.
    const PostgresTable table = findPostgresTable(connection, tableName);
    return quoteIdentifier(table.schema) + u'.' + quoteIdentifier(table.name);
}

QStringList EngineCatalog::primaryKey(const EngineConnection &connection, const QString &tableName)
{
    QSqlQuery query = connection.driverType() == EngineDriverType::SQLite
        ? connection.run(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 "
                                        "ORDER BY pk"),
                         {tableName}, EngineStatus::CatalogueFailed)
        : connection.run(
            QStringLiteral("SELECT a.attname FROM pg_catalog.pg_index i "
                           "JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid "
                           "AND a.attnum = ANY (i.indkey) "
                           "WHERE i.indrelid = ?::oid AND i.indisprimary "
                           "ORDER BY pg_catalog.array_position(i.indkey::int2[], a.attnum)"),
            {findPostgresTable(connection, tableName).oid}, EngineStatus::CatalogueFailed);
    QStringList columns;
    while (query.next())
        columns.append(query.value(0).toString());
    return columns;
}

bool EngineCatalog::matchesPattern(const QString &name, const QString &pattern)
{
    if (pattern.isEmpty())
        return true;
    QString expression;
    // Everything but the two wildcards is escaped, so a dot in a pattern matches only a dot:
    // "sales.o*" becomes "sales\.o.*".
    for (const QChar c : pattern) {
        if (c == u'*')
            expression += QStringLiteral(".*");
        else if (c == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern cover the whole name: "ord*" matches "Orders" but not
    // "my_orders". The dot option lets the wildcards match a line break too, which a quoted table
    // name may contain.
    const QRegularExpression matcher(QRegularExpression::anchoredPattern(expression),
                                     QRegularExpression::CaseInsensitiveOption
                                         | QRegularExpression::DotMatchesEverythingOption);
    return matcher.match(name).hasMatch();
}
