#include "EngineConnection.h"

#include "EngineStatus.h"
#include "Exception.h"
#include "TextCompare.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace {

// About a tenth of a millisecond of SQLite's work between two calls of a progress handler.
constexpr int ProgressInstructions = 10000;

// SQLite waits this long for a lock another connection holds before it gives up.
constexpr int SqliteBusyTimeoutMs = 5000;
// A server that does not answer ends the attempt after this many seconds.
constexpr int PostgresConnectTimeoutSeconds = 15;

QString nextConnectionName()
{
    static quint64 counter = 0;
    return QStringLiteral("qbk-engine-%1").arg(++counter);
}

QString aliasText(const EngineAlias &alias)
{
    return QStringLiteral("\"%1\"").arg(alias.name);
}

QString sqlitePath(const EngineAlias &alias)
{
    const QString path = alias.parameter(QStringLiteral("PATH"));
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    // A relative path belongs to the alias file, not to whatever folder the program runs in.
    return QFileInfo(alias.fileName).absoluteDir().absoluteFilePath(path);
}

// SQLite counts every allocation under one process-wide lock, for statistics of its memory
// use that nothing here reads; a statement spends a quarter of its time on it. The count can
// only be turned off before SQLite's first use, which is at the first connection as a rule;
// where something used it before, it stays on.
void stopSqliteMemoryStatistics()
{
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(once);
}

void removeConnection(const QString &name)
{
    {
        QSqlDatabase database = QSqlDatabase::database(name, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Opens an SQLite file; false with the driver's message. A file that is not an SQLite
// database opens without complaint, so one read of the schema proves it.
bool openSqliteFile(QSqlDatabase &database, const QString &path, bool readOnly, QString &error)
{
    database.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    database.setConnectOptions(options);
    if (!database.open()) {
        error
            = engineErrorText(database.lastError(), QStringLiteral("unable to open database file"));
        return false;
    }
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        error = engineErrorText(query.lastError(), QStringLiteral("file is not a database"));
        return false;
    }
    if (!readOnly) {
        // Readers never block a writer's commit in WAL mode, so a result set the grid still
        // reads does not make a script's commit on another connection fail. A database that
        // refuses the change (read-only media) still works in its own mode. The change needs
        // the file to itself: while another connection reads it, the file keeps its mode at
        // once rather than after the busy timeout, which the work on it may wait for again.
        query.exec(QStringLiteral("PRAGMA busy_timeout=0"));
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        query.finish();
        query.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(SqliteBusyTimeoutMs));
    }
    return true;
}

void createSqliteFile(const EngineAlias &alias, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        raiseEngineError(
            EngineStatus::DatabaseFileMissing,
            QStringLiteral("Cannot create the folder of database file \"%1\" of alias %2")
                .arg(path, aliasText(alias)));
    const QString name = nextConnectionName();
    QString error;
    bool created = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        created = openSqliteFile(database, path, false, error);
    }
    removeConnection(name);
    if (!created)
        raiseEngineError(EngineStatus::ConnectionFailed, error);
}

void openSqlite(QSqlDatabase &database, const EngineAlias &alias, EngineConnection::Access access)
{
    const QString path = sqlitePath(alias);
    if (path.isEmpty())
        raiseEngineError(
            EngineStatus::InvalidAlias,
            QStringLiteral("Alias %1 names no database file (PATH=)").arg(aliasText(alias)));
    if (!QFileInfo::exists(path)) {
        if (!alias.flag(QStringLiteral("CREATE")))
            raiseEngineError(EngineStatus::DatabaseFileMissing,
                             QStringLiteral("Database file \"%1\" of alias %2 does not exist")
                                 .arg(path, aliasText(alias)));
        createSqliteFile(alias, path);
    }
    QString error;
    if (!openSqliteFile(database, path, access == EngineConnection::Access::ReadOnly, error))
        raiseEngineError(EngineStatus::ConnectionFailed, error);
}

