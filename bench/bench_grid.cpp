// A click on a table of 1,000,000 rows until its first screen of rows is painted in a
// QTableView, the time the grid then takes to read the rest of the rows (in slices, the
// event loop turning between them) with the longest time one turn of the loop was held
// meanwhile (what the user feels as a freeze), and Ctrl+End from there until the last rows
// are painted; the same for selections run as Execute Text runs them
// (TDatabaseInterface::ExecuteStatement, the grid on TheQuery): a plain one of each table,
// one sorted on a column without an index and a join; on SQLite and (when
// QBK_PG_* names a server, as tools/with-postgres.sh sets it) on PostgreSQL. The closing
// note gives the times, the process's memory after each step and the rows the data set
// holds, once more for a table a tenth of the size: the memory must not follow the size.

#include "DatabaseInterfaceUnit.h"
#include "EngineDatabase.h"
#include "EngineGridCursor.h"
#include "EngineGridModel.h"
#include "EngineQuery.h"
#include "EngineTable.h"
#include "IniFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Row n has id n, so each count is also the id of its table's last row, which BM_ClickOnTable uses
// as its check. The benchmark names in main spell the sizes out as text and must be changed along
// with these.
constexpr int BigRows = 1000000;
constexpr int SmallRows = 100000;

// The process's resident memory in MB.
double residentMegabytes()
{
    // Linux lists resident memory here in kB. A line "VmRSS:   204800 kB" loses its six-character
    // label, is trimmed and split, and 204800 / 1024 gives 200 MB. Without the file or the line
    // the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void run(QSqlQuery &query, const QString &sql)
{
    // Failure becomes an exception, which main does not catch: a table that can't be made ends the
    // program before anything is timed.
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
}

// Two tables of rows with a few columns of the usual kinds, made on a connection of the
// benchmark's own.
void createTables(const QString &driver, const std::function<void(QSqlDatabase &)> &setUp)
{
    const QString name = QStringLiteral("bench-maker");
    {
        // The inner block makes the connection and its query go out of scope before
        // removeDatabase, which Qt requires. The name is then free again for the next engine's
        // call.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        setUp(db);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery query(db);
        for (const auto &[table, rows] :
             {std::pair {"big_rows", BigRows}, {"small_rows", SmallRows}}) {
            run(query, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
            run(query,
                QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), "
                               "amount NUMERIC(12,2), created DATE, note VARCHAR(80))")
                    .arg(table));
            db.transaction();
            // The recursive part counts from 1 and stops at the row count, so the ids have no
            // gaps. Row 4 becomes 'customer 4' with the amount 5.00. The server makes the rows
            // itself, so none are sent to it.
            run(query,
                QStringLiteral("INSERT INTO %1 WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT "
                               "n + 1 FROM c WHERE n < %2) SELECT n, 'customer ' || n, n * 1.25, "
                               "'2024-01-01', 'a note about row ' || n FROM c")
                    .arg(table)
                    .arg(rows));
            db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// One engine to measure: the label for names and notes, the section of the alias file, and the
// connection parameters that are not in that section.
struct Engine
{
    const char *name;
    QString alias;
    QStringList params;
};

struct Figures
{
    double firstScreenMs = 0;
    double countedMs = 0;
    double longestTurnMs = 0;
    double lastScreenMs = 0;
    double memoryAfterFirstMb = 0;
    double memoryAfterLastMb = 0;
    int heldRows = 0;
    int lastRow = -1;
    QString lastRowText;
};

// One open of a result under a fresh grid and one Ctrl+End, timed: open runs what a click
// or Execute Text does and gives the data set the grid then shows.
Figures openAndGoToEnd(const std::function<EngineDataSet *(EngineGridModel &)> &open)
{
    EngineGridModel model;
    QTableView view;
    view.setModel(&model);
    ReadRestBeforeGridEnd(view);
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();

    Figures figures;
    QElapsedTimer timer;
    timer.start();
    EngineDataSet *dataSet = open(model);
    view.setCurrentIndex(model.index(0, 0));
    view.viewport()->repaint();
    figures.firstScreenMs = double(timer.nsecsElapsed()) / 1e6;
    figures.memoryAfterFirstMb = residentMegabytes();

    // The grid has the rest of the rows read right after its first screen, a slice on each
    // turn of the event loop.
    timer.restart();
    QElapsedTimer turn;
    while (dataSet->canFetchMore()) {
        turn.start();
        QApplication::processEvents();
        figures.longestTurnMs = std::max(figures.longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
    }
    figures.countedMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&view, &end);
    view.viewport()->repaint();
    figures.lastScreenMs = double(timer.nsecsElapsed()) / 1e6;
    figures.memoryAfterLastMb = residentMegabytes();
    figures.heldRows = dataSet->heldRowCount();
    figures.lastRow = view.currentIndex().row();
    figures.lastRowText = model.data(view.currentIndex().siblingAtColumn(0)).toString();
    return figures;
}

// What a click on the object list does: the table named, the grid on it, the table open.
Figures clickAndGoToEnd(EngineDatabase &database, const QString &tableName)
{
    EngineTable table;
    table.setDatabase(&database);
    return openAndGoToEnd([&](EngineGridModel &model) {
        table.close();
        table.setTableName(tableName);
        model.setDataSet(&table);
        table.open();
        return &table;
    });
}

// The registered benchmarks keep pointers to these elements. Adding an engine after registration
// could move them and leave the pointers dangling.
std::vector<Engine> engines;
std::vector<std::string> notes;

void noteFigures(const std::string &what, int rows, const Figures &figures, double first,
                 double counted, double longestTurn, double last, double before)
{
    char note[600];
    std::snprintf(note, sizeof note,
                  "%-48s %8d rows: first screen %7.2f ms, rest read %8.2f ms later (the loop "
                  "held at most %6.2f ms at a time), last screen %7.2f ms; memory %.1f MB "
                  "before, %.1f MB after the first screen, %.1f MB after the last; %d rows held",
                  what.c_str(), rows, first, counted, longestTurn, last, before,
                  figures.memoryAfterFirstMb, figures.memoryAfterLastMb, figures.heldRows);
    notes.emplace_back(note);
}

// Runs one case as often as the benchmark says: its first screen is the time measured, and
// the means of all three times go to the counters and the closing note. The last run's
// figures.
Figures measure(benchmark::State &state, const std::string &what, int rows,
                const std::function<Figures()> &run)
{
    const double before = residentMegabytes();
    Figures figures;
    double firstTotal = 0;
    double lastTotal = 0;
    double countedTotal = 0;
    double longestTurn = 0;
    for (auto _ : state) {
        figures = run();
        state.SetIterationTime(figures.firstScreenMs / 1000.0);
        firstTotal += figures.firstScreenMs;
        lastTotal += figures.lastScreenMs;
        countedTotal += figures.countedMs;
        longestTurn = std::max(longestTurn, figures.longestTurnMs);
    }
    const double iterations = double(state.iterations());
    state.counters["first_ms"] = firstTotal / iterations;
    state.counters["rest_ms"] = countedTotal / iterations;
    state.counters["held_loop_ms"] = longestTurn;
    state.counters["last_ms"] = lastTotal / iterations;
    state.counters["rss_mb"] = figures.memoryAfterLastMb;
    noteFigures(what, rows, figures, firstTotal / iterations, countedTotal / iterations,
                longestTurn, lastTotal / iterations, before);
    return figures;
}

void BM_ClickOnTable(benchmark::State &state, const Engine *engine, const char *tableName, int rows)
{
    EngineDatabase database;
    database.setDatabaseName(QStringLiteral("BENCH_") + engine->alias);
    database.setAliasName(engine->alias);
    database.setParams(engine->params);
    database.open();
    const Figures figures
        = measure(state, std::string(engine->name) + " click on " + tableName, rows,
                  [&] { return clickAndGoToEnd(database, QString::fromLatin1(tableName)); });
    if (figures.lastRowText != QString::number(rows))
        state.SkipWithError("Ctrl+End did not reach the last row");
    state.counters["held_rows"] = figures.heldRows;
}

struct Selection
{
    const char *name;
    const char *sql;
    int rows;
    // The first column of the last row, checked; empty where the order has no last row
    // worth naming (a join), and then only the row count is.
    const char *lastValue;
};

void BM_ExecuteSelection(benchmark::State &state, const Engine *engine, const Selection *selection)
{
    TDatabaseInterface interface;
    QString user;
    QString password;
    for (const QString &param : engine->params) {
        if (param.startsWith(QLatin1String("USER NAME=")))
            user = param.mid(10);
        if (param.startsWith(QLatin1String("PASSWORD=")))
            password = param.mid(9);
    }
    interface.Connect(engine->alias, QString(), user, password);
    const Figures figures
        = measure(state, std::string(engine->name) + " Execute Text " + selection->name,
                  selection->rows, [&] {
                      return openAndGoToEnd([&](EngineGridModel &model) {
                          if (!interface.ExecuteStatement(QString::fromUtf8(selection->sql)))
                              throw std::runtime_error(interface.GetLastError().toStdString());
                          model.setDataSet(interface.TheQuery);
                          return interface.TheQuery;
                      });
                  });
    if (figures.lastRow != selection->rows - 1
        || (*selection->lastValue && figures.lastRowText != QLatin1String(selection->lastValue)))
        state.SkipWithError("Ctrl+End did not reach the last row");
}

const Selection selections[] = {
    {"SELECT * FROM big_rows", "SELECT * FROM big_rows", BigRows, "1000000"},
    {"SELECT * FROM small_rows", "SELECT * FROM small_rows", SmallRows, "100000"},
    {"ORDER BY an unindexed column", "SELECT * FROM big_rows ORDER BY amount DESC", BigRows, "1"},
    {"a join", "SELECT b.id, b.name, s.note FROM big_rows b JOIN small_rows s ON s.id = b.id",
     SmallRows, ""},
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    const QString aliases = folder.filePath(QStringLiteral("QBKALIAS.INI"));
    qputenv("QBK_ALIASES", aliases.toUtf8());

    const QString path = folder.filePath(QStringLiteral("bench.sqlite"));
    createTables(QStringLiteral("QSQLITE"), [&](QSqlDatabase &db) { db.setDatabaseName(path); });
    IniFile(aliases).replaceSection(
        QStringLiteral("BENCHSQLITE"),
        {{QStringLiteral("TYPE"), QStringLiteral("SQLITE")}, {QStringLiteral("PATH"), path}});
    engines.push_back({"SQLite", QStringLiteral("BENCHSQLITE"), {}});

    const QString pgHost = qEnvironmentVariable("QBK_PG_HOST");
    if (!pgHost.isEmpty()) {
        const QString port = qEnvironmentVariable("QBK_PG_PORT");
        const QString user = qEnvironmentVariable("QBK_PG_USER");
        const QString password = qEnvironmentVariable("QBK_PG_PASSWORD");
        const QString database = qEnvironmentVariable("QBK_PG_DATABASE");
        createTables(QStringLiteral("QPSQL"), [&](QSqlDatabase &db) {
            db.setHostName(pgHost);
            db.setPort(port.toInt());
            db.setUserName(user);
            db.setPassword(password);
            db.setDatabaseName(database);
        });
        IniFile(aliases).replaceSection(QStringLiteral("BENCHPG"),
                                        {{QStringLiteral("TYPE"), QStringLiteral("POSTGRESQL")},
                                         {QStringLiteral("SERVER NAME"), pgHost},
                                         {QStringLiteral("PORT"), port},
                                         {QStringLiteral("DATABASE NAME"), database}});
        engines.push_back(
            {"PostgreSQL",
             QStringLiteral("BENCHPG"),
             {QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + password}});
    } else {
        notes.emplace_back("PostgreSQL skipped: QBK_PG_HOST is not set (run under "
                           "tools/with-postgres.sh)");
    }

    for (const Engine &engine : engines) {
        const std::string name = std::string("BM_ClickOnTable/") + engine.name;
        benchmark::RegisterBenchmark((name + "/1000000").c_str(), BM_ClickOnTable, &engine,
                                     "big_rows", BigRows)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark((name + "/100000").c_str(), BM_ClickOnTable, &engine,
                                     "small_rows", SmallRows)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        for (const Selection &selection : selections)
            benchmark::RegisterBenchmark(
                (std::string("BM_ExecuteSelection/") + engine.name + "/" + selection.name).c_str(),
                BM_ExecuteSelection, &engine, &selection)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();

    std::printf(
        "\nClosing note (a click on a table or Execute Text until the first screen is "
        "painted; the rest read from there, and the longest turn of the event loop meanwhile, the "
        "longest of all runs; Ctrl+End until the last screen is painted; means of 10 "
        "clicks, of 3 selections):\n");
    for (const std::string &note : notes)
        std::printf("  %s\n", note.c_str());
    benchmark::Shutdown();
    return 0;
}
