// Opening a long script in the tabbed editor of a shown (offscreen) window: a 10 MB and a
// 100 MB script of INSERTs with a comment now and then, as a dump holds them, each opened in a
// process of its own, so that the memory it adds is its own. Printed per kind of file: the
// seconds from OpenFile until the window has taken the events it caused, the resident memory
// the process gained, and the seconds of an unchanged save (which must write the very bytes
// read, checked), and, for comparison, the seconds a bare QPlainTextEdit's document takes to
// be given the same lines. Targets: 100 MB in at most 2.5 s, 10 MB under 0.5 s.
//
// The kinds: UTF-8 with CR LF throughout (the usual script); the same as Windows-1252 (a byte
// that is not UTF-8 in it); and UTF-8 whose line ends are mixed, the one kind whose bytes the
// editor must keep for an unchanged save.
//
// Usage: bench_open_script [megabytes...]   (default: 10 100)
#include "Application.h"
#include "QzTabbedEditUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int Rounds = 3;

enum class Kind { Utf8, Windows1252, MixedLineEnds };

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Utf8:
        return "utf8";
    case Kind::Windows1252:
        return "cp1252";
    case Kind::MixedLineEnds:
        return "mixed";
    }
    return "";
}

// The processor time of this process so far, in seconds.
double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The resident memory of this process, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

QByteArray makeScript(qsizetype megabytes, Kind kind)
{
    QByteArray script;
    const qsizetype size = megabytes * 1024 * 1024;
    script.reserve(size + 200);
    for (int i = 0; script.size() < size; ++i) {
        const char *lineEnd = kind == Kind::MixedLineEnds && i % 1000 == 999 ? "\n" : "\r\n";
        if (i % 50 == 0)
            script += "-- rows from " + QByteArray::number(i) + " on" + lineEnd;
        if (i % 200 == 0)
            script += QByteArray("/* a block comment; with a semicolon in it */") + lineEnd;
        const QByteArray number = QByteArray::number(i).rightJustified(7, '0');
        script += "INSERT INTO bench VALUES (" + number + ", 'name of row " + number
            + "', 'it''s; -- not a comment', \"a name\");" + lineEnd;
    }
    if (kind == Kind::Windows1252)
        script += "-- caf\xe9\r\n";
    return script;
}

QByteArray readBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One measured open, in this process: "seconds processor-seconds megabytes-gained save-seconds
// same-bytes".
int openOnce(const QString &name)
{
    const QByteArray before = readBytes(name);
    const double residentBefore = residentMb();
    QWidget window;
    window.resize(1000, 700);
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new QzTabbedEditor(&window);
    layout->addWidget(editor);
    window.show();
    Application::ProcessMessages();
    const double processorBefore = processorSeconds();
    QElapsedTimer timer;
    timer.start();
    editor->OpenFile(name);
    Application::ProcessMessages();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double processor = processorSeconds() - processorBefore;
    const double gained = residentMb() - residentBefore;

    timer.restart();
    editor->Save();
    const double saveSeconds = double(timer.nsecsElapsed()) / 1e9;
    const bool same = readBytes(name) == before;

    std::printf("%.6f %.6f %.1f %.6f %d\n", seconds, processor, gained, saveSeconds, same ? 1 : 0);
    return same ? 0 : 1;
}

// The editor's own share, in this process: the seconds a bare QPlainTextEdit's document takes
// to be given the file's lines, read and converted beforehand with nothing of ours around it.
int documentOnce(const QString &name)
{
    QString lines = QString::fromUtf8(readBytes(name));
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QPlainTextEdit edit;
    edit.resize(1000, 700);
    edit.show();
    Application::ProcessMessages();
    QElapsedTimer timer;
    timer.start();
    edit.document()->setPlainText(lines);
    Application::ProcessMessages();
    std::printf("%.6f\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}

// The figures a mode of this program printed on one line.
QList<QByteArray> runMode(const char *mode, const QString &name)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), name});
    if (!process.waitForFinished(600000))
        return {};
    return process.readAllStandardOutput().trimmed().split(' ');
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);

    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return openOnce(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--document") == 0)
        return documentOnce(QString::fromLocal8Bit(argv[2]));

    std::vector<qsizetype> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10, 100};

    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readLine().constData());

    QTemporaryDir folder;
    bool allSame = true;
    for (const Kind kind : {Kind::Utf8, Kind::Windows1252, Kind::MixedLineEnds}) {
        for (const qsizetype megabytes : sizes) {
            const QString name = folder.filePath(
                QStringLiteral("open%1-%2.sql").arg(megabytes).arg(kindName(kind)));
            {
                QFile file(name);
                if (!file.open(QIODevice::WriteOnly)
                    || file.write(makeScript(megabytes, kind)) < 0) {
                    std::fprintf(stderr, "bench_open_script: cannot write %s\n", qPrintable(name));
                    return 1;
                }
            }
            std::vector<double> seconds;
            std::vector<double> processor;
            std::vector<double> gained;
            std::vector<double> saves;
            std::vector<double> documents;
            for (int round = 0; round < Rounds; ++round) {
                const QList<QByteArray> figures = runMode("--open", name);
                const QList<QByteArray> document = runMode("--document", name);
                if (figures.size() != 5 || document.size() != 1) {
                    std::fprintf(stderr, "bench_open_script: the open failed\n");
                    return 1;
                }
                seconds.push_back(figures[0].toDouble());
                processor.push_back(figures[1].toDouble());
                gained.push_back(figures[2].toDouble());
                saves.push_back(figures[3].toDouble());
                documents.push_back(document[0].toDouble());
                allSame = allSame && figures[4] == "1";
            }
            std::printf(
                "editor opens %lld MB (%s): %.2f s (runs %.2f, %.2f, %.2f; processor %.2f s), "
                "%.0f MB more resident, unchanged save %.2f s; the same lines into a bare "
                "QPlainTextEdit's document %.2f s (medians; target %s)\n",
                qlonglong(megabytes), kindName(kind), median(seconds), seconds[0], seconds[1],
                seconds[2], median(processor), median(gained), median(saves), median(documents),
                megabytes <= 10 ? "under 0.5 s" : "at most 2.5 s");
        }
    }
    if (!allSame) {
        std::printf("an unchanged save did not write the bytes read\n");
        return 1;
    }
    return 0;
}
