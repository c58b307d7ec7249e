#include "QBDDMUnit.h"

#include "Application.h"
#include "EditControl.h"
#include "EngineAliases.h"
#include "EngineDatabase.h"
#include "EngineQuery.h"
#include "EngineSession.h"
#include "Exception.h"
#include "QzExceptionUnit.h"
#include "QzSQLQueryUnit.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzUtilsUnit.h"
#include "ScriptRunGuardUnit.h"
#include "ScriptScanUnit.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <functional>

TQBDDM *QBDDM = nullptr;

namespace {

const QString LineBreak = QStringLiteral("\r\n");

bool IsBlankChar(QChar c)
{
    return c.unicode() <= 32;
}

// The CONNECT statement as the pane shows it. Its password is word 5, but a password
// written with a blank in it goes on into the words after it, so everything from word 5
// to the end becomes eight asterisks, whatever the length; a semicolon that ends the
// statement stays, and so do the blanks around.
QString ConnectEcho(const QString &stmt)
{
    const qsizetype length = stmt.size();
    qsizetype start = 0;
    for (int word = 0;; ++word) {
        while (start < length && IsBlankChar(stmt.at(start)))
            ++start;
        if (start == length)
            return stmt;
        if (word == 5)
            break;
        while (start < length && !IsBlankChar(stmt.at(start)))
            ++start;
    }
    qsizetype end = length;
    while (end > start && IsBlankChar(stmt.at(end - 1)))
        --end;
    const QString kept = stmt.at(end - 1) == u';' ? QStringLiteral(";") : QString();
    return stmt.left(start) + QStringLiteral("********") + kept + stmt.mid(end);
}

// The script's text for the statement about to be cut: read again only when the lines
// changed since the last read, so a script that nobody edits is copied once per run.
class ScriptReader
{
public:
    explicit ScriptReader(const ScriptLines &lines)
        : m_lines(lines)
    { }

    const QString &Text()
    {
        const quint64 revision = m_lines.Revision();
        if (!m_read || revision != m_revision) {
            m_text = m_lines.Text();
            m_revision = revision;
            m_read = true;
        }
        return m_text;
    }

private:
    const ScriptLines &m_lines;
    QString m_text;
    quint64 m_revision = 0;
    bool m_read = false;
};

// A statement that both engines' shells pass over: nothing but blanks and its semicolon
// once its comments are gone. The engines themselves refuse it as an empty statement.
bool IsEmptyStatement(const QString &cleaned)
{
    qsizetype end = cleaned.size();
    while (end > 0 && IsBlankChar(cleaned.at(end - 1)))
        --end;
    if (end > 0 && cleaned.at(end - 1) == u';')
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        if (!IsBlankChar(cleaned.at(i)))
            return false;
    }
    return true;
}

// A failure to roll back or close must not hide the failure that asked for it (a server
// that has gone fails both), and the transaction and connection end all the same; so it goes
// into the pane, and the run goes on out with the first failure.
void EndShowingFailure(const std::function<void()> &end, QzScrollingStatusDisplay &status)
{
    try {
        end();
    } catch (const EDBEngineError &error) {
        status.ShowError(QStringLiteral("%s%s"), {LineBreak, error.Message});
    }
}

} // namespace

// ---- ScriptLines ------------------------------------------------------------------------

ScriptLines::~ScriptLines() = default;

ScriptEditLines::ScriptEditLines(QPlainTextEdit *Edit)
    : m_edit(Edit)
{ }

const QTextDocument *ScriptEditLines::Document() const
{
    if (!m_edit)
        return nullptr;
    const QTextDocument *document = m_edit->document();
    if (document != m_document) {
        m_document = document;
        ++m_documentsSeen;
    }
    return document;
}

QString ScriptEditLines::Text() const
{
    if (!m_edit)
        throw QzException(QStringLiteral("Script editor closed while its script was running"));
    return PlainTextEditAdapter(m_edit.data()).text();
}

