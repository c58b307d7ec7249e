/*
 * Exercises the engine's open call and its list calls against a live test database, once with
 * SQLite and once with PostgreSQL. The fixture opens a database handle before a test; a list call
 * turns it, or just a driver type, into a cursor, and readAll drains that cursor into fixed-size
 * byte records. Helpers decode the records by offset into small comparable rows, which the tests
 * match against expected lists. Handles and cursors are plain numbers where 0 means none, and
 * whoever opens one closes it.
 */
#include "EngineEntries.h"

#include "EngineRecords.h"
#include "EngineStatus.h"
#include "EngineTestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

namespace Records = EngineRecords;

// The user name as the one optional parameter of an open, laid out as a field record.
struct UserParam
{
    // Starts from a zero-filled record, so fields not written here, such as the value offset, stay
    // 0 and point at the start of values. The value carries its terminating zero byte: a user
    // "bob" gives 4 bytes.
    explicit UserParam(const QString &user)
        : descriptor(Records::Field::Size, '\0')
        , values(user.toUtf8() + '\0')
    {
        Records::writeText(descriptor, Records::Field::NameOffset, Records::Field::NameWidth,
                           "USER NAME");
        // The stored length counts the terminating zero. The cast to 16 bits would wrap for a
        // value of 65536 bytes or more.
        Records::writeUInt16(descriptor, Records::Field::ValueLengthOffset, quint16(values.size()));
    }
    QByteArray descriptor;
    QByteArray values;
};

// Opens read-only and shared with exactly one parameter, so the count of 1 has to agree with the
// single descriptor in param. The record is a local that lives until the call returns. A
// successful open leaves a nonzero number in handle, which the caller must close.
quint16 openDatabase(const QString &alias, const QString &type, const QString &user,
                     const QString &password, EngineHandle &handle)
{
    const UserParam param(user);
    return engineOpenDatabase(alias, type, EngineOpenMode::ReadOnly, EngineShareMode::Shared,
                              password, 1, param.descriptor, param.values, handle);
}

// Collects records until a read returns something other than Ok. A read error therefore ends the
// loop just as the end of the list does, and shows up only as missing records in the caller's
// comparison. The cursor comes by value and stays open; the caller closes it.
std::vector<QByteArray> readAll(EngineCursor cursor)
{
    std::vector<QByteArray> records;
    QByteArray record;
    while (engineReadNextRecord(cursor, EngineLock::None, record) == EngineStatus::Ok)
        records.push_back(record);
    return records;
}

// Tests build these rows with braces, so the member order name, view, system matters:
// {"rich_customers", true, false} is a view that is not a system table. The defaulted comparison
// serves both whole-list checks and std::find.
struct TableRow
{
    QString name;
    bool view;
    bool system;
    bool operator==(const TableRow &) const = default;
};

// Lets GoogleTest print a readable row when a comparison fails, for example "rich_customers view"
// in place of raw bytes.
std::ostream &operator<<(std::ostream &os, const TableRow &row)
{
    return os << row.name.toStdString() << (row.view ? " view" : "")
              << (row.system ? " system" : "");
}

// For NUMERIC(15,2) units1 is 15 and units2 is 2; for VARCHAR(30) they are 30 and 0. Types
// declared without a length or precision carry 0 in both.
struct FieldRow
{
    QString name;
    QString nativeType;
    int units1;
    int units2;
    bool operator==(const FieldRow &) const = default;
};

// Prints a failed row much like its declaration, such as "balance NUMERIC(15,2)".
std::ostream &operator<<(std::ostream &os, const FieldRow &row)
{
    return os << row.name.toStdString() << ' ' << row.nativeType.toStdString() << '(' << row.units1
              << ',' << row.units2 << ')';
}

class EngineEntriesTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be checked here before db is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(openDatabase(EngineTestDatabase::Alias, db->driverType(), db->user(),
                               db->password(), handle),
                  EngineStatus::Ok)
            << engineErrorMessage(lastEngineStatus()).toStdString();
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed, so the handle may still be 0. Closing a
        // database also resets the caller's handle to 0, so a test that closed it itself causes no
        // second close here.
        if (handle)
            engineCloseDatabase(handle);
    }

    // Uses EXPECT checks because ASSERT macros return without a value and so compile only in void
    // functions. The flags are 16-bit integers in the record, and a nonzero value means true.
    std::vector<TableRow> tables(bool systemTables, const QString &pattern = QString())
    {
        EngineCursor cursor = 0;
        EXPECT_EQ(engineOpenTableList(handle, false, systemTables, pattern, cursor),
                  EngineStatus::Ok);
        std::vector<TableRow> rows;
        for (const QByteArray &record : readAll(cursor)) {
            EXPECT_EQ(record.size(), Records::Table::Size);
            rows.push_back(
                {Records::readText(record, Records::Table::NameOffset, Records::Table::NameWidth),
                 Records::readInt16(record, Records::Table::ViewFlagOffset) != 0,
                 Records::readInt16(record, Records::Table::SystemFlagOffset) != 0});
        }
        engineCloseCursor(cursor);
        return rows;
    }

    // Maps the physical type number of a field record to the driver's native type name. Were two
    // types to share a number, the later one would replace the earlier;
    // FieldTypesHaveUniqueNamesAndNumbers checks that this does not happen.
    std::map<quint16, QString> fieldTypeNames()
    {
        EngineCursor cursor = 0;
        EXPECT_EQ(engineOpenFieldTypeList(db->driverType(), QString(), cursor), EngineStatus::Ok);
        std::map<quint16, QString> names;
        for (const QByteArray &record : readAll(cursor))
            names[Records::readUInt16(record, Records::FieldType::PhysicalTypeOffset)]
                = Records::readText(record, Records::FieldType::NativeNameOffset,
                                    Records::FieldType::NativeNameWidth);
        engineCloseCursor(cursor);
        return names;
    }

    // Reads the type names first, because a field record holds just a type number. That list is
    // drained and closed before the field list opens.
    std::vector<FieldRow> fields(const QString &table)
    {
        const std::map<quint16, QString> types = fieldTypeNames();
        EngineCursor cursor = 0;
        EXPECT_EQ(engineOpenFieldList(handle, table, db->driverType(), true, cursor),
                  EngineStatus::Ok)
            << engineErrorMessage(lastEngineStatus()).toStdString();
        std::vector<FieldRow> rows;
        for (const QByteArray &record : readAll(cursor)) {
            EXPECT_EQ(record.size(), Records::Field::Size);
            const quint16 type = Records::readUInt16(record, Records::Field::PhysicalTypeOffset);
            // A number missing from the type list becomes "?", so the test fails with a readable
            // row instead of an exception from at(). The first unit comes from the 32-bit field,
            // since the 16-bit one cannot hold long lengths.
            rows.push_back(
                {Records::readText(record, Records::Field::NameOffset, Records::Field::NameWidth),
                 types.count(type) ? types.at(type) : QStringLiteral("?"),
                 Records::readInt32(record, Records::Field::WideUnits1Offset),
                 Records::readInt16(record, Records::Field::Units2Offset)});
        }
        engineCloseCursor(cursor);
        return rows;
    }

    EngineHandle handle = 0;
};

// TESTDB, PARADOX, ODDITY is not alphabetical, so a list sorted by name would fail. The aliases
// with types STANDARD and FOOBAR are listed too, although OpenAnswersWithTheStatusOfEachCase shows
// that they cannot be opened.
TEST_P(EngineEntriesTest, DatabaseListHoldsEveryAliasInFileOrderWithItsDriverType)
{
    EngineCursor cursor = 0;
    ASSERT_EQ(engineOpenDatabaseList(cursor), EngineStatus::Ok);
    std::vector<std::pair<QString, QString>> aliases;
    for (const QByteArray &record : readAll(cursor)) {
        ASSERT_EQ(record.size(), Records::Database::Size);
        aliases.emplace_back(
            Records::readText(record, Records::Database::NameOffset, Records::Database::NameWidth),
            Records::readText(record, Records::Database::DriverTypeOffset,
                              Records::Database::DriverTypeWidth));
    }
    EXPECT_EQ(engineCloseCursor(cursor), EngineStatus::Ok);
    // Closing takes the cursor by reference and sets it to 0, so the variable cannot be used for
    // the old list by mistake.
    EXPECT_EQ(cursor, 0u);
    const std::vector<std::pair<QString, QString>> expected
        = {{"TESTDB", db->driverType()}, {"PARADOX", "STANDARD"}, {"ODDITY", "FOOBAR"}};
    EXPECT_EQ(aliases, expected);
}

