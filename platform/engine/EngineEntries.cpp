/*
 * Wraps connections and catalogue queries in plain functions that hand out numbers in place of
 * objects. Two maps turn a number back into its connection or its list, and both live as long as
 * the program. Opening a list builds its records as fixed-size byte buffers and files them under a
 * new cursor; engineReadNextRecord then copies them out one at a time. An entry that opens a
 * connection or queries its catalogue catches EDBEngineError and returns its code, so the caller
 * sees a status where the inner code raises.
 */
#include "EngineEntries.h"

#include "EngineAliases.h"
#include "EngineCatalog.h"
#include "EngineConnection.h"
#include "EngineFieldTypes.h"
#include "EngineRecords.h"
#include "EngineStatus.h"
#include "Exception.h"
#include "TextCompare.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// One open list. next is the index of the record to hand out and so also the number already read;
// once it equals records.size() the list is used up.
struct Cursor
{
    std::vector<QByteArray> records;
    std::size_t next = 0;
};

// The map owns the connections: erasing an entry destroys its connection, and a pointer from
// connectionOf is good only until then.
std::map<EngineHandle, std::unique_ptr<EngineConnection>> &handles()
{
    static std::map<EngineHandle, std::unique_ptr<EngineConnection>> open;
    return open;
}

std::map<EngineCursor, Cursor> &cursors()
{
    static std::map<EngineCursor, Cursor> open;
    return open;
}

// Handles and cursors are never reused, so a stale one is refused rather than reaching
// whatever took its place.
template<class Id>
Id nextId()
{
    // EngineHandle and EngineCursor are both quint32, so they share this one counter: a database
    // may open as 1 and its first list as 2. A handle passed by mistake as a cursor is therefore
    // not found. Counting starts at 1, which leaves 0 to mean none.
    static Id last = 0;
    return ++last;
}

// Stores the message and gives the status back, so an entry can record a failure and leave in one
// return statement.
quint16 fail(quint16 status, const QString &message)
{
    setLastEngineError(status, message);
    return status;
}

quint16 failed(const EDBEngineError &error)
{
    return fail(error.errorCode(), error.message());
}

// Gives null for 0, for a closed handle and for a number never issued; callers turn that into
// InvalidHandle.
EngineConnection *connectionOf(EngineHandle handle)
{
    const auto found = handles().find(handle);
    return found == handles().end() ? nullptr : found->second.get();
}

// An empty list is no failure: it gets a cursor like the others, and its first read reports
// EndOfList.
quint16 openCursor(std::vector<QByteArray> records, EngineCursor &cursor)
{
    cursor = nextId<EngineCursor>();
    cursors().emplace(cursor, Cursor {std::move(records), 0});
    return EngineStatus::Ok;
}

// The "USER NAME" parameter among the optional ones; false for descriptors or values that
// do not fit the buffers they are said to be in.
bool readUserName(quint16 paramCount, const QByteArray &descriptors, const QByteArray &values,
                  QString &userName)
{
    namespace Field = EngineRecords::Field;
    // The product is taken in qsizetype and compared before a descriptor is cut out, so a count
    // too large for the buffer is refused. Bytes beyond the last descriptor are ignored.
    if (descriptors.size() < qsizetype(paramCount) * Field::Size)
        return false;
    for (int i = 0; i < paramCount; ++i) {
        const QByteArray descriptor = descriptors.mid(qsizetype(i) * Field::Size, Field::Size);
        const QString name
            = EngineRecords::readText(descriptor, Field::NameOffset, Field::NameWidth);
        const int offset = EngineRecords::readUInt16(descriptor, Field::ValueOffsetOffset);
        const int length = EngineRecords::readUInt16(descriptor, Field::ValueLengthOffset);
        // An offset of 10 with a length of 5 needs at least 15 bytes of values. Each descriptor is
        // checked, even one whose parameter is not used, so a single bad one fails the open. If
        // the user name is given twice, the later value stands.
        if (qsizetype(offset) + length > values.size())
            return false;
        if (SameTextIgnoringCase(name.trimmed(), QStringLiteral("USER NAME")))
            userName = EngineRecords::readText(values, offset, length);
    }
    return true;
}

QByteArray databaseRecord(const EngineAlias &alias)
{
    namespace Database = EngineRecords::Database;
    // Starts zero-filled, as the other record builders do, so bytes that no write reaches have a
    // fixed value.
    QByteArray record(Database::Size, '\0');
    EngineRecords::writeText(record, Database::NameOffset, Database::NameWidth, alias.name);
    EngineRecords::writeText(record, Database::DriverTypeOffset, Database::DriverTypeWidth,
                             alias.typeName);
    return record;
}

