#pragma once

#include "EngineAliases.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlError;
struct sqlite3;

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

    // True for an SQLite connection, whose statements executeNative can run.
    bool hasNativeInterface() const { return m_sqlite != nullptr; }
    // Runs one statement on the SQLite connection through SQLite's own interface rather than
    // Qt's, which costs several times SQLite's own work for a short statement. It behaves as
    // Qt's driver does: one step (a SELECT's first row is read and dropped), a text of more
    // than one statement refused, and the same failure texts. Raises EDBEngineError
    // (StatementFailed); gives the rows it changed.
    int executeNative(const QString &sql) const;
    // Called now and then while SQLite works on a statement, about every tenth of a
    // millisecond; none to stop. It may repaint but must not run the message loop. Does
    // nothing on PostgreSQL.
    void setProgressHandler(std::function<void()> handler);

private:
    EngineConnection(EngineAlias alias, QString connectionName, Access access);

    EngineAlias m_alias;
    QString m_connectionName;
    Access m_access;
    // The handle Qt's SQLite driver opened, which it keeps owning; none on PostgreSQL.
    sqlite3 *m_sqlite = nullptr;
    std::function<void()> m_progress;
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
