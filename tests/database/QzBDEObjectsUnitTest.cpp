/*
 * Checks how QzBDEInterface describes databases, tables and fields, first on hand-made records and
 * then against a real database on both drivers. A list it hands out stays registered with it until
 * ReleaseList, which the fixture's descriptions() calls once the lines are copied. Table and field
 * lists open the database when needed and ask the login procedure first; the fixture counts those
 * calls, so logins shows whether an open handle was used again. The driver tests build on that
 * count, on ListCount() and on the engine's number of open databases.
 */
#include "QzBDEObjectsUnit.h"

#include "EngineRecords.h"
#include "EngineStatus.h"
#include "EngineTestDatabase.h"
#include "Exception.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace Records = EngineRecords;

QByteArray databaseRecord(const QString &name, const QString &type)
{
    // Filled with zeros, so the fields not written here read as empty.
    QByteArray record(Records::Database::Size, '\0');
    Records::writeText(record, Records::Database::NameOffset, Records::Database::NameWidth, name);
    Records::writeText(record, Records::Database::DriverTypeOffset,
                       Records::Database::DriverTypeWidth, type);
    return record;
}

QByteArray tableRecord(const QString &name)
{
    QByteArray record(Records::Table::Size, '\0');
    Records::writeText(record, Records::Table::NameOffset, Records::Table::NameWidth, name);
    return record;
}

// Catches only the error type asked for; any other exception passes through and fails the test. If
// nothing is thrown, the text returned matches no expected message.
template<class Error>
QString messageOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Error &error) {
        return error.message();
    }
    return "(nothing raised)";
}

// ---- Without a database ------------------------------------------------------------------

struct TypeTextCase
{
    // The type name decides which numbers are used: units1 is a length or precision, units2 the
    // digits after the decimal point.
    const char *name;
    int units1;
    int units2;
    const char *text;
};

// INTEGER has a size of 4 that is not written, while DEC writes its second number even when it is
// 0. Names are compared whole, without regard to case or outer blanks, so CHARS gets no length
// although CHAR does, and " char " is recognised but written as given.
const TypeTextCase typeTextCases[] = {
    {"VARCHAR", 30, 0, "VARCHAR( 30 )"},
    {"NUMERIC", 15, 2, "NUMERIC( 15,2 )"},
    {"INTEGER", 4, 0, "INTEGER"},
    {" char ", 10, 0, " char ( 10 )"},
    {"Character Varying", 40, 0, "Character Varying( 40 )"},
    {"CHARACTER", 1, 0, "CHARACTER( 1 )"},
    {"BIT", 8, 0, "BIT( 8 )"},
    {"decimal", 9, 3, "decimal( 9,3 )"},
    {"DEC", 5, 0, "DEC( 5,0 )"},
    {"CHARS", 10, 0, "CHARS"},
    // A length or precision the table does not give is not made up as 0.
    {"VARCHAR", 0, 0, "VARCHAR"},
    {"NUMERIC", 0, 0, "NUMERIC"},
};

TEST(QzBDEInterfaceTest, FormatTypeNameWritesTheSqlType)
{
    for (const TypeTextCase &c : typeTextCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QzBDEInterface::FormatTypeName(c.name, c.units1, c.units2), c.text);
    }
}

TEST(QzBDEInterfaceTest, StatusesSucceedOnlyAtZero)
{
    EXPECT_TRUE(QzBDEInterface::Succeeded(0));
    EXPECT_FALSE(QzBDEInterface::Failed(0));
    // The status that a refused login reports in the driver tests below.
    EXPECT_TRUE(QzBDEInterface::Failed(0x271E));
    EXPECT_FALSE(QzBDEInterface::Succeeded(1));
}

TEST(QzBDEDatabaseDescTest, DescriptionFillsOrCutsTheNameToSixteenColumns)
{
    QzBDEInterface bde;
    // SALES has 5 letters, so 11 blanks fill it to 16 columns, and one more separates it from the
    // type. The 20-letter name below is cut after P, its sixteenth letter. GetName() returns the
    // name without padding.
    EXPECT_EQ(QzBDEDatabaseDesc(&bde, databaseRecord("SALES", "XYZ")).GetDescription(),
              "SALES" + QString(11, u' ') + " XYZ");
    EXPECT_EQ(
        QzBDEDatabaseDesc(&bde, databaseRecord("ABCDEFGHIJKLMNOPQRST", "SQLITE")).GetDescription(),
        "ABCDEFGHIJKLMNOP SQLITE");
    const QzBDEDatabaseDesc desc(&bde, databaseRecord("SALES", "XYZ"));
    EXPECT_EQ(desc.GetName(), "SALES");
    EXPECT_EQ(desc.GetDbType(), "XYZ");
}