// One open attempt with the status expected from each driver. The two differ where a password
// matters: the SQLite database opens with a wrong password or none, while PostgreSQL answers
// LoginFailed.
struct OpenCase
{
    const char *name;
    const char *alias;
    const char *driverType; // nullptr: the test database's own
    enum { RightPassword, WrongPassword, NoPassword } password;
    quint16 sqliteStatus;
    quint16 postgresStatus;
};

// The alias " testdb " also has a space at each end, so that case covers trimming as well as
// letter case. An alias with an unusable driver type gives UnknownDriverType, while a good alias
// opened with a different type gives DriverTypeMismatch.
const OpenCase openCases[] = {
    {"RightPassword", "TESTDB", nullptr, OpenCase::RightPassword, EngineStatus::Ok,
     EngineStatus::Ok},
    {"WrongPasswordAsksForLoginOnServer", "TESTDB", nullptr, OpenCase::WrongPassword,
     EngineStatus::Ok, EngineStatus::LoginFailed},
    {"NoPasswordAsksForLoginOnServer", "TESTDB", nullptr, OpenCase::NoPassword, EngineStatus::Ok,
     EngineStatus::LoginFailed},
    {"AliasNameIgnoresLetterCase", " testdb ", nullptr, OpenCase::RightPassword, EngineStatus::Ok,
     EngineStatus::Ok},
    {"UnknownAlias", "NOSUCH", nullptr, OpenCase::RightPassword, EngineStatus::UnknownAlias,
     EngineStatus::UnknownAlias},
    {"StandardAliasCannotOpen", "PARADOX", "STANDARD", OpenCase::RightPassword,
     EngineStatus::UnknownDriverType, EngineStatus::UnknownDriverType},
    {"UnknownTypeCannotOpen", "ODDITY", "", OpenCase::RightPassword,
     EngineStatus::UnknownDriverType, EngineStatus::UnknownDriverType},
    {"OtherDriverTypeRefused", "TESTDB", "XYZ", OpenCase::RightPassword,
     EngineStatus::DriverTypeMismatch, EngineStatus::DriverTypeMismatch},
};

TEST_P(EngineEntriesTest, OpenAnswersWithTheStatusOfEachCase)
{
    for (const OpenCase &c : openCases) {
        // Adds the case name to failure messages, since the cases share one loop and the same
        // checks.
        SCOPED_TRACE(c.name);
        const QString password = c.password == OpenCase::RightPassword ? db->password()
            : c.password == OpenCase::WrongPassword                    ? QStringLiteral("wrong")
                                                                       : QString();
        EngineHandle opened = 0;
        const quint16 status = openDatabase(c.alias, c.driverType ? c.driverType : db->driverType(),
                                            db->user(), password, opened);
        const quint16 expected = db->isPostgres() ? c.postgresStatus : c.sqliteStatus;
        EXPECT_EQ(status, expected) << engineErrorMessage(status).toStdString();
        // A handle must be set exactly when the open is expected to succeed; a refused open leaves
        // it at 0.
        EXPECT_EQ(opened != 0, expected == EngineStatus::Ok);
        if (status != EngineStatus::Ok) {
            EXPECT_FALSE(engineErrorMessage(status).isEmpty());
            // Error text may reach a user or a log, so it must not repeat the password.
            EXPECT_FALSE(engineErrorMessage(status).contains(db->password()));
        }
        // Closes the handle inside the loop, so one case leaves no open database behind for the
        // next.
        if (opened) {
            EXPECT_EQ(engineCloseDatabase(opened), EngineStatus::Ok);
        }
    }
}