quint64 ScriptEditLines::Revision() const
{
    const QTextDocument *document = Document();
    if (!document)
        return ~quint64(0);
    return (m_documentsSeen << 32) | quint32(document->revision());
}

const QObject *ScriptEditLines::Owner() const
{
    return m_edit.data();
}

ScriptTextLines::ScriptTextLines(const QString &Text)
    : m_text(Text)
{ }

void ScriptTextLines::SetText(const QString &Text)
{
    m_text = Text;
    ++m_revision;
}

// ---- TQBDDM -----------------------------------------------------------------------------

TQBDDM::TQBDDM(QObject *parent)
    : QObject(parent)
    , QBDSession(new EngineSession(this))
    , QBDDB(new EngineDatabase(this))
    , QBDQUERY(new EngineQuery(this))
{
    setObjectName(QStringLiteral("QBDDM"));
    QBDSession->setObjectName(QStringLiteral("QBDSession"));
    QBDSession->setSessionName(QStringLiteral("QBDSESSION"));
    QBDSession->setActive(true);

    QBDDB->setObjectName(QStringLiteral("QBDDB"));
    QBDDB->setDatabaseName(QStringLiteral("MYDB"));
    QBDDB->setSessionName(QStringLiteral("QBDSESSION"));

    QBDQUERY->setObjectName(QStringLiteral("QBDQUERY"));
    QBDQUERY->setDatabaseName(QStringLiteral("MYDB"));
    QBDQUERY->setSessionName(QStringLiteral("QBDSESSION"));
    // Bound to this module's own connection: a second module (a test's) has the same names.
    QBDQUERY->setDatabase(QBDDB);

    QBDDMCreate(this);
}

TQBDDM::~TQBDDM()
{
    if (QBDDM == this)
        QBDDM = nullptr;
    // The connection outlives this object's members; its hook must not reach them.
    m_runningStatus = nullptr;
    if (QBDDB->isConnected())
        QBDDB->setProgressHandler({});
}

void TQBDDM::QBDDMCreate(QObject *)
{
    QBDSession->setActive(true);
}

void TQBDDM::RunScript(ScriptLines &Lines, const QString &Alias, const QString &User,
                       const QString &Password, QzScrollingStatusDisplay &Status)
{
    const ScriptRunGuard running(Lines.Owner());
    FAlias = Alias;
    FUser = User;
    FPassword = Password;
    QBDDB->close();
    m_runningStatus = &Status;
    m_sinceFullPass.invalidate();

    ScriptReader script(Lines);
    int position = 1;
    try {
        for (;;) {
            QString stmt;
            int endPos = 0;
            if (!NextStatement(script.Text(), position, stmt, endPos))
                break;
            const QString cleaned = StripComments(stmt);
            position = endPos + 1;
            if (IsEmptyStatement(cleaned))
                continue;
            const bool isConnect = IsConnectStatement(cleaned);
            Status.ShowInfo(QStringLiteral("%s"), {isConnect ? ConnectEcho(cleaned) : cleaned});
            bool ran = false;
            bool failedToConnect = false;
            try {
                ran = isConnect ? ExecuteConnect(cleaned, Status) : RunStatement(cleaned, Status);
                failedToConnect = !ran && isConnect;
            } catch (const EDBEngineError &error) {
                // The work of the connection a CONNECT leaves failed to commit, or the
                // connection could not start its transaction (a server gone away): this
                // statement's failure, shown as a failed statement's is.
                Status.ShowError(QStringLiteral("%s%s"), {LineBreak, error.Message});
            }
            if (!ran) {
                EndShowingFailure([this] { RollbackPending(); }, Status);
                ReportError(failedToConnect ? QStringLiteral("Connection failed")
                                            : QStringLiteral("Script failed"));
            }
        }
        // A commit that fails has kept nothing (the engine rolls it back), so it is a failed
        // run like any other.
        try {
            CommitPending();
        } catch (const EDBEngineError &error) {
            Status.ShowError(QStringLiteral("%s%s"), {LineBreak, error.Message});
            ReportError(QStringLiteral("Script failed"));
        }
    } catch (...) {
        m_runningStatus = nullptr;
        if (QBDDB->isConnected())
            EndShowingFailure([this] { RollbackPending(); }, Status);
        // Without a transaction flag left, closing commits nothing.
        EndShowingFailure([this] { QBDDB->close(); }, Status);
        Status.Flush();
        throw;
    }
    m_runningStatus = nullptr;
    Status.Flush();
    ReportInfo(QStringLiteral("Script completed successfully"));
}

