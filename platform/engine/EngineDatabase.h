#pragma once

#include "EngineAliases.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class EngineConnection;

// The database connection component: opens the database of an alias with the user name
// and password of its parameter list ("USER NAME=...", "PASSWORD=..."), and keeps a
// transaction flag of its own, since the drivers disagree on what a commit or rollback
// without a transaction does. Data sets find it by its database name within a session.
// Closing it closes its data sets first and commits a transaction still open.
class EngineDatabase : public QObject
{
    Q_OBJECT

public:
    explicit EngineDatabase(QObject *parent = nullptr);
    ~EngineDatabase() override;

    // The name data sets use to find this connection; it is not an alias.
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);
    // The session the connection belongs to; empty is the default session.
    QString sessionName() const { return m_sessionName; }
    void setSessionName(const QString &name);
    QString aliasName() const { return m_aliasName; }
    void setAliasName(const QString &alias);

    // "NAME=value" lines; names compare without letter case.
    QStringList params() const { return m_params; }
    void setParams(const QStringList &params) { m_params = params; }
    void clearParams() { m_params.clear(); }
    void addParam(const QString &line) { m_params.append(line); }
    QString paramValue(const QString &name) const;

    // Raises EDBEngineError when the open fails; a refused login has status
    // EngineStatus::LoginFailed. Opening an open connection does nothing.
    void open();
    // Raises EDBEngineError when the commit of a transaction still open fails; the
    // connection is closed all the same.
    void close();
    void setConnected(bool connected);
    bool isConnected() const;
    // After a failure on a PostgreSQL connection: asks the server whether the connection
    // still stands, and closes it when it does not, so that it no longer reads as
    // connected. False when it was lost.
    bool checkConnection();

    void startTransaction();
    // Raises EDBEngineError when the commit fails; the transaction has ended then, rolled
    // back.
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Of the open connection: its driver type and the connection itself.
    EngineDriverType driverType() const;
    QString driverTypeName() const;
    QSqlDatabase connection() const;
    const EngineConnection *engineConnection() const { return m_connection.get(); }
    // Called now and then while a long statement runs on the open connection, so that a
    // window can repaint (SQLite only); it lasts as long as the connection. None to stop.
    void setProgressHandler(std::function<void()> handler);

    // The tables and views of the open database whose names match the pattern
    // (EngineCatalog::matchesPattern).
    QStringList tableNames(const QString &pattern, bool systemTables) const;

    // The database component of that name in that session (names compared without letter
    // case, an empty session name being the default session), or none.
    static EngineDatabase *find(const QString &sessionName, const QString &databaseName);
    static QList<EngineDatabase *> inSession(const QString &sessionName);

    // Ends the reading of results still streaming from the connection before something
    // else runs on it: a driver loses the rest of a streamed result, and SQLite keeps
    // the tables it reads locked meanwhile. Every statement runner calls it.
    void settleOpenResults() const;

signals:
    // Emitted before the connection goes, so that data sets on it close first.
    void closing();
    // Emitted by settleOpenResults.
    void settling();

private:
    void requireConnected() const;
    void closeConnection();

    QString m_databaseName;
    QString m_sessionName;
    QString m_aliasName;
    QStringList m_params;
    std::unique_ptr<EngineConnection> m_connection;
    bool m_inTransaction = false;
};
