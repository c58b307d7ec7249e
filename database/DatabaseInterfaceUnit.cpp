#include "DatabaseInterfaceUnit.h"

#include "EngineDatabase.h"
#include "EngineGridModel.h"
#include "EngineQuery.h"
#include "EngineSession.h"
#include "EngineTable.h"
#include "Exception.h"
#include "QBDDMUnit.h"
#include "QzBDEObjectsUnit.h"
#include "QzExceptionUnit.h"
#include "QzSQLQueryUnit.h"
#include "QzTabbedEditUnit.h"
#include "QzUtilsUnit.h"
#include "ScriptRunGuardUnit.h"

#include <utility>

TDatabaseInterface *DatabaseInterface = nullptr;

namespace {

const QString SessionName = QStringLiteral("ACTIVESESSION");
// ListDatabases leaves out the entry with this name, since it is the module's own connection and
// not a database to pick.
const QString DatabaseName = QStringLiteral("ACTIVEDATABASE");

// Hands a list back to the interface that made it, however its reading ends.
class ReleaseOnExit
{
public:
    ReleaseOnExit(QzBDEInterface &bde, QzBDEObjectlist *list)
        : m_bde(bde)
        , m_list(list)
    { }
    ~ReleaseOnExit() { m_bde.ReleaseList(m_list); }

    // A copy would hand the same list back a second time, so copying is ruled out.
    ReleaseOnExit(const ReleaseOnExit &) = delete;
    ReleaseOnExit &operator=(const ReleaseOnExit &) = delete;

private:
    QzBDEInterface &m_bde;
    QzBDEObjectlist *m_list;
};

} // namespace

TDatabaseInterface::TDatabaseInterface(QObject *parent)
    : QObject(parent)
    , TheSession(new EngineSession(this))
    , Thedatabase(new EngineDatabase(this))
    , TheTable(new EngineTable(this))
    , TheQuery(new EngineQuery(this))
    , AddOnQuery(new QzSQLQuery(this))
{
    setObjectName(QStringLiteral("DatabaseInterface"));
    TheSession->setObjectName(QStringLiteral("TheSession"));
    TheSession->setSessionName(SessionName);
    TheSession->setActive(true);

    Thedatabase->setObjectName(QStringLiteral("Thedatabase"));
    Thedatabase->setDatabaseName(DatabaseName);
    Thedatabase->setSessionName(SessionName);

    // The data sets are bound to this module's own connection as well as named after it:
    // a second module (a test's) has the same names.
    TheTable->setObjectName(QStringLiteral("TheTable"));
    TheQuery->setObjectName(QStringLiteral("TheQuery"));
    // The data view shows a selection of any size at once, from one execution.
    TheQuery->setReadsByPages(true);
    AddOnQuery->setObjectName(QStringLiteral("AddOnQuery"));
    for (EngineDataSet *dataSet :
         {static_cast<EngineDataSet *>(TheTable), static_cast<EngineDataSet *>(TheQuery),
          static_cast<EngineDataSet *>(AddOnQuery)}) {
        dataSet->setDatabaseName(DatabaseName);
        dataSet->setSessionName(SessionName);
        dataSet->setDatabase(Thedatabase);
    }

    DatabaseInterfaceCreate(this);
}

// FBDE goes first, while the session, database and data sets still exist; those are children and
// are deleted later by the QObject base. The global is cleared only when it points here, so
// destroying a second module leaves the main one reachable.
TDatabaseInterface::~TDatabaseInterface()
{
    DatabaseInterfaceDestroy(this);
    if (DatabaseInterface == this)
        DatabaseInterface = nullptr;
}

void TDatabaseInterface::DatabaseInterfaceCreate(QObject *)
{
    FBDE = std::make_unique<QzBDEInterface>();
    // The login procedure is a plain function with no object attached, which is why it has to find
    // its module through the global.
    FBDE->SetLoginProc(SupplyLogin);
}

void TDatabaseInterface::DatabaseInterfaceDestroy(QObject *)
{
    FBDE.reset();
}

template<class Work>
auto TDatabaseInterface::OpeningHandleOn(const QString &Alias, Work work)
{
    // Restored on the way out, so a failed open leaves no alias behind for a later login.
    struct Restore
    {
        QString &field;
        QString saved;
        ~Restore() { field = std::move(saved); }
    } restore {m_openingAlias, std::exchange(m_openingAlias, Alias)};
    return work();
}

