#include "EngineDatabase.h"

#include "EngineCatalog.h"
#include "EngineConnection.h"
#include "EngineStatus.h"
#include "TextCompare.h"

#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>
#include <vector>

namespace {

// A statement of the user's own (a COMMIT in a script) may have ended the transaction
// already; SQLite then refuses to end it again, and nothing is lost.
bool endedAlready(const QSqlDatabase &database)
{
    // SQLite words it "cannot commit - no transaction is active", or the same with "rollback", so
    // one substring serves both calls.
    return database.lastError().databaseText().contains(QLatin1String("no transaction is active"));
}

// Pointers in order of construction, not owned. The static inside the function is built on first
// use, so even a component made during static initialisation finds the list ready.
std::vector<EngineDatabase *> &registry()
{
    static std::vector<EngineDatabase *> databases;
    return databases;
}

// Maps a blank name to "Default", so a component without a session name and one that names
// "default" outright share a session.
QString sessionKey(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Default") : trimmed;
}

} // namespace

EngineDatabase::EngineDatabase(QObject *parent)
    : QObject(parent)
{
    registry().push_back(this);
}

EngineDatabase::~EngineDatabase()
{
    // Leaves the list first, so a slot run by closing() can no longer find this component by name.
    registry().erase(std::remove(registry().begin(), registry().end(), this), registry().end());
    // Nobody is left to hear of a failed commit now; the connection closes regardless.
    closeConnection();
}

void EngineDatabase::setDatabaseName(const QString &name)
{
    m_databaseName = name;
}

void EngineDatabase::setSessionName(const QString &name)
{
    m_sessionName = name;
}

void EngineDatabase::setAliasName(const QString &alias)
{
    m_aliasName = alias;
}

// Splits each line at its first equals sign, so "PASSWORD=a=b" yields "a=b". The value keeps its
// spaces, lines without the sign are skipped, and the first match wins when a name is repeated.
QString EngineDatabase::paramValue(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && SameTextIgnoringCase(line.left(equals).trimmed(), name))
            return line.mid(equals + 1);
    }
    return QString();
}

void EngineDatabase::open()
{
    if (m_connection)
        return;
    // If the open raises, m_connection stays null and the component counts as closed. The user
    // name is trimmed but the password is not, since spaces may belong to it.
    m_connection = EngineConnection::open(
        m_aliasName, QString(), paramValue(QStringLiteral("USER NAME")).trimmed(),
        paramValue(QStringLiteral("PASSWORD")), EngineConnection::Access::ReadWrite);
    m_inTransaction = false;
}

void EngineDatabase::close()
{
    if (!m_connection)
        return;
    // Emitted while the connection and its transaction still stand, so what a directly connected
    // slot writes there is part of the commit below.
    emit closing();
    // Work done on a connection that is left, rather than failed, is kept.
    QString commitError;
    if (m_inTransaction) {
        // This copy ends with the block, before the reset below; Qt counts a live QSqlDatabase
        // copy as a use of the connection.
        QSqlDatabase database = m_connection->database();
        if (!database.commit() && !endedAlready(database))
            commitError = engineErrorText(database.lastError(),
                                          engineStatusText(EngineStatus::TransactionFailed));
    }
    m_inTransaction = false;
    m_connection.reset();
    // Raised last, when the flag and the connection are already cleared, so a caller that catches
    // the error holds a closed component.
    if (!commitError.isEmpty())
        raiseEngineError(EngineStatus::TransactionFailed, commitError);
}

// Takes the same steps as close() but raises nothing: the destructor calls it, and an exception
// leaving a destructor ends the program.
void EngineDatabase::closeConnection()
{
    if (!m_connection)
        return;
    emit closing();
    if (m_inTransaction)
        m_connection->database().commit();
    m_inTransaction = false;
    m_connection.reset();
}

void EngineDatabase::setConnected(bool connected)
{
    if (connected)
        open();
    else
        close();
}

bool EngineDatabase::isConnected() const
{
    return m_connection != nullptr;
}

bool EngineDatabase::checkConnection()
{
    if (!m_connection)
        return false;
    if (m_connection->driverType() != EngineDriverType::PostgreSQL)
        return true;
    settleOpenResults();
    QSqlQuery probe(m_connection->database());
    if (probe.exec(QStringLiteral("SELECT 1")))
        return true;
    // A server that answers, if only to refuse (a failed transaction), is still there;
    // libpq's own failures carry no SQLSTATE, those of a shut-down server class 08 or 57P.
    const QString state = probe.lastError().nativeErrorCode();
    if (!state.isEmpty() && !state.startsWith(QLatin1String("08"))
        && !state.startsWith(QLatin1String("57P")))
        return true;
    // Nothing of a lost connection can be committed; its transaction ended with it.
    m_inTransaction = false;
    closeConnection();
    return false;
}

