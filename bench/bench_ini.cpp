// Loading INI files of many sections and keys, as the program does at every connect (the
// aliases of QBKALIAS.INI) and at start-up (the settings of QBK.INI).
//
// BM_LoadAliases: EngineAliases::load of an alias file of 1,000, 10,000 and 100,000 aliases
// (sections of three keys each). BM_LoadSettings: QzSettings::Load of a section of 500
// settings in a file that also holds 1,000 or 100,000 alias sections. "per_section" is the
// time of one section of the file: equal figures across the sizes mean that the load grows
// in proportion to the file, and that the file is read once, not once per section or setting.
// 100,000 aliases should load well under a second.
#include "EngineAliases.h"
#include "QzSettingsUnit.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QTemporaryDir *folder = nullptr;
// As many settings as the key list of a section holds with names of this length.
constexpr int SettingCount = 500;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the benchmark's INI file");
}

QByteArray aliasSections(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += "[ALIAS" + n + "]\r\nTYPE=SQLITE\r\nPATH=/data/db" + n
            + ".sqlite\r\nCREATE=FALSE\r\n\r\n";
    }
    return bytes;
}

void BM_LoadAliases(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = folder->filePath(QStringLiteral("QBKALIAS-%1.INI").arg(count));
    writeFile(path, aliasSections(count));
    qputenv("QBK_ALIASES", path.toUtf8());

    qsizetype loaded = 0;
    for (auto _ : state) {
        const QList<EngineAlias> aliases = EngineAliases::load();
        loaded = aliases.size();
        benchmark::DoNotOptimize(aliases);
    }
    if (loaded != count)
        state.SkipWithError("the load gave the wrong number of aliases");
    state.counters["per_section"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LoadSettings(benchmark::State &state)
{
    const int sections = int(state.range(0));
    const QString path = folder->filePath(QStringLiteral("QBK-%1.INI").arg(sections));
    QByteArray bytes = aliasSections(sections);
    bytes += "[Settings]\r\n";
    for (int i = 0; i < SettingCount; ++i)
        bytes += "Setting" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    writeFile(path, bytes);

    int loaded = 0;
    for (auto _ : state) {
        QzSettings settings;
        settings.Open(path, QStringLiteral("Settings"));
        settings.Load();
        loaded = settings.Count();
        benchmark::DoNotOptimize(settings);
    }
    if (loaded != SettingCount)
        state.SkipWithError("the load gave the wrong number of settings");
    state.counters["per_section"] = benchmark::Counter(double(sections + 1),
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_LoadAliases)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettings)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir temporary;
    folder = &temporary;
    benchmark::RunSpecifiedBenchmarks();
    folder = nullptr;
    benchmark::Shutdown();
    return 0;
}
