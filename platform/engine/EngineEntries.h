#pragma once

#include <QByteArray>
#include <QString>

// The engine's entries by role: open and close a database, open the lists of configured
// databases, of a database's tables, of a table's fields and of a driver's field types, read
// the next record of a list, close a list. Each returns a 16-bit status (EngineStatus), 0 on
// success; a failure leaves its message for engineErrorMessage(). Records follow the layouts
// of EngineRecords.
//
// A list is read in full when it is opened, so an open list holds no lock in the database
// and stays readable after its database handle is closed.

using EngineHandle = quint32; // 0: no database
using EngineCursor = quint32; // 0: no list

enum class EngineOpenMode : quint16 { ReadWrite = 0, ReadOnly = 1 };
enum class EngineShareMode : quint16 { Shared = 0, Exclusive = 1 };
enum class EngineLock : quint16 { None = 0 };

struct EngineRecordProperties
{
    quint32 recordNumber = 0; // from 1
};

// Opens the database of an alias. The optional parameters are paramCount descriptors in the
// field record layout, each naming a parameter and where its zero-terminated value lies in
// paramValues; "USER NAME" is the one this engine reads. The user name and password open a
// PostgreSQL database and are accepted unchecked by SQLite. A refused login is
// EngineStatus::LoginFailed. Only shared opens are supported.
quint16 engineOpenDatabase(const QString &databaseName, const QString &driverType,
                           EngineOpenMode openMode, EngineShareMode shareMode,
                           const QString &password, quint16 paramCount,
                           const QByteArray &paramDescriptors, const QByteArray &paramValues,
                           EngineHandle &handle);
// Closes the database and sets the handle to 0; its lists stay readable.
quint16 engineCloseDatabase(EngineHandle &handle);

// The configured databases, STANDARD ones included, in the alias file's order.
quint16 engineOpenDatabaseList(EngineCursor &cursor);
// The tables and views of a database; the pattern, when not empty, keeps the names that
// match it (EngineCatalog::matchesPattern). Extended information is not supported.
quint16 engineOpenTableList(EngineHandle handle, bool extended, bool systemTables,
                            const QString &pattern, EngineCursor &cursor);
// The fields of a table, with their physical types (the only kind this engine has); a
// nonempty driver type must be the database's own.
quint16 engineOpenFieldList(EngineHandle handle, const QString &tableName,
                            const QString &driverType, bool physicalTypes, EngineCursor &cursor);
// The field types of a driver type; a table type is not supported.
quint16 engineOpenFieldTypeList(const QString &driverType, const QString &tableType,
                                EngineCursor &cursor);

// Reads the next record into record (resized to the list's record size). EndOfList when
// every record has been read.
quint16 engineReadNextRecord(EngineCursor cursor, EngineLock lock, QByteArray &record,
                             EngineRecordProperties *properties = nullptr);
// Closes the list and sets the cursor to 0.
quint16 engineCloseCursor(EngineCursor &cursor);

// The number of database handles open now.
int engineOpenDatabaseCount();
