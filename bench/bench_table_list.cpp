// Lists a database of 10,000 tables through the engine metadata classes (GetTableList) and
// through one raw catalogue query, in the same run, and closes with both times and their
// ratio: what the descriptor lists cost over reading the catalogue directly.

#include "IniFile.h"
#include "QzBDEObjectsUnit.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

constexpr int TableCount = 10000;
constexpr char Alias[] = "BENCH";
const QString RawConnection = QStringLiteral("bench-raw");

// The tables are made in one transaction on a connection of the benchmark's own.
void createDatabase(const QString &path)
{
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-maker"));
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery query(db);
        db.transaction();
        for (int i = 1; i <= TableCount; ++i) {
            if (!query.exec(
                    QStringLiteral("CREATE TABLE t_%1 (id INTEGER PRIMARY KEY, name VARCHAR(30))")
                        .arg(i, 5, 10, QChar(u'0'))))
                throw std::runtime_error(query.lastError().text().toStdString());
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-maker"));
}

QzBDEInterface *metadata = nullptr;

void BM_GetTableList(benchmark::State &state)
{
    int count = 0;
    for (auto _ : state) {
        QzBDEObjectlist *list = metadata->GetTableList(Alias, QStringLiteral("SQLITE"), 0, false);
        count = list->Count();
        metadata->ReleaseList(list);
    }
    if (count != TableCount)
        state.SkipWithError("GetTableList listed the wrong number of tables");
    state.counters["tables"] = count;
}

// The engine's own part of GetTableList: the list entries and their records, without the
// descriptor list, so the comparison can tell how much of GetTableList's time the engine takes
// and how much the descriptor list adds.
void BM_EngineTableEntries(benchmark::State &state)
{
    const EngineHandle handle = metadata->DbHandle();
    int count = 0;
    for (auto _ : state) {
        EngineCursor cursor = 0;
        engineOpenTableList(handle, false, false, QString(), cursor);
        QByteArray record;
        count = 0;
        while (engineReadNextRecord(cursor, EngineLock::None, record) == 0)
            ++count;
        engineCloseCursor(cursor);
    }
    if (count != TableCount)
        state.SkipWithError("the table list entries gave the wrong number of tables");
    state.counters["tables"] = count;
}

void BM_RawCatalogueQuery(benchmark::State &state)
{
    QSqlDatabase db = QSqlDatabase::database(RawConnection);
    qsizetype count = 0;
    for (auto _ : state) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
        QStringList names;
        while (query.next())
            names.append(query.value(0).toString());
        count = names.size();
        benchmark::DoNotOptimize(names);
    }
    if (count != TableCount)
        state.SkipWithError("the catalogue query listed the wrong number of tables");
    state.counters["tables"] = double(count);
}

BENCHMARK(BM_GetTableList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineTableEntries)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawCatalogueQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints as usual and keeps each benchmark's real and CPU time, from which the last lines
// give GetTableList's time against the raw catalogue query's and their ratio.
class TimesReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal: the benchmark runner's output usually goes to a log.
    TimesReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
    { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                milliseconds[run.benchmark_name()]
                    = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }

    struct Times
    {
        double real;
        double cpu;
    };
    std::map<std::string, Times> milliseconds;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.sqlite"));
    createDatabase(path);
    qputenv("QBK_ALIASES", folder.filePath(QStringLiteral("QBKALIAS.INI")).toUtf8());
    IniFile(folder.filePath(QStringLiteral("QBKALIAS.INI")))
        .replaceSection(
            Alias,
            {{QStringLiteral("TYPE"), QStringLiteral("SQLITE")}, {QStringLiteral("PATH"), path}});

    QzBDEInterface bde;
    metadata = &bde;
    // The database is opened once, outside every measurement.
    bde.OpenDatabase(Alias, QStringLiteral("SQLITE"), false);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), RawConnection);
        raw.setDatabaseName(path);
        raw.open();
    }

    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto listed = reporter.milliseconds.find("BM_GetTableList/min_time:2.000");
    const auto entries = reporter.milliseconds.find("BM_EngineTableEntries/min_time:2.000");
    const auto raw = reporter.milliseconds.find("BM_RawCatalogueQuery/min_time:2.000");
    if (listed != reporter.milliseconds.end() && raw != reporter.milliseconds.end()
        && raw->second.real > 0 && raw->second.cpu > 0) {
        std::printf("\nListing %d tables: GetTableList %.2f ms, raw catalogue query %.2f ms, "
                    "ratio %.1f : 1 (CPU time: %.2f ms, %.2f ms, %.1f : 1)\n",
                    TableCount, listed->second.real, raw->second.real,
                    listed->second.real / raw->second.real, listed->second.cpu, raw->second.cpu,
                    listed->second.cpu / raw->second.cpu);
        if (entries != reporter.milliseconds.end())
            std::printf("  of which the engine's list entries %.2f ms (%.1f : 1 to the raw query); "
                        "the rest is the descriptor list\n",
                        entries->second.real, entries->second.real / raw->second.real);
    }
    metadata = nullptr;
    QSqlDatabase::removeDatabase(RawConnection);
    benchmark::Shutdown();
    return 0;
}
