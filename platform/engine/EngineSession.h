#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class EngineDatabase;

// The session component: a named group of database connections. Databases and data sets
// name their session; an empty name is the default session. Deactivating a session closes
// its connections.
class EngineSession : public QObject
{
    Q_OBJECT

public:
    explicit EngineSession(QObject *parent = nullptr);
    ~EngineSession() override;

    QString sessionName() const { return m_sessionName; }
    void setSessionName(const QString &name) { m_sessionName = name; }

    bool isActive() const { return m_active; }
    void setActive(bool active);
    void open() { setActive(true); }
    void close() { setActive(false); }

    // The configured aliases, in the alias file's order, STANDARD ones included.
    QStringList aliasNames() const;
    // The driver type of an alias; empty for an alias that is not configured.
    QString aliasDriverType(const QString &alias) const;
    // The database component of this session with that database name, or none.
    EngineDatabase *findDatabase(const QString &databaseName) const;
    // The tables and views of a connected database of this session whose names match the
    // pattern; raises EDBEngineError when there is no such database or it is not connected.
    QStringList tableNames(const QString &databaseName, const QString &pattern,
                           bool systemTables) const;

private:
    QString m_sessionName;
    bool m_active = false;
};
