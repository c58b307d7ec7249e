/*
 * Groups connections by name alone: the session keeps no list of its databases but asks
 * EngineDatabase for those carrying its session name whenever it needs them. Alias questions go to
 * EngineAliases in the same way, on each call.
 */
#include "EngineSession.h"

#include "EngineAliases.h"
#include "EngineDatabase.h"
#include "EngineStatus.h"
#include "Exception.h"

EngineSession::EngineSession(QObject *parent)
    : QObject(parent)
{ }

EngineSession::~EngineSession() = default;

// Activating only sets the flag and opens no connection; deactivating an inactive session closes
// nothing.
void EngineSession::setActive(bool active)
{
    if (!active && m_active) {
        // A connection that fails to commit on the way out still closes; the first such
        // failure is reported once every connection is closed.
        QString failure;
        quint16 status = EngineStatus::Ok;
        for (EngineDatabase *database : EngineDatabase::inSession(m_sessionName)) {
            try {
                database->close();
            } catch (const EDBEngineError &error) {
                // Later failures are dropped, so the code and the message reported belong to the
                // same error.
                if (status == EngineStatus::Ok) {
                    status = error.errorCode();
                    failure = error.message();
                }
            }
        }
        // Cleared before the raise, which throws and so skips the assignment at the end; otherwise
        // the session would still count as active after its connections were closed.
        m_active = false;
        if (status != EngineStatus::Ok)
            raiseEngineError(status, failure);
    }
    m_active = active;
}

QStringList EngineSession::aliasNames() const
{
    QStringList names;
    for (const EngineAlias &alias : EngineAliases::load())
        names.append(alias.name);
    return names;
}

QString EngineSession::aliasDriverType(const QString &alias) const
{
    const std::optional<EngineAlias> found = EngineAliases::find(alias);
    return found ? found->typeName : QString();
}

EngineDatabase *EngineSession::findDatabase(const QString &databaseName) const
{
    return EngineDatabase::find(m_sessionName, databaseName);
}

QStringList EngineSession::tableNames(const QString &databaseName, const QString &pattern,
                                      bool systemTables) const
{
    const EngineDatabase *database = findDatabase(databaseName);
    // raiseEngineError throws, so the pointer is not null below.
    if (!database)
        raiseEngineError(
            EngineStatus::UnknownAlias,
            QStringLiteral("No database named %1 in session %2").arg(databaseName, m_sessionName));
    return database->tableNames(pattern, systemTables);
}