TEST(QzBDEDatabaseDescTest, ANameFillingItsWholeFieldEndsAtTheField)
{
    QzBDEInterface bde;
    QByteArray record = databaseRecord("", "SQLITE");
    // Leaves no zero byte in the name field, so reading has to stop at the field's width and not
    // run on into the data behind it. The loop relies on the name standing at the start of the
    // record.
    for (int i = 0; i < Records::Database::NameWidth; ++i)
        record[i] = 'N';
    EXPECT_EQ(QzBDEDatabaseDesc(&bde, record).GetName(),
              QString(Records::Database::NameWidth, u'N'));
}

TEST(QzBDEObjectlistTest, KeepsDescriptorsInOrderUnderUniqueNames)
{
    QzBDEInterface bde;
    QzBDEObjectlist list;
    list.Add("orders", std::make_unique<QzBDETableDesc>(&bde, tableRecord("orders")));
    list.Add("customers", std::make_unique<QzBDETableDesc>(&bde, tableRecord("customers")));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->GetName(), "customers");
    EXPECT_EQ(list.ItemDescription(0), "orders");
    // The old entry has to disappear: FillStrings replaces the contents and does not append.
    QStringList lines = {"stale"};
    list.FillStrings(lines);
    EXPECT_EQ(lines, QStringList({"orders", "customers"}));

    // Keys are compared without case or outer blanks, so this one equals "orders". The message
    // quotes the key as given, which accounts for the two blanks after the colon. A refused Add
    // leaves the list at two entries.
    EXPECT_EQ(messageOf<QzObjectMasterListError>([&] {
                  list.Add(" ORDERS ",
                           std::make_unique<QzBDETableDesc>(&bde, tableRecord("ORDERS")));
              }),
              "Duplicate key:  ORDERS ");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(messageOf<QzObjectMasterListError>([&] { list.Items(2); }), "Bad index 2");
    EXPECT_EQ(messageOf<QzObjectMasterListError>([&] { list.Items(-1); }), "Bad index -1");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(QzBDEInterfaceTest, ReleasingAListNotHandedOutFails)
{
    QzBDEInterface bde;
    QzBDEObjectlist foreign;
    // This list lives on the stack and was never registered, so it has to be refused and not
    // deleted. A null pointer gets the same answer.
    EXPECT_EQ(messageOf<QzBDEError>([&] { bde.ReleaseList(&foreign); }),
              "Attempt to release non-existent list");
    EXPECT_EQ(messageOf<QzBDEError>([&] { bde.ReleaseList(nullptr); }),
              "Attempt to release non-existent list");
}

TEST(QzBDEInterfaceTest, FieldTypesAreNotAvailableBeforeAnyOpen)
{
    QzBDEInterface bde;
    EXPECT_EQ(messageOf<QzBDEError>([&] { bde.FieldTypeByNumber(1); }),
              "Field type list not available");
    // Loading without an open database leaves an empty list and not a missing one: from here on a
    // lookup returns null, where it raised an error before.
    bde.LoadFieldTypes();
    EXPECT_EQ(bde.FieldTypeByNumber(1), nullptr) << "no handle: an empty list";
}

// ---- On each driver -----------------------------------------------------------------------

class QzBDEDriverTest : public EngineDriverTest
{
protected:
    void SetUp() override
    {
        EngineDriverTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        user = db->user();
        password = db->password();
        bde.SetLoginProc([this](QString &User, QString &Password) {
            // Reads user, password and giveUp at the time of the call, so a test can change them
            // after SetUp. Returning false means that the user gave up.
            ++logins;
            User = user;
            Password = password;
            return giveUp ? false : true;
        });
    }