QByteArray tableRecord(const EngineTableInfo &table)
{
    namespace Table = EngineRecords::Table;
    QByteArray record(Table::Size, '\0');
    EngineRecords::writeText(record, Table::NameOffset, Table::NameWidth, table.name);
    EngineRecords::writeInt16(record, Table::ViewFlagOffset, table.view ? 1 : 0);
    EngineRecords::writeInt16(record, Table::SystemFlagOffset, table.system ? 1 : 0);
    return record;
}

QByteArray fieldRecord(int number, const EngineFieldInfo &field)
{
    namespace Field = EngineRecords::Field;
    QByteArray record(Field::Size, '\0');
    EngineRecords::writeUInt16(record, Field::NumberOffset, quint16(number));
    EngineRecords::writeText(record, Field::NameOffset, Field::NameWidth, field.name);
    EngineRecords::writeUInt16(record, Field::PhysicalTypeOffset, field.physicalType);
    // The two-byte slots stop at 32767, their largest value, instead of wrapping to a negative
    // number. A field of 100000 units is stored as 32767 here and as 100000 in the wide slot
    // below; the second unit count has no wide slot.
    EngineRecords::writeInt16(record, Field::Units1Offset, qint16(qMin(field.units1, 32767)));
    EngineRecords::writeInt16(record, Field::Units2Offset, qint16(qMin(field.units2, 32767)));
    EngineRecords::writeInt32(record, Field::WideUnits1Offset, field.units1);
    return record;
}

QByteArray fieldTypeRecord(int number, const EngineFieldType &type)
{
    namespace FieldType = EngineRecords::FieldType;
    QByteArray record(FieldType::Size, '\0');
    EngineRecords::writeUInt16(record, FieldType::NumberOffset, quint16(number));
    EngineRecords::writeText(record, FieldType::SymbolicNameOffset, FieldType::SymbolicNameWidth,
                             type.symbolicName);
    EngineRecords::writeUInt16(record, FieldType::PhysicalTypeOffset, type.physicalType);
    EngineRecords::writeText(record, FieldType::NativeNameOffset, FieldType::NativeNameWidth,
                             type.nativeName);
    return record;
}

} // namespace

quint16 engineOpenDatabase(const QString &databaseName, const QString &driverType,
                           EngineOpenMode openMode, EngineShareMode shareMode,
                           const QString &password, quint16 paramCount,
                           const QByteArray &paramDescriptors, const QByteArray &paramValues,
                           EngineHandle &handle)
{
    // Cleared first, so each failure return below leaves the caller with 0 and not with an older
    // handle.
    handle = 0;
    if (shareMode != EngineShareMode::Shared)
        return fail(EngineStatus::NotSupported, QStringLiteral("Only shared opens are supported"));
    QString userName;
    if (!readUserName(paramCount, paramDescriptors, paramValues, userName))
        return fail(EngineStatus::InvalidParameter,
                    QStringLiteral("The optional parameters do not fit their buffers"));
    try {
        std::unique_ptr<EngineConnection> connection = EngineConnection::open(
            databaseName, driverType, userName, password,
            openMode == EngineOpenMode::ReadOnly ? EngineConnection::Access::ReadOnly
                                                 : EngineConnection::Access::ReadWrite);
        // Reached only when the open has succeeded; if it raises, no number is used up and the map
        // is unchanged.
        handle = nextId<EngineHandle>();
        handles().emplace(handle, std::move(connection));
    } catch (const EDBEngineError &error) {
        return failed(error);
    }
    return EngineStatus::Ok;
}

quint16 engineCloseDatabase(EngineHandle &handle)
{
    // The handle is a reference, so it must be looked up before it is set to 0. Closing the same
    // variable twice looks up 0 the second time and returns InvalidHandle.
    const auto found = handles().find(handle);
    handle = 0;
    if (found == handles().end())
        return fail(EngineStatus::InvalidHandle, engineStatusText(EngineStatus::InvalidHandle));
    handles().erase(found);
    return EngineStatus::Ok;
}

quint16 engineOpenDatabaseList(EngineCursor &cursor)
{
    cursor = 0;
    std::vector<QByteArray> records;
    for (const EngineAlias &alias : EngineAliases::load())
        records.push_back(databaseRecord(alias));
    return openCursor(std::move(records), cursor);
}

