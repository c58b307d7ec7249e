#pragma once

#include <QMetaType>
#include <QString>

// What a field of a result set holds, as the windows that show values need it: the memo
// viewer takes memo fields, and a record's values are written by kind.
enum class EngineFieldKind { Text, Memo, Integer, Decimal, Date, Time, DateTime, Boolean, Binary };

QString engineFieldKindName(EngineFieldKind kind);

namespace EngineFieldKinds {

// SQLite keeps whatever type name a column was declared with; the kind follows the words
// that name usually holds. A column with no declared type (an expression) takes the kind of
// the value that its first row holds, valueType, or Text when there is no row.
EngineFieldKind forSqliteColumn(const QString &declaredType, int valueType);
// PostgreSQL names each column's type by its fixed pg_type object identifier; a type with no
// kind of its own (enums, arrays, geometric and network types) shows as text.
EngineFieldKind forPostgresType(quint32 typeOid);

} // namespace EngineFieldKinds