// The view stands in the same name-ordered list as the tables and is told apart just by its flag.
TEST_P(EngineEntriesTest, TablesAndViewsWithoutSystemTables)
{
    const std::vector<TableRow> expected
        = {{"customers", false, false}, {"orders", false, false}, {"rich_customers", true, false}};
    EXPECT_EQ(tables(false), expected);
}

TEST_P(EngineEntriesTest, SystemTablesAreListedOnlyWhenAsked)
{
    // The PostgreSQL catalog table lies outside the public schema, so its name carries the schema
    // prefix.
    const TableRow system = db->isPostgres() ? TableRow {"pg_catalog.pg_class", false, true}
                                             : TableRow {"sqlite_master", false, true};
    const std::vector<TableRow> all = tables(true);
    EXPECT_NE(std::find(all.begin(), all.end(), system), all.end());
    // Asking for system tables adds them to the list; the ordinary views must still be there.
    EXPECT_NE(std::find(all.begin(), all.end(), TableRow {"rich_customers", true, false}),
              all.end());
    for (const TableRow &row : tables(false)) {
        EXPECT_FALSE(row.system) << row;
    }
}

TEST_P(EngineEntriesTest, PatternKeepsMatchingNamesIgnoringCase)
{
    // The star stands for a run of characters: in "CUST*RS" it covers "ome" of "customers", with
    // letter case ignored. A pattern without a match gives an empty list, not an error.
    const std::vector<TableRow> expected = {{"customers", false, false}};
    EXPECT_EQ(tables(false, "CUST*RS"), expected);
    EXPECT_TRUE(tables(false, "nosuch*").empty());
}

TEST_P(EngineEntriesTest, FieldsCarryNameTypeAndUnits)
{
    const std::vector<FieldRow> expected = {
        {"id", "INTEGER", 0, 0},
        {"name", "VARCHAR", 30, 0},
        {"balance", "NUMERIC", 15, 2},
        {"note", "TEXT", 0, 0},
    };
    EXPECT_EQ(fields("customers"), expected);
}

// The view has two of the table's columns, and "name" keeps its declared length of 30 when read
// through it.
TEST_P(EngineEntriesTest, ViewFieldsAreListedLikeTableFields)
{
    const std::vector<FieldRow> expected = {{"id", "INTEGER", 0, 0}, {"name", "VARCHAR", 30, 0}};
    EXPECT_EQ(fields("rich_customers"), expected);
}

// A length of 100000 does not fit a signed 16-bit field. The narrow field must hold the largest
// value it can, 32767, rather than wrap to -31072, and the wide field carries the true length.
TEST_P(EngineEntriesTest, LengthsBeyondSixteenBitsAreKeptInFull)
{
    db->execute({"CREATE TABLE wide (body VARCHAR(100000))"});
    EngineCursor cursor = 0;
    ASSERT_EQ(engineOpenFieldList(handle, "wide", db->driverType(), true, cursor),
              EngineStatus::Ok);
    const std::vector<QByteArray> records = readAll(cursor);
    engineCloseCursor(cursor);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Records::readInt16(records[0], Records::Field::Units1Offset), 32767);
    EXPECT_EQ(Records::readInt32(records[0], Records::Field::WideUnits1Offset), 100000);
}

TEST_P(EngineEntriesTest, FieldListOfAMissingTableFailsWithTheTableName)
{
    EngineCursor cursor = 0;
    const quint16 status = engineOpenFieldList(handle, "nosuch", db->driverType(), true, cursor);
    EXPECT_EQ(status, EngineStatus::TableNotFound);
    EXPECT_EQ(cursor, 0u);
    // The status is just a number, so the table name in this message is detail the engine kept
    // from the failed call.
    EXPECT_EQ(engineErrorMessage(status), "Table does not exist: nosuch");
}

// The quote would end a string literal if the name were pasted into SQL. The lookup must treat it
// as an ordinary name that does not exist, and the two customers must still be there afterwards.
TEST_P(EngineEntriesTest, TableNameIsAValueNotSql)
{
    EngineCursor cursor = 0;
    EXPECT_EQ(engineOpenFieldList(handle, "customers') --", db->driverType(), true, cursor),
              EngineStatus::TableNotFound);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM customers").toInt(), 2);
}