bool TQBDDM::Connect(const QString &Alias, const QString &User, const QString &Password,
                     QzScrollingStatusDisplay &Status)
{
    // Outside the connect's own failure: a commit of the connection being left that fails
    // is lost work, not a database that cannot be reached.
    QBDDB->close();
    try {
        QBDDB->clearParams();
        QBDDB->addParam(QStringLiteral("USER NAME=") + User);
        QBDDB->addParam(QStringLiteral("PASSWORD=") + Password);
        QBDDB->setAliasName(Alias);
        QBDDB->open();
    } catch (const Exception &) {
        // The engine's message may carry what the user typed; the alias says enough.
        Status.ShowError(QStringLiteral("%sCould not connect to %s"), {LineBreak, Alias});
        Status.Flush();
        return false;
    }
    InstallProgressHandler();
    return true;
}

bool TQBDDM::ExecuteConnect(const QString &Stmt, QzScrollingStatusDisplay &Status)
{
    QString database;
    QString user;
    QString password;
    ParseConnectStatement(Stmt, database, user, password);
    const bool connected = Connect(database, user, password, Status);
    if (connected)
        BeginTransaction();
    return connected;
}

bool TQBDDM::RunStatement(const QString &Stmt, QzScrollingStatusDisplay &Status)
{
    // The pane paints at most once a screen refresh, however many statements pass.
    Status.Repaint();
    PassMessages();
    if (!QBDDB->isConnected() && !Connect(FAlias, FUser, FPassword, Status))
        return false;
    if (!QBDDB->inTransaction())
        BeginTransaction();
    try {
        QBDQUERY->setSql(SqlTextLines(Stmt));
        QBDQUERY->execSQL();
    } catch (const EDBEngineError &error) {
        // A run ends at its first failure, so showing it at once costs nothing.
        Status.ShowError(QStringLiteral("%s%s"), {LineBreak, error.Message});
        Status.Flush();
        return false;
    }
    return true;
}

void TQBDDM::BeginTransaction()
{
    Precondition(QBDDB->isConnected(), QStringLiteral("Database is not connected"));
    if (QBDDB->inTransaction())
        QBDDB->commit();
    QBDDB->startTransaction();
}

void TQBDDM::CommitPending()
{
    if (QBDDB->isConnected() && QBDDB->inTransaction())
        QBDDB->commit();
}

void TQBDDM::RollbackPending()
{
    if (QBDDB->isConnected() && QBDDB->inTransaction())
        QBDDB->rollback();
}

void TQBDDM::PassMessages()
{
    // A full pass asks the system for input, sockets and timers, which costs several times a
    // short statement. What the program posts to itself (a queued call, an edit's
    // notifications, a repaint request) is delivered on every pass all the same; the system
    // is asked once a millisecond, which no user can tell from every statement.
    if (!m_sinceFullPass.isValid() || m_sinceFullPass.hasExpired(FullPassIntervalMs)) {
        Application::ProcessMessages();
        m_sinceFullPass.start();
    } else {
        QCoreApplication::sendPostedEvents();
    }
}

void TQBDDM::InstallProgressHandler()
{
    QBDDB->setProgressHandler([this] {
        // Only a repaint: the message loop must not run inside the engine, and the pane's
        // own clock keeps this to once a screen refresh.
        if (m_runningStatus)
            m_runningStatus->Repaint();
    });
}
