#pragma once

#include "EngineAliases.h"

#include <QString>

#include <vector>

// A field type of a driver. The physical type numbers are the engine's own; a number, once
// given, keeps its meaning in every later version, since callers may store it.
struct EngineFieldType
{
    quint16 physicalType;
    QString symbolicName; // unique within the driver
    QString nativeName; // the name to write in SQL
};

// A type as a declaration writes it: "VARCHAR(30)", "numeric(15, 2)", "character varying".
struct EngineDeclaredType
{
    QString name; // in capitals, blanks between words made single
    qint32 units1 = 0; // length or precision, 0 when not given
    qint32 units2 = 0; // scale, 0 when not given
};

namespace EngineFieldTypes {

// The number of a field whose type the driver's list does not name.
constexpr quint16 UnknownPhysicalType = 0;

// The field types of a driver, in the order the list gives them; empty for a driver type
// this engine cannot open.
const std::vector<EngineFieldType> &forDriver(EngineDriverType driver);

EngineDeclaredType parseDeclaredType(const QString &declaration);

// SQLite keeps any declared type name: a name of its documented list has its own number,
// any other takes the number of the affinity SQLite gives it (a declaration without a type
// has BLOB affinity).
quint16 sqlitePhysicalType(const QString &declaredName);
// PostgreSQL's built-in types, by their fixed pg_type object identifiers; any other type
// (enums, arrays, composite and extension types) is unknown.
quint16 postgresPhysicalType(quint32 typeOid);

} // namespace EngineFieldTypes