quint16 postgresOpenStatus(const QSqlError &error)
{
    const QString text = error.databaseText();
    const QString state = error.nativeErrorCode();
    // libpq hands no SQLSTATE for a failed connection, so the server's words decide.
    const bool login = state == QLatin1String("28P01") || state == QLatin1String("28000")
        || text.contains(QLatin1String("password authentication failed"))
        || text.contains(QLatin1String("no password supplied"))
        || text.contains(QLatin1String("authentication failed"))
        || text.contains(QLatin1String("pg_hba.conf"))
        || (text.contains(QLatin1String("role \""))
            && text.contains(QLatin1String("does not exist")));
    if (login)
        return EngineStatus::LoginFailed;
    if (state == QLatin1String("3D000")
        || (text.contains(QLatin1String("database \""))
            && text.contains(QLatin1String("does not exist"))))
        return EngineStatus::DatabaseNotFound;
    return EngineStatus::ConnectionFailed;
}

void openPostgres(QSqlDatabase &database, const EngineAlias &alias, const QString &userName,
                  const QString &password)
{
    const QString host = alias.parameter(QStringLiteral("SERVER NAME"));
    const QString portText = alias.parameter(QStringLiteral("PORT"));
    if (!portText.isEmpty()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            raiseEngineError(
                EngineStatus::InvalidAlias,
                QStringLiteral("Alias %1 has an invalid PORT: %2").arg(aliasText(alias), portText));
        database.setPort(port);
    }
    QString options;
    QString optionsError;
    if (!postgresConnectOptions(alias.parameter(QStringLiteral("OPTIONS")), options, optionsError))
        raiseEngineError(
            EngineStatus::InvalidAlias,
            QStringLiteral("Alias %1 has invalid OPTIONS: %2").arg(aliasText(alias), optionsError));
    if (!options.contains(QLatin1String("connect_timeout=")))
        options += QStringLiteral(";connect_timeout=%1").arg(PostgresConnectTimeoutSeconds);
    database.setHostName(host);
    database.setDatabaseName(alias.parameter(QStringLiteral("DATABASE NAME")));
    database.setUserName(userName);
    database.setPassword(password);
    database.setConnectOptions(options);
    if (!database.open()) {
        const QSqlError error = database.lastError();
        raiseEngineError(postgresOpenStatus(error),
                         engineErrorText(error, engineStatusText(EngineStatus::ConnectionFailed)));
    }
}

const QString &qtDriverName(EngineDriverType driver)
{
    static const QString sqlite = QStringLiteral("QSQLITE");
    static const QString postgres = QStringLiteral("QPSQL");
    return driver == EngineDriverType::SQLite ? sqlite : postgres;
}

void checkOpenable(const EngineAlias &alias, const QString &driverType)
{
    if (!driverType.trimmed().isEmpty()
        && !SameTextIgnoringCase(driverType.trimmed(), alias.typeName))
        raiseEngineError(EngineStatus::DriverTypeMismatch,
                         QStringLiteral("Alias %1 is of driver type %2, not %3")
                             .arg(aliasText(alias), alias.typeName, driverType.trimmed()));
    switch (alias.driverType()) {
    case EngineDriverType::SQLite:
    case EngineDriverType::PostgreSQL:
        break;
    case EngineDriverType::Standard:
        raiseEngineError(
            EngineStatus::UnknownDriverType,
            QStringLiteral("Alias %1 is of driver type STANDARD, which this engine cannot open")
                .arg(aliasText(alias)));
    case EngineDriverType::Unknown:
        raiseEngineError(
            EngineStatus::UnknownDriverType,
            alias.typeName.isEmpty()
                ? QStringLiteral("Alias %1 names no driver type (TYPE=)").arg(aliasText(alias))
                : QStringLiteral("Alias %1 has the unknown driver type %2")
                      .arg(aliasText(alias), alias.typeName));
    }
    if (!QSqlDatabase::isDriverAvailable(qtDriverName(alias.driverType())))
        raiseEngineError(EngineStatus::DriverNotAvailable,
                         QStringLiteral("The Qt SQL driver %1 for alias %2 is not installed")
                             .arg(qtDriverName(alias.driverType()), aliasText(alias)));
}