    QStringList descriptions(QzBDEObjectlist *list)
    {
        QStringList lines;
        list->FillStrings(lines);
        // The list must not be used by the caller after this; the strings were copied out before.
        bde.ReleaseList(list);
        return lines;
    }

    QStringList tables(int kind, bool systemTables = false)
    {
        return descriptions(
            bde.GetTableList(EngineTestDatabase::Alias, db->driverType(), kind, systemTables));
    }

    QStringList fields(const QString &table)
    {
        return descriptions(bde.GetFieldList(EngineTestDatabase::Alias, db->driverType(), table));
    }

    QzBDEInterface bde;
    QString user;
    QString password;
    int logins = 0;
    bool giveUp = false;
};

TEST_P(QzBDEDriverTest, DatabaseListLeavesOutStandardDatabases)
{
    db->writeAlias("PARADOX2", {{"TYPE", "standard"}});
    db->writeAlias("SECOND", {{"TYPE", "SQLITE"}, {"PATH", db->databaseFile()}});
    QzBDEObjectlist *list = bde.GetDatabaseList();
    // TESTDB, ODDITY and SECOND. ODDITY comes with the test database's own aliases, and PARADOX2
    // is left out for its type "standard".
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(static_cast<QzBDEDatabaseDesc *>(list->Items(0))->GetDbType(), db->driverType());
    EXPECT_EQ(descriptions(list),
              QStringList({Format("%-16s %s", {"TESTDB", db->driverType()}),
                           "ODDITY           FOOBAR", "SECOND           SQLITE"}));
    EXPECT_EQ(bde.ListCount(), 0);
}

TEST_P(QzBDEDriverTest, TableListByKind)
{
    // Kind 0 gives the tables, 1 the views and 2 both; a number outside that range gives an empty
    // list and no error.
    EXPECT_EQ(tables(0), QStringList({"customers", "orders"}));
    EXPECT_EQ(tables(1), QStringList({"rich_customers"}));
    EXPECT_EQ(tables(2), QStringList({"customers", "orders", "rich_customers"}));
    EXPECT_EQ(tables(3), QStringList());
    EXPECT_EQ(tables(-1), QStringList());
}

TEST_P(QzBDEDriverTest, SystemTablesOnlyWhenAsked)
{
    // PostgreSQL's system tables are listed with their schema in front, SQLite's under the bare
    // name.
    const QString system = db->isPostgres() ? "pg_catalog.pg_class" : "sqlite_master";
    EXPECT_TRUE(tables(0, true).contains(system));
    EXPECT_FALSE(tables(0, false).contains(system));
}

TEST_P(QzBDEDriverTest, FieldsAreDescribedWithTheirSqlTypes)
{
    EXPECT_EQ(fields("customers"),
              QStringList({"id   INTEGER", "name   VARCHAR( 30 )", "balance   NUMERIC( 15,2 )",
                           "note   TEXT"}));
    EXPECT_EQ(fields("rich_customers"), QStringList({"id   INTEGER", "name   VARCHAR( 30 )"}));
}

TEST_P(QzBDEDriverTest, FieldTypeNamesAndTextsOfEachField)
{
    QzBDEObjectlist *list = bde.GetFieldList(EngineTestDatabase::Alias, db->driverType(), "orders");
    ASSERT_EQ(list->Count(), 3);
    auto *amount = static_cast<QzBDEFieldDesc *>(list->Items(2));
    EXPECT_EQ(amount->GetName(), "amount");
    EXPECT_EQ(amount->GetTypeName(), "NUMERIC");
    EXPECT_EQ(amount->GetTypeText(), "NUMERIC( 10,2 )");
    // The physical type is the number under which the driver's list of field types holds the
    // entry; 0 has none.
    const QzBDEFieldType *type = bde.FieldTypeByNumber(amount->GetPhysicalType());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetNativeName(), "NUMERIC");
    EXPECT_EQ(bde.FieldTypeByNumber(0), nullptr);
    // Released last, because amount points into this list.
    bde.ReleaseList(list);
}

TEST_P(QzBDEDriverTest, LongCharacterTypesKeepTheirLength)
{
    // 40000 is more than a signed 16-bit number can hold (32767); read as one, the length would
    // come out as -25536.
    db->execute({"CREATE TABLE wide (body VARCHAR(40000))"});
    EXPECT_EQ(fields("wide"), QStringList({"body   VARCHAR( 40000 )"}));
}

