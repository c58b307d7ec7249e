// Typing into a long script with keyword completion and abbreviations on: every key goes
// through a real QzEdit, whose key handler hands the character first to the macro manager and
// then to the keyword lookup, as the main window does. The handlers' own cost is timed apart
// from the editor's, and must not grow with the length of the script.
#include "Application.h"
#include "BenchMain.h"
#include "CompletionFormUnit.h"
#include "MacroManagerUnit.h"
#include "QzSettingsUnit.h"
#include "QzTabbedEditUnit.h"
#include "QzTabbedListUnit.h"
#include "SQLKeywordUnit.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

constexpr int KeysTyped = 1000;

// The shipped files, found beside this source.
QString sourceFile(const char *relative)
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QString::fromLatin1(relative));
}

// Identifiers that complete, a qualified one, digits and punctuation that end a candidate,
// blanks, tabs and backspaces ("\b"), repeated to the length typed.
QString keySequence()
{
    const QString pattern = QStringLiteral("select name, total from orders o where o.id = 10\t"
                                           "and t.sel\b\bum_of > 3 group by name\b\b\b\bx ");
    QString keys;
    while (keys.size() < KeysTyped)
        keys += pattern;
    return keys.left(KeysTyped);
}

void sendKey(QWidget *edit, QChar c)
{
    int key = c.toUpper().unicode();
    if (c == u'\t')
        key = Qt::Key_Tab;
    else if (c == u'\b')
        key = Qt::Key_Backspace;
    else if (c == u' ')
        key = Qt::Key_Space;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(edit, &release);
}

