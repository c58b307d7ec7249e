// A long script run by the script runner, against the engines' own shells on the same text;
// the scanner alone over a 50 MB script. (Opening long scripts in the editor: bench_open_script.)
//
// For each size, a script of a CREATE TABLE and one-row INSERTs of about 55 bytes each runs
// through TQBDDM::RunScript, from a script editor, with the real status pane of a shown
// (offscreen) window, against a new SQLite file; and right after through the sqlite3
// command-line shell, the same text wrapped in BEGIN;/COMMIT;, against another new file. Each
// run of either has a process of its own; the runner's runs the script once unmeasured first. Three
// such pairs per size, the sizes taking turns; the ratio is that of the medians. Targets: the
// runner at most 1.5 times the shell at both sizes, 100,000 statements at most 5.5 times 20,000.
// With a PostgreSQL server (QBK_PG_* as tools/with-postgres.sh sets them) the 20,000-statement
// script runs against psql -1 -f too, five pairs: at most 1.1 times; the processor time of both is
// printed with each pair.
//
// The scanner: NextStatement and StripComments over a 50 MB script of INSERTs with line and
// block comments, at least 300 MB/s.
//
// Usage: bench_run_script [statements...]   (default: 20000 100000)
#include "Application.h"
#include "IniFile.h"
#include "QBDDMUnit.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzStatusBarUnit.h"
#include "ScriptScanUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <exception>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int Rounds = 3;
// Over the network a round swings by a fifth either way on a shared machine, the server's and
// the client's luck both: five pairs make the median of PostgreSQL's a steadier figure.
constexpr int PostgresRounds = 5;

struct Timing
{
    int statements = 0;
    std::vector<double> runnerSeconds;
    std::vector<double> shellSeconds;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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

struct PgServer
{
    QString host, port, user, password, database;
};

// The processor time this thread has used, in seconds.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor time of the children this process has waited for, in seconds.
double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the script in the runner against Alias; the seconds RunScript took, and in CpuSeconds
// the processor time it used.
double runScript(const QString &alias, const QString &script, const QString &user = QString(),
                 const QString &password = QString(), double *cpuSeconds = nullptr)
{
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
    const double cpuBefore = threadCpuSeconds();
    timer.start();
    module.RunScript(lines, alias, user, password, *pane);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (cpuSeconds)
        *cpuSeconds = threadCpuSeconds() - cpuBefore;
    Application::instance()->setActiveFormForTesting(nullptr);
    return seconds;
}

// The script a measured run of the runner is given: for PostgreSQL the table goes first.
QString benchScript(int statements, bool postgres)
{
    return postgres ? QStringLiteral("DROP TABLE IF EXISTS bench;\n") + makeScript(statements)
                    : makeScript(statements);
}

struct Measured
{
    double seconds = 0;
    double cpuSeconds = 0;
};

// One run of the runner in a process of its own (this program, started with --run), as the
// shells run in theirs: on a shared machine a process keeps the speed of the processor it
// lands on, and a run in this process would take the first run's luck for all of them.
Measured runInOwnProcess(const QString &alias, int statements, bool postgres)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--run"), alias, QString::number(statements),
                 postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite")});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0)
        throw std::runtime_error("the runner's process failed: "
                                 + child.readAllStandardError().toStdString());
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2)
        throw std::runtime_error("the runner's process gave no figures");
    return Measured {figures[0].toDouble(), figures[1].toDouble()};
}

double runRunner(const QTemporaryDir &folder, int statements, int round)
{
    const QString alias = QStringLiteral("BENCH%1R%2").arg(statements).arg(round);
    const QString file = folder.filePath(alias + QStringLiteral(".sqlite"));
    IniFile(folder.filePath(QStringLiteral("QBKALIAS.INI")))
        .replaceSection(alias,
                        {{QStringLiteral("TYPE"), QStringLiteral("SQLITE")},
                         {QStringLiteral("PATH"), file},
                         {QStringLiteral("CREATE"), QStringLiteral("TRUE")}});
    const double seconds = runInOwnProcess(alias, statements, false).seconds;
    if (rowsIn(file) != statements - 1)
        std::fprintf(stderr, "runner: %lld rows instead of %d\n", rowsIn(file), statements - 1);
    return seconds;
}

double runShell(const QTemporaryDir &folder, const QString &script, int statements, int round)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        throw std::runtime_error("sqlite3 is not on PATH");
    const QString file
        = folder.filePath(QStringLiteral("shell%1r%2.sqlite").arg(statements).arg(round));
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