TEST_P(QzBDEDriverTest, TheSameDatabaseIsOpenedOnceUntilForced)
{
    tables(0);
    const EngineHandle first = bde.DbHandle();
    fields("customers");
    // Same database despite the blanks and the letter case, so there is no second login. The
    // result is not released on purpose, which gives the count of 1 below.
    bde.GetTableList(" testdb ", db->driverType().toLower(), 1, false);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(bde.DbHandle(), first);
    EXPECT_EQ(bde.ListCount(), 1) << "a list stays the interface's until released";

    const EngineHandle forced = bde.OpenDatabase(EngineTestDatabase::Alias, db->driverType(), true);
    EXPECT_EQ(logins, 2);
    EXPECT_NE(forced, first);
    EXPECT_EQ(engineOpenDatabaseCount(), 1) << "the earlier handle was closed";
    // The field types have to be available for the new handle too, not only for the one that was
    // closed.
    EXPECT_NE(bde.FieldTypeByNumber(
                  static_cast<QzBDEFieldDesc *>(
                      bde.GetFieldList(EngineTestDatabase::Alias, db->driverType(), "customers")
                          ->Items(0))
                      ->GetPhysicalType()),
              nullptr);
}

TEST_P(QzBDEDriverTest, AnotherDatabaseClosesTheHandleAndOpensAnew)
{
    // On SQLite both aliases lead to the same file, and it is still opened anew: the alias
    // decides, not the file behind it.
    db->writeAlias("SECOND",
                   {{"TYPE", "SQLITE"}, {"PATH", db->databaseFile()}, {"CREATE", "TRUE"}});
    tables(0);
    bde.GetTableList("SECOND", "SQLITE", 0, false);
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(bde.DbName(), "SECOND");
    EXPECT_EQ(engineOpenDatabaseCount(), 1);
}

TEST_P(QzBDEDriverTest, ALoginThatGivesUpGivesAnEmptyListAndNoHandle)
{
    giveUp = true;
    QzBDEObjectlist *list = bde.GetTableList(EngineTestDatabase::Alias, db->driverType(), 0, false);
    // Giving up is not an error: the caller still receives a list, only an empty one, and no
    // handle stays open.
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(bde.DbHandle(), 0u);
    EXPECT_EQ(bde.OpenDatabase(EngineTestDatabase::Alias, db->driverType(), true), 0u);
    EXPECT_EQ(engineOpenDatabaseCount(), 0);
}

TEST_P(QzBDEDriverTest, ARefusedLoginIsAskedAgainAndThenFails)
{
    password = "wrong";
    // SQLite has no use for the password, so the open succeeds after one login; PostgreSQL refuses
    // it and the catch block is reached. Each branch checks that it belongs to the driver under
    // test.
    try {
        bde.OpenDatabase(EngineTestDatabase::Alias, db->driverType(), false);
        EXPECT_FALSE(db->isPostgres()) << "the server took a wrong password";
        EXPECT_EQ(logins, 1);
    } catch (const QzBDEError &error) {
        ASSERT_TRUE(db->isPostgres());
        EXPECT_EQ(error.message(), "Failed to open TESTDB (POSTGRESQL). Error code: 271E");
        // Asked once more; the same refused pair is not sent again.
        EXPECT_EQ(logins, 2);
        EXPECT_EQ(bde.DbHandle(), 0u);
    }
}

TEST_P(QzBDEDriverTest, ALoginThatCorrectsItselfOpens)
{
    const QString right = password;
    bde.SetLoginProc([&](QString &User, QString &Password) {
        ++logins;
        User = user;
        // The counter has already been raised, so the first call gives the wrong password and the
        // second the right one.
        Password = logins == 1 ? QStringLiteral("wrong") : right;
        return true;
    });
    EXPECT_NE(bde.OpenDatabase(EngineTestDatabase::Alias, db->driverType(), false), 0u);
    EXPECT_EQ(logins, db->isPostgres() ? 2 : 1);
}

