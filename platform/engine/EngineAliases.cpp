/*
 * Turns the sections of an INI file into database aliases, and seeds the file with one SQLite
 * alias when there is none. load() settles the path, writes the default section if needed, then
 * parses the whole file; find() searches what load() returns. Nothing is cached, so each lookup
 * reads the file again and sees edits made since the last one. The driver type stays text in the
 * alias and is mapped to the enum on demand.
 */
#include "EngineAliases.h"

#include "TextCompare.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString TypeKey = QStringLiteral("TYPE");

EngineAlias defaultAlias(const QString &fileName)
{
    EngineAlias alias;
    alias.name = QString::fromLatin1(EngineAliases::DefaultAlias);
    alias.typeName = QStringLiteral("SQLITE");
    // TYPE is stored here as well as in typeName because only the parameters are written to the
    // file, and load() later takes typeName from that entry.
    alias.parameters = {
        {TypeKey, alias.typeName},
        {QStringLiteral("PATH"), EngineAliases::defaultDatabasePath()},
        {QStringLiteral("CREATE"), QStringLiteral("TRUE")},
    };
    alias.fileName = fileName;
    return alias;
}

// Writes the file with the default alias. A folder or file we may not write leaves the
// default alias in memory only: the user can still connect, just not keep changes to it.
bool writeDefaultFile(const QString &fileName, const EngineAlias &alias)
{
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    try {
        IniFile(fileName).replaceSection(alias.name, alias.parameters);
    } catch (const EIniFileException &) {
        return false;
    }
    return true;
}

} // namespace

EngineDriverType engineDriverType(const QString &typeName)
{
    const QString type = typeName.trimmed();
    if (SameTextIgnoringCase(type, QStringLiteral("SQLITE")))
        return EngineDriverType::SQLite;
    if (SameTextIgnoringCase(type, QStringLiteral("POSTGRESQL")))
        return EngineDriverType::PostgreSQL;
    if (SameTextIgnoringCase(type, QStringLiteral("STANDARD")))
        return EngineDriverType::Standard;
    return EngineDriverType::Unknown;
}

QString EngineAlias::parameter(const QString &key) const
{
    // The first entry with a matching key wins when a key is repeated. Only the stored key is
    // trimmed, so callers pass theirs without surrounding blanks.
    for (const IniEntry &entry : parameters) {
        if (SameTextIgnoringCase(entry.first.trimmed(), key))
            return entry.second.trimmed();
    }
    return QString();
}

bool EngineAlias::flag(const QString &key) const
{
    const QString value = parameter(key);
    // Any other text counts as false, and so does an absent key, which arrives here as empty text.
    return SameTextIgnoringCase(value, QStringLiteral("TRUE"))
        || SameTextIgnoringCase(value, QStringLiteral("YES")) || value == QLatin1String("1");
}

QString EngineAliases::aliasFileName()
{
    const QString named = qEnvironmentVariable("QBK_ALIASES");
    if (!named.isEmpty())
        return named;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u'/'
        + QString::fromLatin1(FileName);
}

QString EngineAliases::defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/LOCAL.sqlite");
}

QList<EngineAlias> EngineAliases::load()
{
    const QString fileName = aliasFileName();
    if (!QFileInfo::exists(fileName)) {
        const EngineAlias alias = defaultAlias(fileName);
        // Only a failed write returns early. After a successful one the new file is read back
        // below, so a first run takes the same path as later ones.
        if (!writeDefaultFile(fileName, alias))
            return {alias};
    }
    // One read and parse of the file serves every alias: a file of many aliases loads in time
    // that grows with its size, not with its size times the number of aliases.
    const IniDocument file = IniFile(fileName).read();
    QList<EngineAlias> aliases;
    const QList<IniSection> sections = file.readAllSections();
    aliases.reserve(sections.size());
    for (const IniSection &section : sections) {
        EngineAlias alias;
        alias.name = section.name.trimmed();
        alias.parameters = section.entries;
        // A section without TYPE gets an empty type name, which maps to Unknown; it is still
        // listed.
        alias.typeName = alias.parameter(TypeKey).toUpper();
        alias.fileName = fileName;
        aliases.append(alias);
    }
    return aliases;
}

std::optional<EngineAlias> EngineAliases::find(const QString &name)
{
    const QString wanted = name.trimmed();
    for (const EngineAlias &alias : load()) {
        // Of several sections with the same name, the first in the file is returned.
        if (SameTextIgnoringCase(alias.name, wanted))
            return alias;
    }
    return std::nullopt;
}