// The same script against PostgreSQL through the runner and through psql -1 -f, a table
// dropped first; the runner's time over psql's, medians of five pairs.
// The psql program itself: on Debian the one on PATH is a Perl script that picks a version
// and starts it, which would add its own start to every measured run.
QString psqlProgram()
{
    QStringList folders = QDir(QStringLiteral("/usr/lib/postgresql"))
                              .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : folders) {
        const QString program = QStandardPaths::findExecutable(
            QStringLiteral("psql"), {QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version)});
        if (!program.isEmpty())
            return program;
    }
    return QStandardPaths::findExecutable(QStringLiteral("psql"));
}

void comparePostgres(const QTemporaryDir &folder, const PgServer &server, int statements)
{
    const QString psql = psqlProgram();
    if (psql.isEmpty()) {
        std::printf("PostgreSQL: psql is not on PATH, skipped\n");
        return;
    }
    IniFile(folder.filePath(QStringLiteral("QBKALIAS.INI")))
        .replaceSection(QStringLiteral("BENCHPG"),
                        {{QStringLiteral("TYPE"), QStringLiteral("POSTGRESQL")},
                         {QStringLiteral("SERVER NAME"), server.host},
                         {QStringLiteral("PORT"), server.port},
                         {QStringLiteral("DATABASE NAME"), server.database}});
    const QString script = benchScript(statements, true);
    const QString input = folder.filePath(QStringLiteral("pg%1.sql").arg(statements));
    QFile text(input);
    if (!text.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write psql's script");
    QString model = script;
    model.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    text.write(model.toUtf8());
    text.close();

    std::vector<double> runner;
    std::vector<double> runnerCpu;
    std::vector<double> shell;
    std::vector<double> shellCpu;
    for (int round = 0; round < PostgresRounds; ++round) {
        const Measured run = runInOwnProcess(QStringLiteral("BENCHPG"), statements, true);
        runner.push_back(run.seconds);
        runnerCpu.push_back(run.cpuSeconds);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), server.password);
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        const double childrenCpuBefore = childrenCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        process.start(psql,
                      {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                       QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), server.host,
                       QStringLiteral("-p"), server.port, QStringLiteral("-U"), server.user,
                       QStringLiteral("-d"), server.database, QStringLiteral("-1"),
                       QStringLiteral("-f"), input});
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            throw std::runtime_error("psql failed");
        shell.push_back(double(timer.nsecsElapsed()) / 1e9);
        shellCpu.push_back(childrenCpuSeconds() - childrenCpuBefore);
    }
    std::printf("PostgreSQL (%s), %d statements: runner %.3f s, psql -1 -f %.3f s (medians)\n",
                qPrintable(psql), statements, median(runner), median(shell));
    for (int round = 0; round < PostgresRounds; ++round)
        std::printf("  pair %d: runner %.3f s (processor %.3f s), psql %.3f s (processor %.3f s, "
                    "its start included), ratio %.2f\n",
                    round + 1, runner[round], runnerCpu[round], shell[round], shellCpu[round],
                    runner[round] / shell[round]);
    std::printf("runner over psql -1 -f: %.2f (target at most 1.1); processor time, medians: "
                "%.2f\n",
                median(runner) / median(shell), median(runnerCpu) / median(shellCpu));
}

// A script of about Megabytes MB (UTF-8) with a comment now and then, as a dump holds them.
QString makeCommentedScript(qsizetype megabytes)
{
    QString script;
    script.reserve(megabytes * 1024 * 1024 + 200);
    for (int i = 0; script.size() < megabytes * 1024 * 1024; ++i) {
        if (i % 50 == 0)
            script += QStringLiteral("-- rows from %1 on\r\n").arg(i);
        if (i % 200 == 0)
            script += QStringLiteral("/* a block comment; with a semicolon in it */\r\n");
        script += QStringLiteral("INSERT INTO bench VALUES (%1, 'name of row %1', 'it''s; -- not a "
                                 "comment', \"a name\");\r\n")
                      .arg(i, 7, 10, QChar(u'0'));
    }
    return script;
}