TEST_P(EngineEntriesTest, FieldTypesHaveUniqueNamesAndNumbers)
{
    EngineCursor cursor = 0;
    ASSERT_EQ(engineOpenFieldTypeList(db->driverType(), QString(), cursor), EngineStatus::Ok);
    QStringList symbols;
    std::map<quint16, int> numbers;
    for (const QByteArray &record : readAll(cursor)) {
        ASSERT_EQ(record.size(), Records::FieldType::Size);
        // Upper-casing first makes names that differ only in letter case count as duplicates.
        // removeDuplicates returns how many entries it removed, so 0 means they were unique.
        symbols.append(Records::readText(record, Records::FieldType::SymbolicNameOffset,
                                         Records::FieldType::SymbolicNameWidth)
                           .toUpper());
        ++numbers[Records::readUInt16(record, Records::FieldType::PhysicalTypeOffset)];
    }
    engineCloseCursor(cursor);
    ASSERT_FALSE(symbols.isEmpty());
    EXPECT_EQ(symbols.removeDuplicates(), 0);
    EXPECT_EQ(numbers.count(0), 0u) << "0 is the number of an unknown type";
    for (const auto &[number, count] : numbers) {
        EXPECT_EQ(count, 1) << number;
    }
}

TEST_P(EngineEntriesTest, ListsEndWithEndOfListAndStaleIdsAreRefused)
{
    EngineCursor cursor = 0;
    ASSERT_EQ(engineOpenTableList(handle, false, false, QString(), cursor), EngineStatus::Ok);
    // Closing resets the variable it is given, so a copy is needed to try the old number
    // afterwards.
    EngineCursor stale = cursor;
    QByteArray record;
    EngineRecordProperties properties;
    // The three records are customers, orders and rich_customers. Record numbers start at 1.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(engineReadNextRecord(cursor, EngineLock::None, record, &properties),
                  EngineStatus::Ok);
        EXPECT_EQ(properties.recordNumber, quint32(i));
    }
    EXPECT_EQ(engineReadNextRecord(cursor, EngineLock::None, record), EngineStatus::EndOfList);
    // Reading past the end repeats EndOfList and leaves the cursor open, so it can still be closed
    // with Ok.
    EXPECT_EQ(engineReadNextRecord(cursor, EngineLock::None, record), EngineStatus::EndOfList);
    EXPECT_EQ(engineCloseCursor(cursor), EngineStatus::Ok);
    EXPECT_EQ(engineReadNextRecord(stale, EngineLock::None, record), EngineStatus::InvalidCursor);
    EXPECT_EQ(engineCloseCursor(stale), EngineStatus::InvalidCursor);

    // The same check for database handles. Closing the fixture's own handle sets it to 0, which
    // TearDown then skips.
    EngineHandle closed = handle;
    EXPECT_EQ(engineCloseDatabase(handle), EngineStatus::Ok);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(engineOpenTableList(closed, false, false, QString(), cursor),
              EngineStatus::InvalidHandle);
    EXPECT_EQ(engineCloseDatabase(closed), EngineStatus::InvalidHandle);
}

TEST_P(EngineEntriesTest, AnOpenListOutlivesItsDatabaseHandle)
{
    EngineCursor cursor = 0;
    ASSERT_EQ(engineOpenFieldList(handle, "customers", db->driverType(), true, cursor),
              EngineStatus::Ok);
    // The remaining reads must not need the database handle. The four records are the four columns
    // of customers.
    engineCloseDatabase(handle);
    EXPECT_EQ(readAll(cursor).size(), 4u);
    engineCloseCursor(cursor);
}