// One value of a libpq option list: quoted, with backslash escapes, or a plain run.
bool readOptionValue(const QString &text, qsizetype &pos, QString &value)
{
    value.clear();
    if (pos < text.size() && text.at(pos) == u'\'') {
        for (++pos; pos < text.size(); ++pos) {
            QChar c = text.at(pos);
            if (c == u'\'') {
                ++pos;
                return true;
            }
            if (c == u'\\' && pos + 1 < text.size())
                c = text.at(++pos);
            value += c;
        }
        return false;
    }
    while (pos < text.size() && !text.at(pos).isSpace() && text.at(pos) != u';'
           && text.at(pos) != u'\'')
        value += text.at(pos++);
    return true;
}

bool isOptionSeparator(QChar c)
{
    return c.isSpace() || c == u';';
}

QString quotedOptionValue(const QString &value)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.:/+-]+$"));
    if (plain.match(value).hasMatch())
        return value;
    QString quoted = value;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + quoted + u'\'';
}

} // namespace

std::unique_ptr<EngineConnection> EngineConnection::open(const QString &aliasName,
                                                         const QString &driverType,
                                                         const QString &userName,
                                                         const QString &password, Access access)
{
    if (aliasName.trimmed().isEmpty())
        raiseEngineError(EngineStatus::UnknownAlias, QStringLiteral("No database alias was given"));
    const std::optional<EngineAlias> alias = EngineAliases::find(aliasName);
    if (!alias)
        raiseEngineError(EngineStatus::UnknownAlias,
                         QStringLiteral("Unknown alias: %1").arg(aliasName.trimmed()));
    checkOpenable(*alias, driverType);
    if (alias->driverType() == EngineDriverType::SQLite)
        stopSqliteMemoryStatistics();

    std::unique_ptr<EngineConnection> connection(
        new EngineConnection(*alias, nextConnectionName(), access));
    QSqlDatabase database = QSqlDatabase::addDatabase(qtDriverName(alias->driverType()),
                                                      connection->m_connectionName);
    if (alias->driverType() == EngineDriverType::SQLite) {
        openSqlite(database, *alias, access);
        const QVariant handle = database.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            connection->m_sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    } else {
        openPostgres(database, *alias, userName, password);
    }
    return connection;
}

EngineConnection::EngineConnection(EngineAlias alias, QString connectionName, Access access)
    : m_alias(std::move(alias))
    , m_connectionName(std::move(connectionName))
    , m_access(access)
{ }

EngineConnection::~EngineConnection()
{
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, 0, nullptr, nullptr);
    removeConnection(m_connectionName);
}

QSqlDatabase EngineConnection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery EngineConnection::run(const QString &sql, const QVariantList &values,
                                quint16 failureStatus) const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok)
        raiseEngineError(failureStatus,
                         engineErrorText(query.lastError(), engineStatusText(failureStatus)));
    return query;
}

int EngineConnection::executeNative(const QString &sql) const
{
    // The texts of a failure are those Qt's driver would have given, read the same way.
    const auto fail = [this](const QString &driverText) {
        const QSqlError error(driverText, QString::fromUtf8(sqlite3_errmsg(m_sqlite)),
                              QSqlError::StatementError);
        QString message = engineErrorText(error, QString());
        if (message.isEmpty())
            message = QStringLiteral("The SQL statement is empty");
        raiseEngineError(EngineStatus::StatementFailed, message);
    };
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_sqlite, text.constData(), int(text.size()), &statement, &tail)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(QString());
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(statement, sqlite3_finalize);
    const char *end = text.constData() + text.size();
    if (tail && tail < end && !QString::fromUtf8(tail, end - tail).trimmed().isEmpty())
        fail(QStringLiteral("Unable to execute multiple statements at a time"));
    if (!statement)
        raiseEngineError(EngineStatus::StatementFailed,
                         QStringLiteral("The SQL statement is empty"));
    const int stepped = sqlite3_step(statement);
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) {
        sqlite3_reset(statement);
        fail(QString());
    }
    return sqlite3_changes(m_sqlite);
}

