// A long script run by the script runner, against the sqlite3 shell on the same text.
//
// For each size, a script of a CREATE TABLE and one-row INSERTs of about 55 bytes each runs
// once through TQBDDM::RunScript, from a script editor, with the real status pane of a
// shown (offscreen) window, against a new SQLite file; and once through the sqlite3
// command-line shell, the same text wrapped in BEGIN;/COMMIT;, against another new file.
// The runner should take at most twice the shell's time, and its time should grow in
// proportion to the script: 100,000 statements at most 5.5 times 20,000.
//
// Usage: bench_run_script [statements...]   (default: 20000 100000)
#include "Application.h"
#include "IniFile.h"
#include "QBDDMUnit.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzStatusBarUnit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <vector>

namespace {

struct Timing
{
    int statements = 0;
    double runnerSeconds = 0;
    double shellSeconds = 0;
};

// The script as an editor holds it: LF line breaks, one statement to a line.
QString makeScript(int statements)
{
    QString script = QStringLiteral("CREATE TABLE bench (id INTEGER, name VARCHAR(20));");
    script.reserve(statements * 56);
    for (int i = 1; i < statements; ++i)
        script += QStringLiteral("\nINSERT INTO bench VALUES (%1, 'name of row %2');")
                      .arg(i, 6, 10, QChar(u'0'))
                      .arg(i, 6, 10, QChar(u'0'));
    return script;
}

qint64 rowsIn(const QString &file)
{
    qint64 rows = -1;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench-check");
        database.setDatabaseName(file);
        QSqlQuery query(database);
        if (database.open() && query.exec(QStringLiteral("SELECT count(*) FROM bench"))
            && query.next())
            rows = query.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-check"));
    return rows;
}

double runRunner(const QTemporaryDir &folder, const QString &script, int statements)
{
    const QString alias = QStringLiteral("BENCH%1").arg(statements);
    const QString file = folder.filePath(alias + QStringLiteral(".sqlite"));
    IniFile(folder.filePath(QStringLiteral("QBKALIAS.INI")))
        .replaceSection(alias,
                        {{QStringLiteral("TYPE"), QStringLiteral("SQLITE")},
                         {QStringLiteral("PATH"), file},
                         {QStringLiteral("CREATE"), QStringLiteral("TRUE")}});

    QWidget window;
    window.resize(1000, 700);
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new QPlainTextEdit(&window);
    auto *pane = new QzScrollingStatusDisplay(&window);
    auto *bar = new QzStatusBar(&window);
    layout->addWidget(editor);
    layout->addWidget(pane);
    layout->addWidget(bar);
    editor->setPlainText(script);
    window.show();
    Application::instance()->setActiveFormForTesting(&window);
    Application::ProcessMessages();

    TQBDDM module;
    ScriptEditLines lines(editor);
    QElapsedTimer timer;
    timer.start();
    module.RunScript(lines, alias, QString(), QString(), *pane);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    Application::instance()->setActiveFormForTesting(nullptr);

    if (rowsIn(file) != statements - 1)
        std::fprintf(stderr, "runner: %lld rows instead of %d\n", rowsIn(file), statements - 1);
    return seconds;
}

double runShell(const QTemporaryDir &folder, const QString &script, int statements)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        throw std::runtime_error("sqlite3 is not on PATH");
    const QString file = folder.filePath(QStringLiteral("shell%1.sqlite").arg(statements));
    const QString input = folder.filePath(QStringLiteral("shell%1.sql").arg(statements));
    QFile text(input);
    if (!text.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the shell's script");
    // The text the runner reads from the editor (CR LF), in the shell's one transaction.
    QString model = script;
    model.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    text.write((QStringLiteral("BEGIN;\r\n") + model + QStringLiteral("\r\nCOMMIT;\r\n")).toUtf8());
    text.close();

    QProcess process;
    process.setStandardInputFile(input);
    QElapsedTimer timer;
    timer.start();
    process.start(shell, {file});
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        throw std::runtime_error("the sqlite3 shell failed");
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    if (rowsIn(file) != statements - 1)
        std::fprintf(stderr, "shell: %lld rows instead of %d\n", rowsIn(file), statements - 1);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {20000, 100000};

    QTemporaryDir folder;
    qputenv("QBK_ALIASES", folder.filePath(QStringLiteral("QBKALIAS.INI")).toUtf8());

    std::vector<Timing> timings;
    try {
        for (int statements : sizes) {
            const QString script = makeScript(statements);
            Timing timing;
            timing.statements = statements;
            timing.runnerSeconds = runRunner(folder, script, statements);
            timing.shellSeconds = runShell(folder, script, statements);
            timings.push_back(timing);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_run_script: %s\n", error.what());
        return 1;
    }

    std::printf("%12s %12s %12s %14s %14s %14s\n", "statements", "runner s", "shell s",
                "runner us/st", "shell us/st", "runner/shell");
    for (const Timing &t : timings)
        std::printf("%12d %12.3f %12.3f %14.2f %14.2f %14.2f\n", t.statements, t.runnerSeconds,
                    t.shellSeconds, t.runnerSeconds * 1e6 / t.statements,
                    t.shellSeconds * 1e6 / t.statements, t.runnerSeconds / t.shellSeconds);
    if (timings.size() >= 2) {
        const Timing &small = timings.front();
        const Timing &large = timings.back();
        std::printf("runner, %d over %d statements: %.2f (target for 100000 over 20000: at "
                    "most 5.5)\n",
                    large.statements, small.statements, large.runnerSeconds / small.runnerSeconds);
    }
    std::printf("runner over shell: target at most 2\n");
    return 0;
}
