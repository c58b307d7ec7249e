#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class EngineDatabase;
class EngineQuery;
class EngineSession;
class QPlainTextEdit;
class QTextDocument;
class QzScrollingStatusDisplay;

// The text of a script as a run reads it: the CR LF text of an editor's lines, read anew
// before every statement. The revision tells a reader whether the text changed since it
// last read it, so that a long script is not copied once per statement.
class ScriptLines
{
public:
    virtual ~ScriptLines();

    // The whole text, line breaks as CR LF.
    virtual QString Text() const = 0;
    // Changes whenever the text changes.
    virtual quint64 Revision() const = 0;
    // The editor these lines belong to, which must stay open while they run; none for
    // lines held in memory.
    virtual const QObject *Owner() const = 0;
};

// The lines of a script editor, as the edit-control routines see them.
class ScriptEditLines : public ScriptLines
{
public:
    explicit ScriptEditLines(QPlainTextEdit *Edit);

    // Raises QzException "Script editor closed while its script was running" once the
    // editor has gone.
    QString Text() const override;
    quint64 Revision() const override;
    const QObject *Owner() const override;

private:
    const QTextDocument *Document() const;

    QPointer<QPlainTextEdit> m_edit;
    // A document put in the editor's place starts its revisions afresh.
    mutable QPointer<const QTextDocument> m_document;
    mutable quint64 m_documentsSeen = 0;
};

// Lines held in memory: a script read from elsewhere, or a test's.
class ScriptTextLines : public ScriptLines
{
public:
    explicit ScriptTextLines(const QString &Text = QString());

    QString Text() const override { return m_text; }
    quint64 Revision() const override { return m_revision; }
    const QObject *Owner() const override { return nullptr; }

    void SetText(const QString &Text);

private:
    QString m_text;
    quint64 m_revision = 0;
};

// The data module that runs scripts, over a session, connection and query of its own, so
// that a running script never touches the interactive connection.
//
// A run cuts the script into statements one at a time, echoes each into the status pane
// (a CONNECT statement with eight asterisks from its password on), connects when it must, and runs
// the statements of each connection in one transaction: the first failure rolls it back, closes the
// connection and ends the run ("Script failed", "Connection failed" on the status bar); a run
// without failure commits, stays connected and reports "Script completed successfully". A
// statement that is empty once its comments are gone is passed over, as the engines' shells
// pass over it. A commit that fails at the end is a failed statement like any other.
class TQBDDM : public QObject
{
    Q_OBJECT

public:
    explicit TQBDDM(QObject *parent = nullptr);
    ~TQBDDM() override;

    // Runs the script of Lines. Alias, User and Password connect before the first ordinary
    // statement when no CONNECT statement came before it. Failures end the command: the
    // failed run's report and the silent abort, or the exception of the scanner or the
    // engine, in each case with the transaction rolled back and the connection closed. A
    // rollback or close that fails on the way out goes into Status after the first failure
    // and never takes its place.
    // While another run is in progress, "A script is already running" and the silent abort.
    // Status must stay for the whole run. The run guard keeps the editor of Lines open; one
    // freed all the same ends the run as a failure.
    void RunScript(ScriptLines &Lines, const QString &Alias, const QString &User,
                   const QString &Password, QzScrollingStatusDisplay &Status);

    // Closes the connection and opens it on Alias. A failed open is shown in Status as
    // "Could not connect to <alias>" on a new line and gives False; its own message is not
    // shown. Closing keeps the work of the connection left, and a failure to commit that
    // work passes on.
    bool Connect(const QString &Alias, const QString &User, const QString &Password,
                 QzScrollingStatusDisplay &Status);
    // Switches the connection to the one a CONNECT statement names, and starts its
    // transaction.
    bool ExecuteConnect(const QString &Stmt, QzScrollingStatusDisplay &Status);
    // Runs one ordinary statement, connecting and starting a transaction first when none is
    // open. The engine's message of a failed statement goes into Status on a new line.
    bool RunStatement(const QString &Stmt, QzScrollingStatusDisplay &Status);
    // Commits a transaction still open, then starts one; the connection must be open
    // ("Database is not connected").
    void BeginTransaction();
    void CommitPending();
    void RollbackPending();

    EngineSession *QBDSession;
    EngineDatabase *QBDDB;
    EngineQuery *QBDQUERY;

    void QBDDMCreate(QObject *Sender);

private:
    void InstallProgressHandler();
    // The message loop's pass before a statement.
    void PassMessages();

    static constexpr qint64 FullPassIntervalMs = 1;

    QString FAlias;
    QString FUser;
    QString FPassword;
    // The pane of the run in progress, repainted while a long statement runs.
    QPointer<QzScrollingStatusDisplay> m_runningStatus;
    QElapsedTimer m_sinceFullPass;
};

// The one execution module of the program; the program entry creates it.
extern TQBDDM *QBDDM;