quint16 engineOpenTableList(EngineHandle handle, bool extended, bool systemTables,
                            const QString &pattern, EngineCursor &cursor)
{
    cursor = 0;
    const EngineConnection *connection = connectionOf(handle);
    if (!connection)
        return fail(EngineStatus::InvalidHandle, engineStatusText(EngineStatus::InvalidHandle));
    if (extended)
        return fail(EngineStatus::NotSupported,
                    QStringLiteral("Extended table information is not supported"));
    // The records are gathered here and filed only when complete, so an error halfway through
    // returns with the cursor still 0 and no partial list left behind.
    std::vector<QByteArray> records;
    try {
        for (const EngineTableInfo &table : EngineCatalog::tables(*connection, systemTables)) {
            if (EngineCatalog::matchesPattern(table.name, pattern))
                records.push_back(tableRecord(table));
        }
    } catch (const EDBEngineError &error) {
        return failed(error);
    }
    return openCursor(std::move(records), cursor);
}

quint16 engineOpenFieldList(EngineHandle handle, const QString &tableName,
                            const QString &driverType, bool physicalTypes, EngineCursor &cursor)
{
    cursor = 0;
    const EngineConnection *connection = connectionOf(handle);
    if (!connection)
        return fail(EngineStatus::InvalidHandle, engineStatusText(EngineStatus::InvalidHandle));
    if (!physicalTypes)
        return fail(EngineStatus::NotSupported,
                    QStringLiteral("This engine describes fields by physical types only"));
    // A blank driver type skips this check; otherwise it must equal the alias's type name, apart
    // from letter case and outer spaces.
    if (!driverType.trimmed().isEmpty()
        && !SameTextIgnoringCase(driverType.trimmed(), connection->alias().typeName))
        return fail(EngineStatus::DriverTypeMismatch,
                    QStringLiteral("The database is of driver type %1, not %2")
                        .arg(connection->alias().typeName, driverType.trimmed()));
    std::vector<QByteArray> records;
    try {
        int number = 0;
        // The number goes up before it is used, so the first field is 1, and the numbers follow
        // the order the catalogue gives.
        for (const EngineFieldInfo &field : EngineCatalog::fields(*connection, tableName))
            records.push_back(fieldRecord(++number, field));
    } catch (const EDBEngineError &error) {
        return failed(error);
    }
    return openCursor(std::move(records), cursor);
}

quint16 engineOpenFieldTypeList(const QString &driverType, const QString &tableType,
                                EngineCursor &cursor)
{
    cursor = 0;
    if (!tableType.isEmpty())
        return fail(EngineStatus::NotSupported, QStringLiteral("Table types are not supported"));
    // Takes no handle, because the types come from the driver type alone; an unknown name is
    // refused here, before the type table is asked.
    const EngineDriverType driver = engineDriverType(driverType);
    if (driver != EngineDriverType::SQLite && driver != EngineDriverType::PostgreSQL)
        return fail(
            EngineStatus::UnknownDriverType,
            QStringLiteral("This engine has no driver of type %1").arg(driverType.trimmed()));
    std::vector<QByteArray> records;
    int number = 0;
    for (const EngineFieldType &type : EngineFieldTypes::forDriver(driver))
        records.push_back(fieldTypeRecord(++number, type));
    return openCursor(std::move(records), cursor);
}

quint16 engineReadNextRecord(EngineCursor cursor, EngineLock lock, QByteArray &record,
                             EngineRecordProperties *properties)
{
    const auto found = cursors().find(cursor);
    if (found == cursors().end())
        return fail(EngineStatus::InvalidCursor, engineStatusText(EngineStatus::InvalidCursor));
    if (lock != EngineLock::None)
        return fail(EngineStatus::NotSupported, QStringLiteral("Lists cannot be locked"));
    Cursor &list = found->second;
    // Failure returns leave record and properties as they were. Reading on after the end is
    // allowed and gives EndOfList each time.
    if (list.next >= list.records.size())
        return fail(EngineStatus::EndOfList, engineStatusText(EngineStatus::EndOfList));
    record = list.records[list.next++];
    // next has already moved on, so it equals the record's number counted from 1: the first read
    // takes index 0 and reports 1.
    if (properties)
        properties->recordNumber = quint32(list.next);
    return EngineStatus::Ok;
}

quint16 engineCloseCursor(EngineCursor &cursor)
{
    // Looked up before the reference is cleared, as in engineCloseDatabase; the variable ends as 0
    // even when the cursor was unknown.
    const auto found = cursors().find(cursor);
    cursor = 0;
    if (found == cursors().end())
        return fail(EngineStatus::InvalidCursor, engineStatusText(EngineStatus::InvalidCursor));
    cursors().erase(found);
    return EngineStatus::Ok;
}

// Counts databases only; lists still open are not included.
int engineOpenDatabaseCount()
{
    return int(handles().size());
}