// The list calls each change one argument to a value the engine does not offer and expect an error
// status, so a caller learns that the request was not met.
TEST_P(EngineEntriesTest, UnsupportedArgumentsAreRefusedRatherThanIgnored)
{
    EngineCursor cursor = 0;
    EXPECT_EQ(engineOpenTableList(handle, true, false, QString(), cursor),
              EngineStatus::NotSupported);
    EXPECT_EQ(engineOpenFieldList(handle, "customers", db->driverType(), false, cursor),
              EngineStatus::NotSupported);
    EXPECT_EQ(engineOpenFieldTypeList(db->driverType(), "PARADOX", cursor),
              EngineStatus::NotSupported);
    EXPECT_EQ(engineOpenFieldTypeList("STANDARD", QString(), cursor),
              EngineStatus::UnknownDriverType);
    EngineHandle other = 0;
    EXPECT_EQ(engineOpenDatabase(EngineTestDatabase::Alias, db->driverType(),
                                 EngineOpenMode::ReadOnly, EngineShareMode::Exclusive,
                                 db->password(), 0, {}, {}, other),
              EngineStatus::NotSupported);
}

TEST_P(EngineEntriesTest, ParametersThatDoNotFitTheirBuffersAreRefused)
{
    UserParam param(db->user());
    // The value would start at byte 500, beyond the end of a short user name's buffer, so the open
    // must refuse it instead of reading there.
    Records::writeUInt16(param.descriptor, Records::Field::ValueOffsetOffset, 500);
    EngineHandle other = 0;
    EXPECT_EQ(engineOpenDatabase(EngineTestDatabase::Alias, db->driverType(),
                                 EngineOpenMode::ReadOnly, EngineShareMode::Shared, db->password(),
                                 1, param.descriptor, param.values, other),
              EngineStatus::InvalidParameter);
    // Announces two parameters but passes a descriptor buffer holding one. The temporary UserParam
    // objects last until the full call expression ends.
    EXPECT_EQ(engineOpenDatabase(EngineTestDatabase::Alias, db->driverType(),
                                 EngineOpenMode::ReadOnly, EngineShareMode::Shared, db->password(),
                                 2, UserParam("x").descriptor, UserParam("x").values, other),
              EngineStatus::InvalidParameter);
    EXPECT_EQ(other, 0u);
}

// The TEST_P bodies are just patterns; this line creates the runs, one set for each driver.
QBK_INSTANTIATE_FOR_BOTH_DRIVERS(EngineEntriesTest);

// PostgreSQL alone has schemas: a table outside public is listed, and found, as schema.table.
TEST(EnginePostgresEntriesTest, TablesOutsidePublicAreNamedSchemaDotTable)
{
    QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
    EngineTestDatabase db(TestDriver::PostgreSQL);
    // PostgreSQL folds unquoted names to lower case, so the quotes keep the capitals and the
    // space. As a table in public, it is listed without a schema prefix.
    db.execute({"CREATE SCHEMA sales",
                "CREATE TABLE sales.items (code CHAR(4), price NUMERIC(8,3))",
                "CREATE TABLE \"Mixed Case\" (a INTEGER)"});
    EngineHandle handle = 0;
    ASSERT_EQ(
        openDatabase(EngineTestDatabase::Alias, "POSTGRESQL", db.user(), db.password(), handle),
        EngineStatus::Ok);
    EngineCursor cursor = 0;
    ASSERT_EQ(engineOpenTableList(handle, false, false, QString(), cursor), EngineStatus::Ok);
    QStringList names;
    for (const QByteArray &record : readAll(cursor))
        names.append(
            Records::readText(record, Records::Table::NameOffset, Records::Table::NameWidth));
    engineCloseCursor(cursor);
    EXPECT_EQ(names, QStringList({"Mixed Case", "sales.items"}));

    ASSERT_EQ(engineOpenFieldList(handle, "sales.items", "POSTGRESQL", true, cursor),
              EngineStatus::Ok);
    // Fields come in declared order, so index 1 is price, and NUMERIC(8,3) gives units 8 and 3.
    const std::vector<QByteArray> fields = readAll(cursor);
    engineCloseCursor(cursor);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(Records::readText(fields[1], Records::Field::NameOffset, Records::Field::NameWidth),
              "price");
    EXPECT_EQ(Records::readInt16(fields[1], Records::Field::Units1Offset), 8);
    EXPECT_EQ(Records::readInt16(fields[1], Records::Field::Units2Offset), 3);
    engineCloseDatabase(handle);
}

} // namespace
