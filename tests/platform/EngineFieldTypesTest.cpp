/*
 * Checks how column types are named and numbered for the two engines: splitting a declared type
 * into name and units, finding SQLite's entry for a declared name, and finding PostgreSQL's entry
 * by object identifier. Both lookups give a physical type number, which helpers here turn back
 * into names through the driver's list, so that a failed comparison reads as a type name. Those
 * helpers stop at the first entry with the number, so they rely on what the last test checks:
 * numbers are unique within a driver.
 */
#include "EngineFieldTypes.h"

#include "EngineRecords.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct DeclaredCase
{
    const char *text;
    const char *name;
    int units1;
    int units2;
};

// Names come out in upper case with runs of blanks reduced to one, and text after the closing
// parenthesis is dropped. An unclosed, negative or non-numeric length gives 0, while 99999999999
// is held at 2147483647, the largest 32-bit int, and does not wrap.
const DeclaredCase declaredCases[] = {
    {"INTEGER", "INTEGER", 0, 0},
    {"varchar(30)", "VARCHAR", 30, 0},
    {"NUMERIC(15, 2)", "NUMERIC", 15, 2},
    {" numeric ( 15,2 ) ", "NUMERIC", 15, 2},
    {"character varying(40)", "CHARACTER VARYING", 40, 0},
    {"timestamp(3) without time zone", "TIMESTAMP", 3, 0},
    {"double   precision", "DOUBLE PRECISION", 0, 0},
    {"", "", 0, 0},
    {"VARCHAR(", "VARCHAR", 0, 0},
    {"VARCHAR(-5)", "VARCHAR", 0, 0},
    {"VARCHAR(abc)", "VARCHAR", 0, 0},
    {"VARCHAR(99999999999)", "VARCHAR", 2147483647, 0},
};

TEST(EngineFieldTypesTest, DeclaredTypesSplitIntoNameAndUnits)
{
    for (const DeclaredCase &c : declaredCases) {
        SCOPED_TRACE(c.text);
        const EngineDeclaredType type = EngineFieldTypes::parseDeclaredType(c.text);
        EXPECT_EQ(type.name, c.name);
        EXPECT_EQ(type.units1, c.units1);
        EXPECT_EQ(type.units2, c.units2);
    }
}

QString sqliteNativeName(const QString &declaredName)
{
    const quint16 number = EngineFieldTypes::sqlitePhysicalType(declaredName);
    for (const EngineFieldType &type : EngineFieldTypes::forDriver(EngineDriverType::SQLite)) {
        if (type.physicalType == number)
            return type.nativeName;
    }
    // No case expects "?", so a number missing from the list fails the comparison.
    return "?";
}

TEST(EngineFieldTypesTest, SqliteNamesOutsideItsListTakeTheirAffinity)
{
    // A name in the list keeps its own entry; others follow SQLite's affinity rules, which look
    // for parts of the name in a fixed order. INT is looked for first, so "FLOATING POINT" becomes
    // INTEGER through the end of POINT. "STRING" contains none of the parts and falls to NUMERIC.
    const std::pair<const char *, const char *> cases[] = {
        {"varchar", "VARCHAR"}, {"VARCHAR2", "TEXT"}, {"BIGSERIAL INT", "INTEGER"},
        {"STRING", "NUMERIC"},  {"", "BLOB"},         {"FLOATING POINT", "INTEGER"},
        {"DOUBLE", "DOUBLE"},   {"REALLY", "REAL"},   {"MEMO CLOB", "TEXT"},
    };
    for (const auto &[declared, native] : cases) {
        EXPECT_EQ(sqliteNativeName(declared), native) << declared;
    }
}

// The driver's list entry of a PostgreSQL type object identifier, as "SYMBOLIC / native";
// "unknown" for a type the list does not name.
std::string postgresEntry(quint32 oid)
{
    const quint16 number = EngineFieldTypes::postgresPhysicalType(oid);
    if (number == EngineFieldTypes::UnknownPhysicalType)
        return "unknown";
    for (const EngineFieldType &type : EngineFieldTypes::forDriver(EngineDriverType::PostgreSQL)) {
        if (type.physicalType == number)
            return (type.symbolicName + " / " + type.nativeName).toStdString();
    }
    // Kept apart from "unknown": here the lookup gave a number that the list lacks.
    return "not in the list";
}

TEST(EngineFieldTypesTest, PostgresBuiltInTypesByObjectIdentifier)
{
    // The types whose names differ between the catalogue and SQL, and those that differ from
    // a neighbour only by their time zone.
    const std::pair<quint32, const char *> cases[] = {
        {16, "BOOL / BOOLEAN"},          {20, "INT8 / BIGINT"},
        {700, "FLOAT4 / REAL"},          {701, "FLOAT8 / DOUBLE PRECISION"},
        {1042, "BPCHAR / CHAR"},         {1043, "VARCHAR / VARCHAR"},
        {1083, "TIME / TIME"},           {1266, "TIMETZ / TIME WITH TIME ZONE"},
        {1114, "TIMESTAMP / TIMESTAMP"}, {1184, "TIMESTAMPTZ / TIMESTAMP WITH TIME ZONE"},
        {1562, "VARBIT / BIT VARYING"},  {999999, "unknown"},
    };
    for (const auto &[oid, entry] : cases)
        EXPECT_EQ(postgresEntry(oid), entry) << "type " << oid;
}

TEST(EngineFieldTypesTest, EveryDriversTypesFitTheirRecordAndAreUnique)
{
    for (EngineDriverType driver : {EngineDriverType::SQLite, EngineDriverType::PostgreSQL}) {
        std::set<QString> symbols;
        std::set<quint16> numbers;
        for (const EngineFieldType &type : EngineFieldTypes::forDriver(driver)) {
            EXPECT_TRUE(symbols.insert(type.symbolicName).second)
                << type.symbolicName.toStdString();
            EXPECT_TRUE(numbers.insert(type.physicalType).second) << type.physicalType;
            // Widths are in UTF-8 bytes, and the strict comparison leaves room for the closing
            // zero byte.
            EXPECT_LT(type.symbolicName.toUtf8().size(),
                      EngineRecords::FieldType::SymbolicNameWidth);
            EXPECT_LT(type.nativeName.toUtf8().size(), EngineRecords::FieldType::NativeNameWidth);
        }
        // A listed type with this number could not be told from a failed lookup.
        EXPECT_FALSE(numbers.count(EngineFieldTypes::UnknownPhysicalType));
    }
    EXPECT_TRUE(EngineFieldTypes::forDriver(EngineDriverType::Standard).empty());
}

} // namespace