TEST_P(QzBDEDriverTest, OtherOpenFailuresAreReportedWithTheirStatus)
{
    EXPECT_EQ(messageOf<QzBDEError>([&] { bde.OpenDatabase("NOSUCH", db->driverType(), false); }),
              Format("Failed to open NOSUCH (%s). Error code: 201", {db->driverType()}));
    // This alias exists but has a type the engine does not know, hence a different code from that
    // of the missing alias. Neither failure leads to a second question, which only a refused login
    // does.
    EXPECT_EQ(messageOf<QzBDEError>([&] { bde.OpenDatabase("ODDITY", "FOOBAR", false); }),
              "Failed to open ODDITY (FOOBAR). Error code: 202");
    EXPECT_EQ(logins, 2) << "every open asks for the login first";
    EXPECT_EQ(bde.DbHandle(), 0u);
}

TEST_P(QzBDEDriverTest, WithoutALoginProcedureTheUserAndPasswordAreEmpty)
{
    bde.SetLoginProc(nullptr);
    try {
        EXPECT_NE(bde.OpenDatabase(EngineTestDatabase::Alias, db->driverType(), false), 0u);
        EXPECT_FALSE(db->isPostgres()) << "the server took an empty password";
    } catch (const QzBDEError &error) {
        EXPECT_TRUE(db->isPostgres());
        EXPECT_EQ(error.message(), "Failed to open TESTDB (POSTGRESQL). Error code: 271E");
    }
}

TEST_P(QzBDEDriverTest, FieldTypesOfADriverTheEngineDoesNotKnowFailAfterTheOpen)
{
    // The engine opens an alias without being told its driver; the field types need it.
    EXPECT_EQ(
        messageOf<QzBDEError>([&] { bde.OpenDatabase(EngineTestDatabase::Alias, "", false); }),
        "Could not get field types for driver ");
    // The database was opened before the field types were asked for, so the handle remains after
    // the error, and lookups find an empty list.
    EXPECT_NE(bde.DbHandle(), 0u);
    EXPECT_EQ(bde.FieldTypeByNumber(1), nullptr);
}

TEST_P(QzBDEDriverTest, AListThatCannotBeOpenedRaisesTheEngineErrorAndStaysRegistered)
{
    try {
        bde.GetFieldList(EngineTestDatabase::Alias, db->driverType(), "nosuch");
        FAIL();
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.errorCode(), EngineStatus::TableNotFound);
        EXPECT_EQ(error.message(), "Table does not exist: nosuch");
    }
    // The list was registered before it was filled. The caller never received the pointer, so it
    // stays with the interface.
    EXPECT_EQ(bde.ListCount(), 1);
}

TEST_P(QzBDEDriverTest, TablesDifferingOnlyInLetterCaseAreDuplicateKeys)
{
    if (!db->isPostgres())
        return; // SQLite names ignore letter case: there cannot be two.
    // The quotes keep the capital letter, so PostgreSQL has both Orders and orders, while the list
    // ignores case in its keys and refuses the second.
    db->execute({"CREATE TABLE \"Orders\" (a INTEGER)"});
    EXPECT_EQ(messageOf<QzObjectMasterListError>([&] { tables(0); }), "Duplicate key: orders");
}

QBK_INSTANTIATE_FOR_BOTH_DRIVERS(QzBDEDriverTest);

// Only PostgreSQL has types that no driver list names (enums, arrays).
TEST(QzBDEPostgresTest, AFieldOfATypeWithoutAnEntryIsUnknown)
{
    QBK_REQUIRE_POSTGRES(TestPostgresServer::fromEnvironment());
    EngineTestDatabase db(TestDriver::PostgreSQL);
    db.execute({"CREATE TYPE mood AS ENUM ('sad', 'happy')",
                "CREATE TABLE people (feeling mood, tags TEXT[], code CHAR(3))"});
    QzBDEInterface bde;
    bde.SetLoginProc([&](QString &User, QString &Password) {
        User = db.user();
        Password = db.password();
        return true;
    });
    QzBDEObjectlist *list = bde.GetFieldList(EngineTestDatabase::Alias, "POSTGRESQL", "people");
    QStringList lines;
    list->FillStrings(lines);
    // A type without an entry does not stop the list: the field after the two unknown ones is
    // still described in full.
    EXPECT_EQ(lines, QStringList({"feeling   (Unknown)", "tags   (Unknown)", "code   CHAR( 3 )"}));
    bde.ReleaseList(list);
}

} // namespace