void EngineConnection::setProgressHandler(std::function<void()> handler)
{
    if (!m_sqlite)
        return;
    m_progress = std::move(handler);
    if (!m_progress) {
        sqlite3_progress_handler(m_sqlite, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(
        m_sqlite, ProgressInstructions,
        [](void *context) {
            static_cast<const EngineConnection *>(context)->m_progress();
            return 0;
        },
        this);
}

QString engineErrorText(const QSqlError &error, const QString &fallback)
{
    // QPSQL appends the SQLSTATE in parentheses, and empty parentheses when it has none.
    static const QRegularExpression sqlState(QStringLiteral("\\n?\\(([0-9A-Z]{5})?\\)\\s*$"));
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    static const QRegularExpression connectionPrefix(
        QStringLiteral("^(connection to server .*?) failed: (?:(?:ERROR|FATAL|PANIC):\\s+)?"));

    // QSQLITE refuses a text with more than one statement in it before SQLite has failed at
    // all, so SQLite's own message then reads "not an error".
    if (error.driverText().contains(QLatin1String("multiple statements")))
        return multipleStatementsMessage();
    QString text = error.databaseText();
    text.remove(sqlState);
    text = text.trimmed();
    // libpq puts where it tried in front of what the server said; the server's words come
    // first here and the place follows.
    const QRegularExpressionMatch prefix = connectionPrefix.match(text);
    if (prefix.hasMatch()) {
        const QString where = prefix.captured(1);
        text = text.mid(prefix.capturedEnd()).trimmed() + QStringLiteral("\n(") + where + u')';
    } else {
        text.remove(severity);
    }
    return text.isEmpty() ? fallback : text;
}

QString multipleStatementsMessage()
{
    return QStringLiteral(
        "The SQL text holds more than one statement, and SQLite runs only one at a time");
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool postgresConnectOptions(const QString &text, QString &options, QString &error)
{
    static const QStringList ownedKeys = {
        QStringLiteral("host"),   QStringLiteral("hostaddr"), QStringLiteral("port"),
        QStringLiteral("dbname"), QStringLiteral("user"),     QStringLiteral("password"),
    };
    QStringList pairs;
    qsizetype pos = 0;
    while (true) {
        while (pos < text.size() && isOptionSeparator(text.at(pos)))
            ++pos;
        if (pos >= text.size())
            break;
        const qsizetype keyStart = pos;
        while (pos < text.size() && (text.at(pos).isLetterOrNumber() || text.at(pos) == u'_'))
            ++pos;
        const QString key = text.mid(keyStart, pos - keyStart).toLower();
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        if (key.isEmpty() || pos >= text.size() || text.at(pos) != u'=') {
            // The text itself stays out of the message: it may hold a secret.
            error = QStringLiteral("expected key=value at position %1").arg(keyStart + 1);
            return false;
        }
        ++pos;
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        QString value;
        if (!readOptionValue(text, pos, value)) {
            error = QStringLiteral("unterminated quoted value of %1").arg(key);
            return false;
        }
        // Qt turns every ";" of the options into a blank before libpq sees them.
        if (value.contains(u';')) {
            error = QStringLiteral("the value of %1 contains \";\"").arg(key);
            return false;
        }
        if (!ownedKeys.contains(key))
            pairs.append(key + u'=' + quotedOptionValue(value));
    }
    options = pairs.join(u';');
    return true;
}
