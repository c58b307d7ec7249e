// The script status pane under the load of a long script: every statement is echoed into
// it and the message loop runs after each, as the script runner does.
#include "Application.h"
#include "BenchMain.h"
#include "QzScrollingStatusDisplayUnit.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

enum class Refresh {
    MessageLoopOnly, // the pane's own timer brings the text in
    RepaintThenLoop, // the runner asks for a repaint before each statement
    FlushEachLine, // every line laid out and painted: what gathering saves
};

void echoStatements(benchmark::State &state, Refresh refresh)
{
    const int lines = int(state.range(0));
    QzScrollingStatusDisplay pane;
    pane.resize(800, 400);
    pane.show();
    Application::ProcessMessages();

    for (auto _ : state) {
        pane.Clear();
        for (int i = 0; i < lines; ++i) {
            // Mostly statements in the information colour, now and then an error line.
            if (i % 100 == 99)
                pane.ShowError(QStringLiteral("%s%s"),
                               {QStringLiteral("\r\n"), QStringLiteral("no such table: t")});
            else
                pane.ShowInfo(QStringLiteral("\r\nINSERT INTO t VALUES (%d);"), {i});
            if (refresh == Refresh::RepaintThenLoop)
                pane.Repaint();
            else if (refresh == Refresh::FlushEachLine)
                pane.Flush();
            Application::ProcessMessages();
        }
        pane.Flush();
        benchmark::DoNotOptimize(pane.LineCount());
    }
    state.counters["per_line"] = benchmark::Counter(
        double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EchoWithMessageLoop(benchmark::State &state)
{
    echoStatements(state, Refresh::MessageLoopOnly);
}

void BM_EchoWithRepaintAndMessageLoop(benchmark::State &state)
{
    echoStatements(state, Refresh::RepaintThenLoop);
}

void BM_EchoFlushingEveryLine(benchmark::State &state)
{
    echoStatements(state, Refresh::FlushEachLine);
}

} // namespace

BENCHMARK(BM_EchoWithMessageLoop)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoWithRepaintAndMessageLoop)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoFlushingEveryLine)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    return 0;
}
