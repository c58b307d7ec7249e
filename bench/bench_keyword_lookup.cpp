// What the keyword lookup costs a typed key at the end of a short and of a long script: it
// reads only the run of word characters before the caret, so the script's length must not
// show in the figures.
#include "Application.h"
#include "BenchMain.h"
#include "QzSettingsUnit.h"
#include "QzTabbedEditUnit.h"
#include "SQLKeywordUnit.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace {

// A script of that many lines, the caret after "t.sel" on its last line.
void fillScript(QzEdit &edit, int lines)
{
    QString text;
    text.reserve(lines * 32);
    for (int i = 1; i < lines; ++i)
        text += QStringLiteral("insert into t values (%1, 'x');\n").arg(i);
    text += QStringLiteral("select t.sel");
    edit.setPlainText(text);
    edit.moveCursor(QTextCursor::End);
}

void BM_KeyPressAtTheEndOfTheScript(benchmark::State &state)
{
    QzEdit edit;
    fillScript(edit, int(state.range(0)));
    SQLKeywordLookup lookup;
    EditControl &control = edit.Control();
    // A letter, Backspace and a letter again: each reads the run before the caret and asks
    // the dictionary; nothing is inserted, so every pass sees the same script.
    const QChar keys[] = {u'e', QChar(8), u'x', u'c'};
    for (auto _ : state) {
        for (QChar key : keys)
            lookup.KeyPress(control, key);
        benchmark::DoNotOptimize(lookup.MatchLength());
    }
    state.counters["per_key"] = benchmark::Counter(double(std::size(keys)),
                                                   benchmark::Counter::kIsIterationInvariantRate
                                                       | benchmark::Counter::kInvert);
}

void BM_CompletionPendingAtTheCaret(benchmark::State &state)
{
    QzEdit edit;
    fillScript(edit, int(state.range(0)));
    SQLKeywordLookup lookup;
    EditControl &control = edit.Control();
    control.replaceSelection(QString());
    lookup.KeyPress(control, u'e');
    edit.insertPlainText(QStringLiteral("e"));
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup.CompletionPending(control));
}

} // namespace

BENCHMARK(BM_KeyPressAtTheEndOfTheScript)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_CompletionPendingAtTheCaret)->Arg(10)->Arg(1000)->Arg(100000);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    // Settings of a folder of our own; the shipped keyword list from the sources.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    qputenv("QBK_PROGRAM_DIR", folder.path().toUtf8());
    InitSettings();
    SetKeywordFileName(QFileInfo(QStringLiteral(__FILE__))
                           .dir()
                           .filePath(QStringLiteral("../authoring/SQLKWORD.TXT")));
    if (!RunBenchmarks(argc, argv))
        return 1;
    SaveSettingsAtExit();
    return 0;
}