void EngineDatabase::requireConnected() const
{
    if (!m_connection)
        raiseEngineError(EngineStatus::NotConnected,
                         QStringLiteral("Database %1 is not connected").arg(m_databaseName));
}

void EngineDatabase::settleOpenResults() const
{
    emit const_cast<EngineDatabase *>(this)->settling();
}

void EngineDatabase::startTransaction()
{
    requireConnected();
    settleOpenResults();
    if (m_inTransaction)
        raiseEngineError(EngineStatus::TransactionActive,
                         engineStatusText(EngineStatus::TransactionActive));
    QSqlDatabase database = m_connection->database();
    if (!database.transaction())
        raiseEngineError(EngineStatus::TransactionFailed,
                         engineErrorText(database.lastError(),
                                         engineStatusText(EngineStatus::TransactionFailed)));
    m_inTransaction = true;
}

void EngineDatabase::commit()
{
    requireConnected();
    settleOpenResults();
    if (!m_inTransaction)
        raiseEngineError(EngineStatus::NoTransaction,
                         engineStatusText(EngineStatus::NoTransaction));
    QSqlDatabase database = m_connection->database();
    const bool committed = database.commit();
    m_inTransaction = false;
    if (committed || endedAlready(database))
        return;
    const QString error
        = engineErrorText(database.lastError(), engineStatusText(EngineStatus::TransactionFailed));
    // PostgreSQL has rolled the transaction back already; SQLite keeps it open after a commit
    // it refused (a busy file, a deferred constraint), holding its locks. A failed commit
    // ends the transaction here on both, so the flag tells the truth.
    database.rollback();
    raiseEngineError(EngineStatus::TransactionFailed, error);
}

void EngineDatabase::rollback()
{
    requireConnected();
    settleOpenResults();
    if (!m_inTransaction)
        raiseEngineError(EngineStatus::NoTransaction,
                         engineStatusText(EngineStatus::NoTransaction));
    QSqlDatabase database = m_connection->database();
    const bool rolledBack = database.rollback();
    m_inTransaction = false;
    if (!rolledBack && !endedAlready(database))
        raiseEngineError(EngineStatus::TransactionFailed,
                         engineErrorText(database.lastError(),
                                         engineStatusText(EngineStatus::TransactionFailed)));
}

void EngineDatabase::setProgressHandler(std::function<void()> handler)
{
    requireConnected();
    m_connection->setProgressHandler(std::move(handler));
}

EngineDriverType EngineDatabase::driverType() const
{
    requireConnected();
    return m_connection->driverType();
}

QString EngineDatabase::driverTypeName() const
{
    requireConnected();
    return m_connection->alias().typeName;
}

QSqlDatabase EngineDatabase::connection() const
{
    requireConnected();
    settleOpenResults();
    return m_connection->database();
}

QStringList EngineDatabase::tableNames(const QString &pattern, bool systemTables) const
{
    requireConnected();
    settleOpenResults();
    QStringList names;
    for (const EngineTableInfo &table : EngineCatalog::tables(*m_connection, systemTables)) {
        if (EngineCatalog::matchesPattern(table.name, pattern))
            names.append(table.name);
    }
    return names;
}

// Spaces around either name are ignored. When two components in a session have the same name, the
// one constructed first is found.
EngineDatabase *EngineDatabase::find(const QString &sessionName, const QString &databaseName)
{
    const QString session = sessionKey(sessionName);
    for (EngineDatabase *database : registry()) {
        if (SameTextIgnoringCase(sessionKey(database->m_sessionName), session)
            && SameTextIgnoringCase(database->m_databaseName.trimmed(), databaseName.trimmed()))
            return database;
    }
    return nullptr;
}

// Lists the components in order of construction, connected or not; the caller does not own them.
QList<EngineDatabase *> EngineDatabase::inSession(const QString &sessionName)
{
    const QString session = sessionKey(sessionName);
    QList<EngineDatabase *> databases;
    for (EngineDatabase *database : registry()) {
        if (SameTextIgnoringCase(sessionKey(database->m_sessionName), session))
            databases.append(database);
    }
    return databases;
}
