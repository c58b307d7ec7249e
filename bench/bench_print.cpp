// Printing a long script with syntax styles to a PDF file: every style item has a style,
// lines are numbered, and the script mixes keywords, names, numbers, strings and comments.
// The time should grow with the lines and no faster.
#include "Application.h"
#include "BenchMain.h"
#include "EditControl.h"
#include "PrintFormUnit.h"
#include "ProgramPrinter.h"
#include "QzSettingsUnit.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

const char *const keywords[]
    = {"alter",  "and",     "as",         "asc",      "begin",  "between", "by",    "char",
       "commit", "create",  "delete",     "desc",     "drop",   "exists",  "from",  "group",
       "having", "in",      "index",      "inner",    "insert", "integer", "into",  "is",
       "join",   "key",     "left",       "like",     "not",    "null",    "on",    "or",
       "order",  "primary", "references", "rollback", "select", "set",     "table", "union",
       "update", "values",  "varchar",    "view",     "where",  "with"};

// One of a handful of script lines, by line number.
QString scriptLine(int i)
{
    switch (i % 8) {
    case 0:
        return QStringLiteral("/* step %1: the orders of one customer */").arg(i);
    case 1:
        return QStringLiteral("SELECT o.order_id, o.total, c.name FROM orders o");
    case 2:
        return QStringLiteral("\tINNER JOIN customers c ON c.customer_id = o.customer_id");
    case 3:
        return QStringLiteral("WHERE o.total > %1.50 AND c.city = 'Bristol' -- it's").arg(i);
    case 4:
        return QStringLiteral("ORDER BY o.total DESC;");
    case 5:
        return QStringLiteral("INSERT INTO audit (line_no, note) VALUES (%1, 'checked');").arg(i);
    case 6:
        return QStringLiteral("UPDATE orders SET status = 'done' WHERE order_id = %1;").arg(i);
    default:
        return QString();
    }
}

QString script(int lines)
{
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << scriptLine(i);
    return text.join(QStringLiteral("\r\n"));
}

// The settings and the keyword file live in a folder of the benchmark's own; the PDF is
// written there too.
struct PrintBench
{
    PrintBench()
    {
        QDir::setCurrent(dir.path());
        qputenv("QBK_PROGRAM_DIR", dir.path().toUtf8());
        QFile keywordFile(dir.filePath(QStringLiteral("SQLKWORD.TXT")));
        keywordFile.open(QIODevice::WriteOnly);
        for (const char *keyword : keywords)
            keywordFile.write(QByteArray(keyword) + "\r\n");
        keywordFile.close();
        InitSettings();
        const std::pair<const char *, const char *> settings[] = {
            {"PrintSyntax", "True"}, {"PrintLineNumbers", "True"},
            {"PrintHeader", "@F"},   {"PrintFooter", "@F  Printed: @D @T Page @P"},
            {"SPKeywords", "B"},     {"SPNames", "U"},
            {"SPComments", "I"},     {"SPStrings", "BI"},
            {"SPNumbers", "IU"},     {"SPHeader/Footer", "BIU"},
        };
        for (const auto &[name, value] : settings)
            AppSettings->Get(QLatin1String(name))->SetValue(QLatin1String(value));

        QPrinter &printer = ProgramPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("script.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        // The first print loads the fonts and the keyword file; neither belongs to the
        // time a script of some length takes.
        PrintScript(TextEditControl(QStringLiteral("select 1 from t")), QString(), false);
    }
    ~PrintBench() { SaveSettingsAtExit(); }

    QTemporaryDir dir;
};

PrintBench &bench()
{
    static PrintBench instance;
    return instance;
}

// The processor time of this process, which other work on a busy machine swells less than
// the time on the clock.
double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Seconds
{
    double wall = 0;
    double cpu = 0;
};

Seconds timePrint(const EditControl &memo)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    PrintScript(memo, QStringLiteral("/scripts/orders.sql"), false);
    return {double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpuStart};
}

Seconds fastest(const Seconds &a, const Seconds &b)
{
    return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)};
}

// The fastest print of each script, by its lines.
std::map<int, Seconds> secondsByLines;

// Each round prints the short and then the long script, so that a busy spell of the
// machine falls on both alike; the fastest round of each is the one least disturbed.
void BM_PrintStyledScript(benchmark::State &state)
{
    const int shortLines = int(state.range(0));
    const int longLines = int(state.range(1));
    bench();
    const TextEditControl shortScript(script(shortLines));
    const TextEditControl longScript(script(longLines));
    int linesPerPage = 0;
    {
        TPrintForm form;
        form.LPTR->BeginPrint();
        linesPerPage = form.LPTR->LinesPerPage();
        form.LPTR->EndPrint();
    }
    const auto pages = [linesPerPage](int lines) {
        return (lines + linesPerPage - 1) / linesPerPage;
    };

    Seconds shortBest {1e9, 1e9};
    Seconds longBest {1e9, 1e9};
    for (auto _ : state) {
        shortBest = fastest(shortBest, timePrint(shortScript));
        longBest = fastest(longBest, timePrint(longScript));
    }
    secondsByLines[shortLines] = shortBest;
    secondsByLines[longLines] = longBest;
    state.counters["short_s"] = shortBest.wall;
    state.counters["long_s"] = longBest.wall;
    state.counters["ratio"] = longBest.wall / shortBest.wall;
    state.counters["short_pages_per_s"] = pages(shortLines) / shortBest.wall;
    state.counters["long_pages_per_s"] = pages(longLines) / longBest.wall;
}

} // namespace

BENCHMARK(BM_PrintStyledScript)->Args({10000, 50000})->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    if (secondsByLines.count(10000) && secondsByLines.count(50000)) {
        const Seconds small = secondsByLines[10000];
        const Seconds large = secondsByLines[50000];
        std::printf("print 10000 lines: %.3f s (processor %.3f s), 50000 lines: %.3f s "
                    "(processor %.3f s); ratio %.2f (processor %.2f); linear is 5, target at "
                    "most 5.5\n",
                    small.wall, small.cpu, large.wall, large.cpu, large.wall / small.wall,
                    large.cpu / small.cpu);
    }
    return 0;
}