// What the program stands on while the user types: its folder with the shipped macro file
// and keyword list, the settings, and a window with the macro tabs, the keyword window and
// a script.
class TypingBench
{
public:
    explicit TypingBench(int lines)
    {
        qputenv("QBK_PROGRAM_DIR", folder.path().toUtf8());
        QDir::setCurrent(folder.path());
        QDir(folder.path()).mkdir(QStringLiteral("MACROS"));
        QFile::copy(sourceFile("../authoring/MACROS/MACROS.INI"),
                    folder.filePath(QStringLiteral("MACROS/MACROS.INI")));
        QFile settings(folder.filePath(QStringLiteral("QBK.INI")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[Settings]\r\n");
        settings.close();
        InitSettings();

        auto *layout = new QVBoxLayout(&window);
        tabs = new QzTabbedList(&window);
        tabs->setObjectName(QStringLiteral("Macrotabs"));
        layout->addWidget(tabs);
        edit = new QzEdit(&window);
        layout->addWidget(edit);
        completionForm = new TCompletionForm(&window);
        dictionary
            = std::make_unique<SQLKeywordDictionary>(sourceFile("../authoring/SQLKWORD.TXT"));
        lookup = std::make_unique<SQLKeywordLookup>(*dictionary);
        lookup->SetDisplay(KeywordDisplayControl());
        manager = std::make_unique<MacroManager>(tabs);
        manager->LoadMacroTabs();
        manager->SetKeywordLookup(lookup.get());

        QString script;
        script.reserve(lines * 40);
        for (int i = 0; i < lines; ++i)
            script += QStringLiteral("INSERT INTO orders VALUES (%1, 'name', 3);\r\n").arg(i);
        edit->Control().setText(script);
        edit->Control().setSelection(int(script.size()), 0);

        edit->OnKeyPress = [this](QObject *, QChar &key) {
            const auto start = std::chrono::steady_clock::now();
            manager->HandleEditKey(edit->Control(), key);
            const auto middle = std::chrono::steady_clock::now();
            lookup->KeyPress(edit->Control(), key);
            const auto end = std::chrono::steady_clock::now();
            macroHandling += middle - start;
            handling += end - start;
        };
        window.resize(800, 600);
        window.show();
        Application::ProcessMessages();
    }

    ~TypingBench()
    {
        manager.reset();
        lookup.reset();
        SaveSettingsAtExit();
    }

    QTemporaryDir folder;
    QWidget window;
    QzTabbedList *tabs = nullptr;
    QzEdit *edit = nullptr;
    TCompletionForm *completionForm = nullptr;
    std::unique_ptr<SQLKeywordDictionary> dictionary;
    std::unique_ptr<SQLKeywordLookup> lookup;
    std::unique_ptr<MacroManager> manager;
    std::chrono::steady_clock::duration handling {};
    std::chrono::steady_clock::duration macroHandling {};
};

// Microseconds a key of the handlers, by script length, for the closing comparison: in the
// typing run (taking a candidate replaces a word, which is the editor's work too), and the
// decisions alone.
std::map<int, double> handlingPerKey;
std::map<int, double> blankDecision;
std::map<int, double> letterDecision;

template<class Work>
double microsecondsEach(benchmark::State &state, Work work)
{
    std::int64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        work();
        ++calls;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return calls ? std::chrono::duration<double, std::micro>(elapsed).count() / double(calls) : 0;
}

void BM_TypeAtTheEndOfAScript(benchmark::State &state)
{
    const int lines = int(state.range(0));
    TypingBench bench(lines);
    const QString keys = keySequence();
    std::int64_t typed = 0;
    for (auto _ : state) {
        for (const QChar c : keys)
            sendKey(bench.edit, c);
        typed += keys.size();
    }
    const double perKey
        = std::chrono::duration<double, std::micro>(bench.handling).count() / double(typed);
    handlingPerKey[lines] = perKey;
    state.counters["handling_us_per_key"] = perKey;
    state.counters["macro_us_per_key"]
        = std::chrono::duration<double, std::micro>(bench.macroHandling).count() / double(typed);
    state.counters["per_key_total"] = benchmark::Counter(
        double(keys.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The decisions alone, with nothing to replace: a blank after a word that is neither a
// pending candidate nor an abbreviation (the macro manager reads the word back and looks it
// up), and a letter that extends a keyword prefix (the lookup reads the prefix back, finds
// the keyword and shows it).
void BM_BlankAfterAPlainWord(benchmark::State &state)
{
    TypingBench bench(int(state.range(0)));
    bench.edit->Control().replaceSelection(QStringLiteral("total"));
    blankDecision[int(state.range(0))] = microsecondsEach(
        state, [&] { bench.manager->HandleEditKey(bench.edit->Control(), QChar(u' ')); });
}

void BM_LetterAfterAKeywordPrefix(benchmark::State &state)
{
    TypingBench bench(int(state.range(0)));
    bench.edit->Control().replaceSelection(QStringLiteral("sel"));
    letterDecision[int(state.range(0))] = microsecondsEach(state, [&] {
        bench.manager->HandleEditKey(bench.edit->Control(), QChar(u'e'));
        bench.lookup->KeyPress(bench.edit->Control(), QChar(u'e'));
    });
}

// The first letter after a script is opened: the per-line quoting state that completion asks
// is worked out then, once, from the first line to the caret's; the keys after it read only
// the caret's line.
void BM_FirstLetterAfterOpening(benchmark::State &state)
{
    TypingBench bench(int(state.range(0)));
    const QString script = bench.edit->Control().text() + QStringLiteral("sel");
    for (auto _ : state) {
        state.PauseTiming();
        bench.edit->Control().setText(script);
        bench.edit->Control().setSelection(int(script.size()), 0);
        state.ResumeTiming();
        bench.lookup->KeyPress(bench.edit->Control(), QChar(u'e'));
    }
}

} // namespace

BENCHMARK(BM_TypeAtTheEndOfAScript)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankAfterAPlainWord)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LetterAfterAKeywordPrefix)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstLetterAfterOpening)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto summary = [](const char *what, std::map<int, double> &figures) {
        if (figures.count(1000) && figures.count(100000) && figures[1000] > 0)
            std::printf("%s: %.2f us a key (1,000 lines), %.2f us (100,000 lines), ratio %.2f\n",
                        what, figures[1000], figures[100000], figures[100000] / figures[1000]);
    };
    summary("typing run, lookup and macro handling with the words they replace", handlingPerKey);
    summary("decision alone, blank after a plain word", blankDecision);
    summary("decision alone, letter after a keyword prefix", letterDecision);
    return 0;
}
