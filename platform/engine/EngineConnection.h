#pragma once

#include "EngineAliases.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

class QSqlError;

// One open connection to the database of an alias, over Qt SQL: QSQLITE for SQLite aliases,
// QPSQL for PostgreSQL ones. It is what an engine handle and a database component hold.
// The connection is closed and unregistered with Qt when the object goes.
class EngineConnection
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // Opens the alias's database. A nonempty driver type must be the alias's own. SQLite
    // accepts any user name and password; PostgreSQL checks them, and a refused login is
    // EngineStatus::LoginFailed. Every failure raises EDBEngineError with its own status.
    static std::unique_ptr<EngineConnection> open(const QString &aliasName,
                                                  const QString &driverType,
                                                  const QString &userName, const QString &password,
                                                  Access access);
    ~EngineConnection();

    EngineConnection(const EngineConnection &) = delete;
    EngineConnection &operator=(const EngineConnection &) = delete;

    QSqlDatabase database() const;
    const EngineAlias &alias() const { return m_alias; }
    EngineDriverType driverType() const { return m_alias.driverType(); }
    Access access() const { return m_access; }

    // Runs a statement whose values are all bound, never written into its text; raises
    // EDBEngineError with failureStatus and the database's message when it fails.
    QSqlQuery run(const QString &sql, const QVariantList &values, quint16 failureStatus) const;

private:
    EngineConnection(EngineAlias alias, QString connectionName, Access access);

    EngineAlias m_alias;
    QString m_connectionName;
    Access m_access;
};

// The database's own message for a Qt SQL error: the primary message first, without the
// severity word, the SQLSTATE and the Qt driver's own phrases. Fallback stands in when the
// driver gave no text at all (Qt leaves it empty on a closed connection, for one).
QString engineErrorText(const QSqlError &error, const QString &fallback);

// The message for a text that holds more than one statement, where SQLite takes one.
QString multipleStatementsMessage();

// An SQL identifier in double quotes, with every double quote in it doubled.
QString quoteIdentifier(const QString &name);

// PostgreSQL connection options (libpq's "key=value" pairs, apart by blanks or ";") in the
// form Qt hands on to libpq. The keys that the alias and the login set themselves (host,
// hostaddr, port, dbname, user, password) are dropped: a password never comes from the
// alias file. False, with the reason, for text that is not such a list.
bool postgresConnectOptions(const QString &text, QString &options, QString &error);
