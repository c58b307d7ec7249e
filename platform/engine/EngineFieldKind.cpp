#include "EngineFieldKind.h"

#include <QStringList>

QString engineFieldKindName(EngineFieldKind kind)
{
    switch (kind) {
    case EngineFieldKind::Text:
        return QStringLiteral("text");
    case EngineFieldKind::Memo:
        return QStringLiteral("memo");
    case EngineFieldKind::Integer:
        return QStringLiteral("integer");
    case EngineFieldKind::Decimal:
        return QStringLiteral("decimal");
    case EngineFieldKind::Date:
        return QStringLiteral("date");
    case EngineFieldKind::Time:
        return QStringLiteral("time");
    case EngineFieldKind::DateTime:
        return QStringLiteral("date-time");
    case EngineFieldKind::Boolean:
        return QStringLiteral("Boolean");
    case EngineFieldKind::Binary:
        return QStringLiteral("binary");
    }
    return QString();
}

EngineFieldKind EngineFieldKinds::forSqliteColumn(const QString &declaredType, int valueType)
{
    // Only the name counts, not a length or precision after it.
    const QString name = declaredType.section(u'(', 0, 0).simplified().toUpper();
    if (name.isEmpty()) {
        switch (valueType) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return EngineFieldKind::Integer;
        case QMetaType::Double:
            return EngineFieldKind::Decimal;
        case QMetaType::QByteArray:
            return EngineFieldKind::Binary;
        default:
            return EngineFieldKind::Text;
        }
    }
    const auto has = [&name](const char *word) {
        return name.contains(QLatin1String(word));
    };
    // Tested in this order: "DATETIME" holds "DATE" and "TIME", "TIMESTAMP" holds "TIME".
    if (has("BOOL"))
        return EngineFieldKind::Boolean;
    if (has("DATETIME") || has("TIMESTAMP"))
        return EngineFieldKind::DateTime;
    if (has("DATE"))
        return EngineFieldKind::Date;
    if (has("TIME"))
        return EngineFieldKind::Time;
    if (has("INT"))
        return EngineFieldKind::Integer;
    // Text without a length is the long kind; CHAR and VARCHAR name a bounded one.
    if (has("TEXT") || has("CLOB") || has("MEMO"))
        return EngineFieldKind::Memo;
    if (has("CHAR"))
        return EngineFieldKind::Text;
    if (has("BLOB") || has("BINARY") || has("BYTEA"))
        return EngineFieldKind::Binary;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL")
        || has("MONEY"))
        return EngineFieldKind::Decimal;
    return EngineFieldKind::Text;
}

EngineFieldKind EngineFieldKinds::forPostgresType(quint32 typeOid)
{
    switch (typeOid) {
    case 16: // bool
        return EngineFieldKind::Boolean;
    case 17: // bytea
        return EngineFieldKind::Binary;
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return EngineFieldKind::Integer;
    case 25: // text
    case 114: // json
    case 142: // xml
    case 3802: // jsonb
        return EngineFieldKind::Memo;
    case 700: // float4
    case 701: // float8
    case 790: // money
    case 1700: // numeric
        return EngineFieldKind::Decimal;
    case 1082: // date
        return EngineFieldKind::Date;
    case 1083: // time
    case 1266: // timetz
        return EngineFieldKind::Time;
    case 1114: // timestamp
    case 1184: // timestamptz
        return EngineFieldKind::DateTime;
    default: // char, name, bpchar, varchar and every type without a kind of its own
        return EngineFieldKind::Text;
    }
}