// NextStatement and StripComments over the whole script, as the runner calls them.
void measureScanner()
{
    const QString script = makeCommentedScript(50);
    const double megabytes = double(script.toUtf8().size()) / 1e6;
    std::vector<double> rates;
    qint64 kept = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        int position = 1;
        QString stmt;
        int endPos = 0;
        while (NextStatement(script, position, stmt, endPos)) {
            kept += StripComments(stmt).size();
            position = endPos + 1;
        }
        rates.push_back(megabytes / (double(timer.nsecsElapsed()) / 1e9));
    }
    std::printf("scanner over %.1f MB: %.0f MB/s (median; runs %.0f, %.0f, %.0f; target at least "
                "300)%s\n",
                megabytes, median(rates), rates[0], rates[1], rates[2], kept ? "" : " (nothing)");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);

    // A measured run of its own: --run alias statements sqlite|postgres, the seconds and the
    // processor seconds on standard output.
    if (argc == 5 && qstrcmp(argv[1], "--run") == 0) {
        const QString alias = QString::fromLocal8Bit(argv[2]);
        const bool postgres = qstrcmp(argv[4], "postgres") == 0;
        const QString user = postgres ? qEnvironmentVariable("QBK_PG_USER") : QString();
        const QString password = postgres ? qEnvironmentVariable("QBK_PG_PASSWORD") : QString();
        const QString script = benchScript(std::atoi(argv[3]), postgres);
        // A program someone works in all day has run scripts before: the same script runs
        // first, so that the measured run finds the driver loaded and the fonts, the caches
        // and the memory it needs at hand, as every run but a session's first does.
        if (postgres) {
            runScript(alias, script, user, password);
        } else {
            const QString file = QFileInfo(qEnvironmentVariable("QBK_ALIASES"))
                                     .dir()
                                     .filePath(QStringLiteral("warm-up.sqlite"));
            QFile::remove(file);
            IniFile(qEnvironmentVariable("QBK_ALIASES"))
                .replaceSection(QStringLiteral("BENCHWARMUP"),
                                {{QStringLiteral("TYPE"), QStringLiteral("SQLITE")},
                                 {QStringLiteral("PATH"), file},
                                 {QStringLiteral("CREATE"), QStringLiteral("TRUE")}});
            runScript(QStringLiteral("BENCHWARMUP"), script);
        }
        double cpu = 0;
        const double seconds = runScript(alias, script, user, password, &cpu);
        std::printf("%.6f %.6f\n", seconds, cpu);
        return 0;
    }

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {20000, 100000};

    QTemporaryDir folder;
    qputenv("QBK_ALIASES", folder.filePath(QStringLiteral("QBKALIAS.INI")).toUtf8());

    // The machine is shared: how busy it was belongs with the figures.
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readLine().constData());

    std::vector<Timing> timings;
    try {
        std::vector<QString> scripts;
        for (int statements : sizes) {
            scripts.push_back(benchScript(statements, false));
            timings.push_back(Timing {statements, {}, {}});
        }
        // Paired: the runner and the shell run right after each other, so that a machine
        // that gets busier meanwhile weighs on both; and the sizes take turns round by round,
        // so that it weighs on every size alike and their ratio stays the runner's own.
        for (int round = 0; round < Rounds; ++round) {
            for (std::size_t size = 0; size < sizes.size(); ++size) {
                const int statements = sizes[size];
                timings[size].runnerSeconds.push_back(runRunner(folder, statements, round));
                timings[size].shellSeconds.push_back(
                    runShell(folder, scripts[size], statements, round));
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_run_script: %s\n", error.what());
        return 1;
    }

    std::printf("%12s %12s %12s %14s %14s %14s\n", "statements", "runner s", "shell s",
                "runner us/st", "shell us/st", "runner/shell");
    for (const Timing &t : timings) {
        for (int round = 0; round < Rounds; ++round)
            std::printf("%12s %12.3f %12.3f %14s %14s %14.2f\n", "pair", t.runnerSeconds[round],
                        t.shellSeconds[round], "", "",
                        t.runnerSeconds[round] / t.shellSeconds[round]);
        const double runner = median(t.runnerSeconds);
        const double shell = median(t.shellSeconds);
        std::printf("%12d %12.3f %12.3f %14.2f %14.2f %14.2f  (medians)\n", t.statements, runner,
                    shell, runner * 1e6 / t.statements, shell * 1e6 / t.statements, runner / shell);
    }
    if (timings.size() >= 2) {
        const Timing &small = timings.front();
        const Timing &large = timings.back();
        std::printf("runner, %d over %d statements: %.2f (target for 100000 over 20000: at "
                    "most 5.5)\n",
                    large.statements, small.statements,
                    median(large.runnerSeconds) / median(small.runnerSeconds));
    }
    std::printf("runner over shell: target at most 1.5 (aim 1.2)\n");

    try {
        const QString pgHost = qEnvironmentVariable("QBK_PG_HOST");
        if (pgHost.isEmpty())
            std::printf("PostgreSQL skipped: QBK_PG_HOST is not set (run under "
                        "tools/with-postgres.sh)\n");
        else
            comparePostgres(
                folder,
                {pgHost, qEnvironmentVariable("QBK_PG_PORT"), qEnvironmentVariable("QBK_PG_USER"),
                 qEnvironmentVariable("QBK_PG_PASSWORD"), qEnvironmentVariable("QBK_PG_DATABASE")},
                sizes.front());
        measureScanner();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_run_script: %s\n", error.what());
        return 1;
    }
    return 0;
}
