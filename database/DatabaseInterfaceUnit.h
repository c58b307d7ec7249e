#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class EngineDatabase;
class EngineGridModel;
class EngineQuery;
class EngineSession;
class EngineTable;
class QzBDEInterface;
class QzSQLQuery;
class QzScrollingStatusDisplay;
class QzTabbedEditor;

// The data module of the interactive connection: the database the user picked. It
// connects and disconnects, lists the engine's databases and the connection's tables,
// views and fields, opens a table for the data view, runs single statements, hands the
// active script to the execution module and answers the connection's macro symbols.
//
// Two aliases are held apart: GetAlias is the alias last given to Connect, whether that
// connect succeeded or not; the user name and password are those of the last successful
// connection, and go only to that connection's alias.
class TDatabaseInterface : public QObject
{
    Q_OBJECT

public:
    explicit TDatabaseInterface(QObject *parent = nullptr);
    ~TDatabaseInterface() override;

    // Reports "Connected to database <alias> via <driver> driver as user <user>" and gives
    // True; a failure is reported as "Could not connect to <alias>. User name or password
    // may be incorrect" with the engine's reason on the next line (ConnectFailureReason),
    // and ends the command with the silent abort.
    bool Connect(const QString &Alias, const QString &Driver, const QString &User,
                 const QString &Password);
    void Disconnect();
    bool IsConnected() const;
    QString GetAlias() const;
    QString GetDriver() const { return FDriver; }
    QString GetUser() const { return FUser; }
    QString GetPassword() const { return FPassword; }
    QString GetLastError() const { return FLastError; }
    QzSQLQuery *GetAddOnQuery() const { return AddOnQuery; }

    // False while not connected.
    bool TableExists(const QString &Name) const;
    // Closes the shown table, then, for a name that is not blank, shows that table in
    // DataSource.
    void ShowTable(const QString &TableName, EngineGridModel *DataSource);
    // "<alias>: <driver type>" for each configured database but STANDARD ones.
    void ListDatabases(QStringList &Strings);
    void GetTables(QStringList &Strings, bool SystemTables);
    void GetViews(QStringList &Strings, bool SystemTables);
    // Kind 0: tables, 1: views.
    void GetObjectList(QStringList &Strings, int Kind, bool SystemTables);
    // The object kinds other than tables and views have no list.
    void GetOtherObjects();
    // The fields of the object named by word 0 of ObjectText; with WithTypes each as its
    // name, a blank and its type.
    void GetFields(const QString &ObjectText, QStringList &Strings, bool WithTypes);
    // A statement in which the first word of any line is SELECT is opened for the data view;
    // any other runs in a transaction of its own. False on failure, with the message in
    // GetLastError ("Not connected to a database" while not connected).
    bool ExecuteStatement(const QString &Text);
    // Reopens the engine metadata handle on GetAlias, so the next lists are read afresh.
    void Refresh();
    // Saves the active script when it is untitled or changed, then runs it through the
    // execution module. False when it still has no file name; a failed run ends the
    // command. While a script runs, "A script is already running" and the silent abort.
    bool ExecuteScript(QzTabbedEditor *Editor, QzScrollingStatusDisplay &Status);
    // "database", "dbtype", "user", "password" (trimmed, any letter case); else empty.
    QString ConnectionValue(const QString &Name) const;

    EngineSession *TheSession;
    EngineDatabase *Thedatabase;
    EngineTable *TheTable;
    EngineQuery *TheQuery;
    QzSQLQuery *AddOnQuery;

    void DatabaseInterfaceCreate(QObject *Sender);
    void DatabaseInterfaceDestroy(QObject *Sender);

private:
    friend bool SupplyLogin(QString &User, QString &Password);

    // The user name and password for Alias: those of the last successful connection when
    // it was to Alias, else empty, so that a login is never handed to another database.
    void LoginFor(const QString &Alias, QString &User, QString &Password) const;
    // Runs an engine metadata call that may open a database handle on Alias.
    template<class Work>
    auto OpeningHandleOn(const QString &Alias, Work work);

    std::unique_ptr<QzBDEInterface> FBDE;
    QString FAlias;
    QString FDriver;
    QString FUser;
    QString FPassword;
    QString FLastError;
    // The alias a metadata handle is being opened on, for SupplyLogin.
    QString m_openingAlias;
};

// What an engine's message of a failed connect gives as its reason: its first line that is
// not blank ("Connection refused", "password authentication failed for user ..."), trimmed.
QString ConnectFailureReason(const QString &EngineMessage);
// True when the first word of some line is SELECT in any letter case.
bool IsSelectStatement(const QStringList &Lines);
// The login procedure of the engine metadata interface: the user name and password of the
// global DatabaseInterface for the database it is opening (none for a database other than
// that of its last successful connection); always True.
bool SupplyLogin(QString &User, QString &Password);

// The one interactive connection module of the program; the program entry creates it.
extern TDatabaseInterface *DatabaseInterface;
