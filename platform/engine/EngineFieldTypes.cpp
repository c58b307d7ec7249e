/*
 * Answers questions about column types for two drivers from two fixed tables, one of SQLite type
 * names and one of PostgreSQL types keyed by object identifier. forDriver hands out a whole table,
 * while sqlitePhysicalType and postgresPhysicalType turn one column's type into the engine's own
 * number. parseDeclaredType splits a declaration into the bare name that the SQLite lookup expects
 * and its length or scale. The tables, and the lists derived from them, are built on first use and
 * then stay unchanged, so the returned references hold until the program ends.
 */
#include "EngineFieldTypes.h"

#include <limits>
#include <map>

namespace {

// SQLite's list of type names with the affinities they receive, as its documentation on
// data types gives them, and the five affinities themselves.
const std::vector<EngineFieldType> &sqliteTypes()
{
    // The numbers here run from 101 to 130 and PostgreSQL's from 201 to 249, so a number also
    // tells the driver, and 0 stays free for UnknownPhysicalType. sqlitePhysicalType compares
    // these names with text already put in capitals with single blanks, so a new entry written any
    // other way would not be found.
    static const std::vector<EngineFieldType> types = {
        {101, QStringLiteral("INTEGER"), QStringLiteral("INTEGER")},
        {102, QStringLiteral("INT"), QStringLiteral("INT")},
        {103, QStringLiteral("TINYINT"), QStringLiteral("TINYINT")},
        {104, QStringLiteral("SMALLINT"), QStringLiteral("SMALLINT")},
        {105, QStringLiteral("MEDIUMINT"), QStringLiteral("MEDIUMINT")},
        {106, QStringLiteral("BIGINT"), QStringLiteral("BIGINT")},
        {107, QStringLiteral("UNSIGNED BIG INT"), QStringLiteral("UNSIGNED BIG INT")},
        {108, QStringLiteral("INT2"), QStringLiteral("INT2")},
        {109, QStringLiteral("INT8"), QStringLiteral("INT8")},
        {110, QStringLiteral("CHARACTER"), QStringLiteral("CHARACTER")},
        {111, QStringLiteral("CHAR"), QStringLiteral("CHAR")},
        {112, QStringLiteral("VARCHAR"), QStringLiteral("VARCHAR")},
        {113, QStringLiteral("VARYING CHARACTER"), QStringLiteral("VARYING CHARACTER")},
        {114, QStringLiteral("NCHAR"), QStringLiteral("NCHAR")},
        {115, QStringLiteral("NATIVE CHARACTER"), QStringLiteral("NATIVE CHARACTER")},
        {116, QStringLiteral("NVARCHAR"), QStringLiteral("NVARCHAR")},
        {117, QStringLiteral("TEXT"), QStringLiteral("TEXT")},
        {118, QStringLiteral("CLOB"), QStringLiteral("CLOB")},
        {119, QStringLiteral("BLOB"), QStringLiteral("BLOB")},
        {120, QStringLiteral("REAL"), QStringLiteral("REAL")},
        {121, QStringLiteral("DOUBLE"), QStringLiteral("DOUBLE")},
        {122, QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION")},
        {123, QStringLiteral("FLOAT"), QStringLiteral("FLOAT")},
        {124, QStringLiteral("NUMERIC"), QStringLiteral("NUMERIC")},
        {125, QStringLiteral("DECIMAL"), QStringLiteral("DECIMAL")},
        {126, QStringLiteral("BOOLEAN"), QStringLiteral("BOOLEAN")},
        {127, QStringLiteral("DATE"), QStringLiteral("DATE")},
        {128, QStringLiteral("DATETIME"), QStringLiteral("DATETIME")},
        {129, QStringLiteral("TIMESTAMP"), QStringLiteral("TIMESTAMP")},
        {130, QStringLiteral("TIME"), QStringLiteral("TIME")},
    };
    return types;
}

// These repeat the numbers that the list above gives to INTEGER, TEXT, BLOB, REAL and NUMERIC.
// Nothing ties the two together when compiling, so they have to be changed together.
constexpr quint16 SqliteInteger = 101;
constexpr quint16 SqliteText = 117;
constexpr quint16 SqliteBlob = 119;
constexpr quint16 SqliteReal = 120;
constexpr quint16 SqliteNumeric = 124;

struct PostgresType
{
    // The server's number for the type, used for lookup only; the number given to callers is
    // type.physicalType. For int4 the pair is 23 and 207.
    quint32 oid;
    EngineFieldType type;
};

// PostgreSQL's built-in types. Their object identifiers are fixed by the server's own
// catalogue and are the same on every server; symbolic names are pg_type's names.
const std::vector<PostgresType> &postgresTypes()
{
    // The two names differ where the catalogue's name is not the usual SQL one: INT8 is written
    // BIGINT, and BPCHAR is written CHAR. The type with identifier 18 keeps its quotes in SQL,
    // because char without them means BPCHAR there.
    static const std::vector<PostgresType> types = {
        {16, {201, QStringLiteral("BOOL"), QStringLiteral("BOOLEAN")}},
        {17, {202, QStringLiteral("BYTEA"), QStringLiteral("BYTEA")}},
        {18, {203, QStringLiteral("CHAR"), QStringLiteral("\"char\"")}},
        {19, {204, QStringLiteral("NAME"), QStringLiteral("NAME")}},
        {20, {205, QStringLiteral("INT8"), QStringLiteral("BIGINT")}},
        {21, {206, QStringLiteral("INT2"), QStringLiteral("SMALLINT")}},
        {23, {207, QStringLiteral("INT4"), QStringLiteral("INTEGER")}},
        {24, {208, QStringLiteral("REGPROC"), QStringLiteral("REGPROC")}},
        {25, {209, QStringLiteral("TEXT"), QStringLiteral("TEXT")}},
        {26, {210, QStringLiteral("OID"), QStringLiteral("OID")}},
        {27, {211, QStringLiteral("TID"), QStringLiteral("TID")}},
        {28, {212, QStringLiteral("XID"), QStringLiteral("XID")}},
        {29, {213, QStringLiteral("CID"), QStringLiteral("CID")}},
        {114, {214, QStringLiteral("JSON"), QStringLiteral("JSON")}},
        {142, {215, QStringLiteral("XML"), QStringLiteral("XML")}},
        {194, {216, QStringLiteral("PG_NODE_TREE"), QStringLiteral("PG_NODE_TREE")}},
        {600, {217, QStringLiteral("POINT"), QStringLiteral("POINT")}},
        {601, {218, QStringLiteral("LSEG"), QStringLiteral("LSEG")}},
        {602, {219, QStringLiteral("PATH"), QStringLiteral("PATH")}},
        {603, {220, QStringLiteral("BOX"), QStringLiteral("BOX")}},
        {604, {221, QStringLiteral("POLYGON"), QStringLiteral("POLYGON")}},
        {628, {222, QStringLiteral("LINE"), QStringLiteral("LINE")}},
        {650, {223, QStringLiteral("CIDR"), QStringLiteral("CIDR")}},
        {700, {224, QStringLiteral("FLOAT4"), QStringLiteral("REAL")}},
        {701, {225, QStringLiteral("FLOAT8"), QStringLiteral("DOUBLE PRECISION")}},
        {718, {226, QStringLiteral("CIRCLE"), QStringLiteral("CIRCLE")}},
        {774, {227, QStringLiteral("MACADDR8"), QStringLiteral("MACADDR8")}},
        {790, {228, QStringLiteral("MONEY"), QStringLiteral("MONEY")}},
        {829, {229, QStringLiteral("MACADDR"), QStringLiteral("MACADDR")}},
        {869, {230, QStringLiteral("INET"), QStringLiteral("INET")}},
        {1033, {231, QStringLiteral("ACLITEM"), QStringLiteral("ACLITEM")}},
        {1042, {232, QStringLiteral("BPCHAR"), QStringLiteral("CHAR")}},
        {1043, {233, QStringLiteral("VARCHAR"), QStringLiteral("VARCHAR")}},
        {1082, {234, QStringLiteral("DATE"), QStringLiteral("DATE")}},
        {1083, {235, QStringLiteral("TIME"), QStringLiteral("TIME")}},
        {1114, {236, QStringLiteral("TIMESTAMP"), QStringLiteral("TIMESTAMP")}},
        {1184, {237, QStringLiteral("TIMESTAMPTZ"), QStringLiteral("TIMESTAMP WITH TIME ZONE")}},
        {1186, {238, QStringLiteral("INTERVAL"), QStringLiteral("INTERVAL")}},
        {1266, {239, QStringLiteral("TIMETZ"), QStringLiteral("TIME WITH TIME ZONE")}},
        {1560, {240, QStringLiteral("BIT"), QStringLiteral("BIT")}},
        {1562, {241, QStringLiteral("VARBIT"), QStringLiteral("BIT VARYING")}},
        {1700, {242, QStringLiteral("NUMERIC"), QStringLiteral("NUMERIC")}},
        {2205, {243, QStringLiteral("REGCLASS"), QStringLiteral("REGCLASS")}},
        {2206, {244, QStringLiteral("REGTYPE"), QStringLiteral("REGTYPE")}},
        {2950, {245, QStringLiteral("UUID"), QStringLiteral("UUID")}},
        {3220, {246, QStringLiteral("PG_LSN"), QStringLiteral("PG_LSN")}},
        {3614, {247, QStringLiteral("TSVECTOR"), QStringLiteral("TSVECTOR")}},
        {3615, {248, QStringLiteral("TSQUERY"), QStringLiteral("TSQUERY")}},
        {3802, {249, QStringLiteral("JSONB"), QStringLiteral("JSONB")}},
    };
    return types;
}

// Reads one number from between the parentheses. Text that is not a number, such as "max", and
// negative values give 0, the same as a number not given.
qint32 parseUnits(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return 0;
    // Reading 64 bits first lets a value too large for the result be capped: 3000000000 becomes
    // 2147483647. A number beyond even 64 bits fails to parse and has already given 0.
    return qint32(qMin<qint64>(value, std::numeric_limits<qint32>::max()));
}

} // namespace

const std::vector<EngineFieldType> &EngineFieldTypes::forDriver(EngineDriverType driver)
{
    static const std::vector<EngineFieldType> none;
    // Copies the entries without their identifiers, once, so that both drivers can return the same
    // kind of list.
    static const std::vector<EngineFieldType> postgres = [] {
        std::vector<EngineFieldType> types;
        for (const PostgresType &entry : postgresTypes())
            types.push_back(entry.type);
        return types;
    }();
    switch (driver) {
    case EngineDriverType::SQLite:
        return sqliteTypes();
    case EngineDriverType::PostgreSQL:
        return postgres;
    case EngineDriverType::Standard:
    case EngineDriverType::Unknown:
        break;
    }
    // A shared empty list, since the function returns a reference and needs something that
    // outlives the call.
    return none;
}

// Splits at the first opening parenthesis: "numeric(15, 2)" gives the name NUMERIC with units 15
// and 2, and "character varying" gives CHARACTER VARYING with both units 0. Text after the closing
// parenthesis is not read.
EngineDeclaredType EngineFieldTypes::parseDeclaredType(const QString &declaration)
{
    EngineDeclaredType type;
    const qsizetype open = declaration.indexOf(u'(');
    type.name = (open < 0 ? declaration : declaration.left(open)).simplified().toUpper();
    if (open >= 0) {
        const qsizetype close = declaration.indexOf(u')', open);
        // In "VARCHAR(30)" the parentheses stand at 7 and 10, so two characters are taken from
        // position 8. Without a closing one, the length -1 makes mid take the rest, and
        // "VARCHAR(30" still gives 30.
        const QString inside = declaration.mid(open + 1, close < 0 ? -1 : close - open - 1);
        const QStringList units = inside.split(u',');
        // Splitting an empty text gives one empty part, so "()" yields 0 here; parts after the
        // second are ignored.
        type.units1 = parseUnits(units.value(0));
        if (units.size() > 1)
            type.units2 = parseUnits(units.value(1));
    }
    return type;
}

// Expects the name without its length, as parseDeclaredType returns it. "VARCHAR" finds its own
// number 112, while "VARCHAR(30)" matches no entry and falls to the affinity rules, which give
// 117.
quint16 EngineFieldTypes::sqlitePhysicalType(const QString &declaredName)
{
    const QString name = declaredName.simplified().toUpper();
    // The exact names come before the rules, or BIGINT would get the 101 of INTEGER instead of its
    // own 106.
    for (const EngineFieldType &type : sqliteTypes()) {
        if (type.symbolicName == name)
            return type.physicalType;
    }
    // The affinity rules, in SQLite's order of precedence.
    if (name.contains(QLatin1String("INT")))
        return SqliteInteger;
    // Reached only when the name does not hold INT. That order decides names which fit two rules:
    // "FLOATING POINT" holds both INT and FLOA, and is an integer.
    if (name.contains(QLatin1String("CHAR")) || name.contains(QLatin1String("CLOB"))
        || name.contains(QLatin1String("TEXT")))
        return SqliteText;
    // The empty name has to be tested for itself, because it contains none of the words and would
    // otherwise end as numeric.
    if (name.isEmpty() || name.contains(QLatin1String("BLOB")))
        return SqliteBlob;
    if (name.contains(QLatin1String("REAL")) || name.contains(QLatin1String("FLOA"))
        || name.contains(QLatin1String("DOUB")))
        return SqliteReal;
    // Whatever matches no rule is numeric, so a column declared "STRING" gets 124.
    return SqliteNumeric;
}

// Looks up the engine's number by the server's identifier: 1043 gives 233, and an identifier that
// is not in the table gives 0.
quint16 EngineFieldTypes::postgresPhysicalType(quint32 typeOid)
{
    // The index is made from the same table that forDriver lists, so a type added there is found
    // here without further change.
    static const std::map<quint32, quint16> byOid = [] {
        std::map<quint32, quint16> map;
        for (const PostgresType &entry : postgresTypes())
            map.emplace(entry.oid, entry.type.physicalType);
        return map;
    }();
    const auto found = byOid.find(typeOid);
    return found == byOid.end() ? UnknownPhysicalType : found->second;
}
