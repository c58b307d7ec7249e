// The program's start: from the start of its process to the main window's first paint,
// under the offscreen platform, warm (the first start, untimed, brings the files into the
// cache). The program prints "first paint" and ends when QBK_STARTUP_PROBE is set; each
// start has a folder, settings and instance name of its own.

#include "AppWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString Program = QStringLiteral(QBK_PROGRAM);

std::vector<double> startTimes;

QString instanceName(const QTemporaryDir &folder)
{
    return "bench-" + QFileInfo(folder.path()).fileName().remove(u'.');
}

// The instance's folder in the user's runtime folder goes with the benchmark's own.
void removeInstanceFolder(const QTemporaryDir &folder)
{
    qputenv("QBK_INSTANCE", instanceName(folder).toUtf8());
    QDir(InstanceFolder()).removeRecursively();
    qunsetenv("QBK_INSTANCE");
}

// One start until its first paint, in ms; negative when it never painted.
double startOnce(const QTemporaryDir &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QBK_STARTUP_PROBE", "1");
    environment.insert("QBK_INSTANCE", instanceName(folder));
    environment.insert("QBK_ALIASES", folder.filePath("QBKALIAS.INI"));
    environment.insert("HOME", folder.path());
    environment.insert("XDG_CONFIG_HOME", folder.filePath(".config"));
    environment.insert("XDG_DATA_HOME", folder.filePath(".local/share"));
    environment.remove("QBK_PROGRAM_DIR");

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    program.start(Program, QStringList());
    QByteArray output;
    while (!output.contains("first paint\n")) {
        if (!program.waitForReadyRead(10000))
            return -1;
        output += program.readAllStandardOutput();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    program.waitForFinished(10000);
    return ms;
}

void BM_StartToFirstPaint(benchmark::State &state)
{
    QTemporaryDir folder;
    if (startOnce(folder) < 0) {
        removeInstanceFolder(folder);
        state.SkipWithError("the program never painted its main window");
        return;
    }
    for (auto _ : state) {
        const double ms = startOnce(folder);
        if (ms < 0) {
            removeInstanceFolder(folder);
            state.SkipWithError("the program never painted its main window");
            return;
        }
        startTimes.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    removeInstanceFolder(folder);
}

BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!startTimes.empty()) {
        std::sort(startTimes.begin(), startTimes.end());
        double sum = 0;
        for (double ms : startTimes)
            sum += ms;
        std::printf("\nClosing note, process start to the main window's first paint (offscreen, "
                    "warm, %zu starts): mean %.1f ms, median %.1f ms, fastest %.1f ms, slowest "
                    "%.1f ms\n",
                    startTimes.size(), sum / double(startTimes.size()),
                    startTimes[startTimes.size() / 2], startTimes.front(), startTimes.back());
    }
    benchmark::Shutdown();
    return 0;
}
