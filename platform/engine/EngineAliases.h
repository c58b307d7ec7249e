#pragma once

#include "IniFile.h"

#include <QList>
#include <QString>

#include <optional>

// The driver types an alias may name. Standard aliases are listed but this engine has no
// driver for them; an alias of any other type is listed and cannot be opened.
enum class EngineDriverType { SQLite, PostgreSQL, Standard, Unknown };

EngineDriverType engineDriverType(const QString &typeName);

// One configured database: a section of the alias file.
struct EngineAlias
{
    QString name;
    QString typeName; // as the file gives it, trimmed and in capitals
    IniEntries parameters;
    QString fileName; // the alias file it came from

    EngineDriverType driverType() const { return engineDriverType(typeName); }
    // A parameter's value, its key compared without letter case; empty when absent.
    QString parameter(const QString &key) const;
    bool flag(const QString &key) const;
};

// The alias file QBKALIAS.INI: one section per alias, in file order. The file is the one
// named by QBK_ALIASES, else QBKALIAS.INI in the user's configuration folder. When it does
// not exist it is written with the one alias LOCAL, an SQLite database in the user's data
// folder that is created on first open, so that a new user can connect at once.
namespace EngineAliases {

inline constexpr char FileName[] = "QBKALIAS.INI";
inline constexpr char DefaultAlias[] = "LOCAL";

QString aliasFileName();
QString defaultDatabasePath();

// Every alias in file order. A file that cannot be written still gives the default alias.
QList<EngineAlias> load();
// The alias of that name, compared without letter case.
std::optional<EngineAlias> find(const QString &name);

} // namespace EngineAliases