void TDatabaseInterface::LoginFor(const QString &Alias, QString &User, QString &Password) const
{
    // After a connection to SALES, the alias "sales " still gets the stored login, while ORDERS
    // gets two empty strings. Before the first successful connection FAlias is blank and nothing
    // matches.
    const bool sameDatabase = !IsBlank(FAlias) && SameTrimmedText(Alias, FAlias);
    User = sameDatabase ? FUser : QString();
    Password = sameDatabase ? FPassword : QString();
}

bool TDatabaseInterface::Connect(const QString &Alias, const QString &Driver, const QString &User,
                                 const QString &Password)
{
    Thedatabase->close();
    Thedatabase->clearParams();
    Thedatabase->addParam(QStringLiteral("USER NAME=") + User);
    Thedatabase->addParam(QStringLiteral("PASSWORD=") + Password);
    Thedatabase->setAliasName(Alias);
    try {
        Thedatabase->open();
    } catch (const Exception &error) {
        // The engine's reason follows on a line of its own: a server that is down or a host
        // that is not there is no wrong password, whatever the first line supposes.
        const QString reason = ConnectFailureReason(error.Message);
        ReportError(reason.isEmpty()
                        ? QStringLiteral("Could not connect to %s. User name or password may be "
                                         "incorrect")
                        : QStringLiteral("Could not connect to %s. User name or password may be "
                                         "incorrect\n%s"),
                    {Alias, reason});
    }
    FUser = User;
    FPassword = Password;
    FAlias = Alias;
    FDriver = Driver;
    ReportInfo(QStringLiteral("Connected to database %s via %s driver as user %s"),
               {Alias, Driver, User});
    return true;
}

void TDatabaseInterface::Disconnect()
{
    Thedatabase->close();
}

bool TDatabaseInterface::IsConnected() const
{
    return Thedatabase->isConnected();
}

QString TDatabaseInterface::GetAlias() const
{
    return Thedatabase->aliasName();
}

bool TDatabaseInterface::TableExists(const QString &Name) const
{
    if (!IsConnected())
        return false;
    return !Thedatabase->tableNames(Name, true).isEmpty();
}

void TDatabaseInterface::ShowTable(const QString &TableName, EngineGridModel *DataSource)
{
    // The data view shows one result at a time: a selection shown before ends here.
    TheQuery->close();
    TheTable->close();
    if (IsBlank(TableName))
        return;
    TheTable->setTableName(TableName);
    if (DataSource)
        DataSource->setDataSet(TheTable);
    TheTable->open();
}

void TDatabaseInterface::ListDatabases(QStringList &Strings)
{
    QzBDEObjectlist *list = FBDE->GetDatabaseList();
    const ReleaseOnExit release(*FBDE, list);
    Strings.clear();
    for (int i = 0; i < list->Count(); ++i) {
        const auto *database = static_cast<const QzBDEDatabaseDesc *>(list->Items(i));
        // An alias SALES of type ORACLE becomes "SALES: ORACLE". ConnectToDatabase takes such a
        // line apart again at the colon and by its second word, so the format must stay in step
        // with it.
        if (database->GetName() != Thedatabase->databaseName())
            Strings.append(database->GetName() + QStringLiteral(": ") + database->GetDbType());
    }
}

void TDatabaseInterface::GetTables(QStringList &Strings, bool SystemTables)
{
    GetObjectList(Strings, 0, SystemTables);
}

void TDatabaseInterface::GetViews(QStringList &Strings, bool SystemTables)
{
    GetObjectList(Strings, 1, SystemTables);
}

void TDatabaseInterface::GetObjectList(QStringList &Strings, int Kind, bool SystemTables)
{
    // FAlias is used here and not GetAlias, so after a failed connect the list still comes from
    // the database that the stored driver and login belong to.
    QzBDEObjectlist *list = OpeningHandleOn(
        FAlias, [&] { return FBDE->GetTableList(FAlias, FDriver, Kind, SystemTables); });
    const ReleaseOnExit release(*FBDE, list);
    list->FillStrings(Strings);
}

void TDatabaseInterface::GetOtherObjects() { }

