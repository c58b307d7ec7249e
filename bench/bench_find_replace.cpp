// Replace All and Find Next over a long script in a real script memo of a shown (offscreen)
// window. Replace All has one match on every line: its time should grow with the number of
// matches and no faster, since the text is read once for all of them. Find Next reads the
// whole text once per press.
#include "Application.h"
#include "BenchMain.h"
#include "EditControl.h"
#include "FindReplaceUnit.h"
#include "QzTabbedEditUnit.h"
#include "QzUtilsUnit.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QString script(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("SELECT name, total FROM orders WHERE id = %1;\r\n").arg(i);
    return text;
}

struct ShownMemo
{
    ShownMemo()
    {
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        edit = new QzEdit(&window);
        layout->addWidget(edit);
        window.show();
    }

    QWidget window;
    QzEdit *edit = nullptr;
};

void BM_ReplaceAll(benchmark::State &state)
{
    ShownMemo memo;
    const QString text = script(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        memo.edit->Control().setText(text);
        state.ResumeTiming();
        const int count = ReplaceAll(memo.edit->Control(), QStringLiteral("orders"),
                                     QStringLiteral("sales_orders"), false);
        if (count != state.range(0))
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One press of Find Next in a long script whose only match is on its last line: what the
// user waits for, the whole text searched once.
void BM_FindNextToTheLastLine(benchmark::State &state)
{
    ShownMemo memo;
    memo.edit->Control().setText(script(int(state.range(0))) + QStringLiteral("COMMIT;"));
    for (auto _ : state) {
        memo.edit->Control().setSelection(0, 0);
        if (SearchEdit(memo.edit->Control(), QStringLiteral("commit"), false) < 0)
            state.SkipWithError("not found");
    }
}

} // namespace

BENCHMARK(BM_ReplaceAll)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNextToTheLastLine)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    return 0;
}