void TDatabaseInterface::GetFields(const QString &ObjectText, QStringList &Strings, bool WithTypes)
{
    // Only the first word counts, so a list row with more text after the object's name can be
    // passed as it is.
    const QString name = GetWord(ObjectText, 0);
    QzBDEObjectlist *list
        = OpeningHandleOn(FAlias, [&] { return FBDE->GetFieldList(FAlias, FDriver, name); });
    const ReleaseOnExit release(*FBDE, list);
    Strings.clear();
    for (int i = 0; i < list->Count(); ++i) {
        const auto *field = static_cast<const QzBDEFieldDesc *>(list->Items(i));
        Strings.append(WithTypes ? field->GetName() + u' ' + field->GetTypeText()
                                 : field->GetName());
    }
}

bool TDatabaseInterface::ExecuteStatement(const QString &Text)
{
    const QStringList lines = SqlTextLines(Text);
    TheQuery->close();
    TheQuery->setSql(lines);
    if (!IsConnected()) {
        FLastError = QStringLiteral("Not connected to a database");
        return false;
    }
    try {
        if (IsSelectStatement(lines)) {
            TheQuery->open();
        } else {
            Thedatabase->startTransaction();
            TheQuery->execSQL();
            Thedatabase->commit();
        }
    } catch (const EDBEngineError &error) {
        FLastError = error.Message;
        if (Thedatabase->isConnected() && Thedatabase->inTransaction()) {
            try {
                Thedatabase->rollback();
            } catch (const EDBEngineError &rollbackError) {
                // The statement's failure comes first; the transaction has ended either way.
                FLastError += QStringLiteral("\r\n") + rollbackError.Message;
            }
        }
        // A server that went away leaves the connection closed, so that it no longer reads
        // as connected.
        Thedatabase->checkConnection();
        return false;
    }
    return true;
}

void TDatabaseInterface::Refresh()
{
    const QString alias = GetAlias();
    // If the last connect failed on another alias, GetAlias no longer matches FAlias, and
    // SupplyLogin then answers with an empty user name and password.
    OpeningHandleOn(alias, [&] { return FBDE->OpenDatabase(alias, GetDriver(), true); });
}

bool TDatabaseInterface::ExecuteScript(QzTabbedEditor *Editor, QzScrollingStatusDisplay &Status)
{
    Precondition(Editor != nullptr, QStringLiteral("Nil edit"));
    // Before the save: a running script's editor must not be saved under it either.
    CheckNoScriptRunning();
    QzTabbedEditorEdit *edit = Editor->ActiveEdit();
    if (!edit)
        return false;
    if (IsBlank(Editor->ActiveFileName()) || edit->FChanged)
        Editor->Save();
    if (IsBlank(Editor->ActiveFileName()))
        return false;
    Precondition(QBDDM != nullptr, QStringLiteral("No script execution module"));

    QString user;
    QString password;
    LoginFor(GetAlias(), user, password);
    ScriptEditLines lines(edit);
    // The script runs over a connection of its own, on this thread: a statement of it that
    // waited for a table the grid is still reading would wait for ever (PostgreSQL holds
    // the table while it sends the rows), so the grid's rows are read to their end first.
    Thedatabase->settleOpenResults();
    QBDDM->RunScript(lines, GetAlias(), user, password, Status);
    return true;
}

QString TDatabaseInterface::ConnectionValue(const QString &Name) const
{
    if (SameTrimmedText(Name, QStringLiteral("database")))
        return GetAlias();
    if (SameTrimmedText(Name, QStringLiteral("dbtype")))
        return GetDriver();
    if (SameTrimmedText(Name, QStringLiteral("user")))
        return GetUser();
    if (SameTrimmedText(Name, QStringLiteral("password")))
        return GetPassword();
    return QString();
}

QString ConnectFailureReason(const QString &EngineMessage)
{
    for (const QString &line : EngineMessage.split(u'\n')) {
        if (!IsBlank(line))
            return line.trimmed();
    }
    return QString();
}

bool IsSelectStatement(const QStringList &Lines)
{
    // All lines are searched, not just the first, so a leading comment or blank line does not hide
    // the SELECT. The lines "WITH t AS (" and "SELECT 1)" count as a select because of the second
    // one.
    for (const QString &line : Lines) {
        if (SameTrimmedText(GetWord(line, 0), QStringLiteral("SELECT")))
            return true;
    }
    return false;
}

bool SupplyLogin(QString &User, QString &Password)
{
    User.clear();
    Password.clear();
    if (DatabaseInterface)
        DatabaseInterface->LoginFor(DatabaseInterface->m_openingAlias, User, Password);
    return true;
}
