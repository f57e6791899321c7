// Benchmarks of the editor's costly paths, each against a baseline measured in the same run,
// so the ratios hold on a noisy machine. After the runs the ratios are printed with their
// targets; the exit code is non-zero when one misses.

#include "app/Application.h"
#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "files/FileAccess.h"
#include "files/SysExImage.h"
#include "testsupport/FullPatchSet.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

QTemporaryDir* scratch = nullptr;

QString ImagePath() {
    return scratch->filePath(QStringLiteral("set.syx"));
}

// --- Opening: decode an image vs read the file from the page cache ------------------------

void OpenReadFile(benchmark::State& state) {
    for (auto _ : state) {
        QFile file(ImagePath());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.read(kAllPatchesImageSize));
    }
}

void OpenDecodeImage(benchmark::State& state) {
    const QByteArray bytes = ReadFileBytes(ImagePath());
    const Bytes image(bytes.begin(), bytes.end());
    PatchSet set;
    for (auto _ : state) {
        const SysExImage read = ReadSysExImage(image);
        ApplySysExImage(read, set, 0, Form1->inputButtons, Form1->outputButtons);
        benchmark::DoNotOptimize(set);
    }
}

// --- Saving: encode the patch set vs write 4158 bytes with QSaveFile -------------------

void SaveWriteFile(benchmark::State& state) {
    const QByteArray bytes(kAllPatchesImageSize, '\x11');
    for (auto _ : state) {
        QSaveFile file(scratch->filePath(QStringLiteral("out.syx")));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.commit();
    }
}

void SaveEncodeImage(benchmark::State& state) {
    const PatchSet set = FullPatchSet(Form1->inputButtons, Form1->outputButtons);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildAllPatchesImage(set));
}

// --- Start-up: the editor's four windows vs a bare main window, to the first paint -------
// Each run is a fresh process, as the user starts it: loading Qt, the application object,
// the windows, and showing the main window until it is painted.

// Counts the paint events of what it watches: one widget, or the whole application.
class PaintCounter : public QObject {
  public:
    int painted = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        painted += event->type() == QEvent::Paint;
        return false;
    }
};

// Runs the event loop until the window has been painted; its controls are painted in the
// same pass. (QTest's wait for exposure sleeps in 10 ms steps, which would pad both sides of
// the ratio.)
void ShowUntilPainted(QWidget* window) {
    PaintCounter paint;
    window->installEventFilter(&paint);
    window->show();
    QDeadlineTimer deadline(10000);
    QTimer wakeUp; // so a lost paint ends in the error below, not in a hang
    wakeUp.start(100);
    while (paint.painted == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window->removeEventFilter(&paint);
    if (paint.painted == 0)
        qFatal("the window was not painted");
}

// Peak resident memory of this process in KiB. Unlike getrusage, it starts afresh at exec.
long PeakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Child process: build the windows, paint, print the peak memory.
int StartAndReport(bool editor) {
    if (editor) {
        CreateApplicationWindows();
        ShowUntilPainted(Form1);
    } else {
        auto* window = new QMainWindow;
        window->resize(733, 505);
        ShowUntilPainted(window);
    }
    std::printf("%ld\n", PeakResidentKiB());
    return 0;
}

struct StartUpRuns {
    std::vector<double> milliseconds;
    long peakMemoryKiB = 0;
};
std::map<std::string, StartUpRuns> startUps;

// Runs one child process; false if it failed.
bool StartProcess(const char* mode) {
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return false;
    StartUpRuns& runs = startUps[mode];
    runs.milliseconds.push_back(double(clock.nsecsElapsed()) / 1e6);
    runs.peakMemoryKiB =
        std::max(runs.peakMemoryKiB, child.readAllStandardOutput().trimmed().toLong());
    return true;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each iteration starts the bare window and then the editor, so a machine that speeds up or
// slows down during the run touches both alike; the ratio is taken between their medians.
void StartUp(benchmark::State& state) {
    for (auto _ : state) {
        if (!StartProcess("--start-bare") || !StartProcess("--start-editor")) {
            state.SkipWithError("start-up run failed");
            return;
        }
    }
    state.counters["bare_ms"] = Median(startUps["--start-bare"].milliseconds);
    state.counters["editor_ms"] = Median(startUps["--start-editor"].milliseconds);
}

// --- The rubber band and navigation vs a full repaint of the main window ------------------
// All run on the full patch set that main loads: ten lines and eight chain entries in every
// patch. The first routing selection turns the pen to inverting for the rest of the session,
// which makes every line dearer to draw, so repaint and navigation are measured with both
// pens: first with the plain pen, then, after the rubber band's run, with the inverting one.

// The whole client area with every control on it. Qt leaves out opaque controls that did
// not change, so the first run checks that every visible control really is painted.
void FullRepaint(benchmark::State& state) {
    int widgets = 1; // the client area and its visible controls
    for (const QWidget* control : Form1->clientArea()->findChildren<QWidget*>())
        widgets += control->isVisible();
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    Form1->clientArea()->repaint();
    qApp->removeEventFilter(&counter);
    if (counter.painted != widgets) {
        state.SkipWithError("the repaint left out controls: not a full repaint");
        return;
    }
    for (auto _ : state)
        Form1->clientArea()->repaint();
}

void RubberBandMove(benchmark::State& state) {
    Form1->ScrollBar1->setValue(50);
    Form1->PortButtonClick(Form1->inputButtons[0], 0);
    int step = 0;
    for (auto _ : state) {
        ++step;
        QTest::mouseMove(Form1->clientArea(), QPoint(200 + step % 40, 260 + step % 30));
        QCoreApplication::processEvents();
    }
    Form1->PortButtonClick(Form1->inputButtons[0], 0);
}

void NavigateUp(benchmark::State& state) {
    Form1->SongName->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        Form1->ScrollBar1->setValue(50);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QTest::keyClick(Form1->windowHandle(), Qt::Key_Up);
        QCoreApplication::processEvents();
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;
    std::map<std::string, std::string> errors;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                errors[run.run_name.function_name] = run.error_message;
            else if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(OpenReadFile);
BENCHMARK(OpenDecodeImage);
BENCHMARK(SaveWriteFile);
BENCHMARK(SaveEncodeImage);
BENCHMARK(StartUp)->Iterations(15)->UseRealTime();
BENCHMARK(FullRepaint);
BENCHMARK(NavigateUp);
BENCHMARK(RubberBandMove); // from here on the pen inverts
BENCHMARK(FullRepaint)->Name("FullRepaintInverting");
BENCHMARK(NavigateUp)->Name("NavigateUpInverting");

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--start-editor")
        return StartAndReport(true);
    if (argc == 2 && std::string(argv[1]) == "--start-bare")
        return StartAndReport(false);
    QTemporaryDir folder;
    scratch = &folder;
    CreateApplicationWindows();
    ShowUntilPainted(Form1);
    {
        QFile file(ImagePath());
        file.open(QIODevice::WriteOnly);
        const Bytes image =
            BuildAllPatchesImage(FullPatchSet(Form1->inputButtons, Form1->outputButtons));
        file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    }
    Patches = FullPatchSet(Form1->inputButtons, Form1->outputButtons);
    Form1->ShowCurrentPatch();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    DestroyApplicationWindows();

    struct Target {
        const char* figure;
        const char* measured;
        const char* baseline;
        double limit;
    };
    const Target targets[] = {
        {"opening: decode / file read", "OpenDecodeImage", "OpenReadFile", 1.0},
        {"saving: encode / QSaveFile write", "SaveEncodeImage", "SaveWriteFile", 0.5},
        {"rubber band move / full repaint", "RubberBandMove", "FullRepaintInverting", 0.2},
        {"Up-arrow patch change / full repaint", "NavigateUp", "FullRepaint", 1.5},
        {"  the same, inverting pen", "NavigateUpInverting", "FullRepaintInverting", 1.5},
    };
    int misses = 0;
    std::printf("\n%-40s %8s %8s\n", "ratio", "value", "target");
    for (const Target& t : targets) {
        const bool failed = reporter.errors.count(t.measured) || reporter.errors.count(t.baseline);
        if (failed) {
            ++misses;
            std::printf("%-40s %8s %8.2f FAILED\n", t.figure, "-", t.limit);
            continue;
        }
        if (!reporter.seconds.count(t.measured) || !reporter.seconds.count(t.baseline))
            continue; // filtered out on the command line
        const double ratio = reporter.seconds[t.measured] / reporter.seconds[t.baseline];
        const bool met = ratio <= t.limit;
        misses += !met;
        std::printf("%-40s %8.3f %8.2f %s\n", t.figure, ratio, t.limit, met ? "ok" : "MISSED");
    }
    const StartUpRuns& bare = startUps["--start-bare"];
    const StartUpRuns& editor = startUps["--start-editor"];
    if (reporter.errors.count("StartUp")) {
        ++misses;
        std::printf("%-40s %8s %8.2f FAILED\n", "start-up", "-", 1.5);
    } else if (!bare.milliseconds.empty() && !editor.milliseconds.empty()) {
        const double time = Median(editor.milliseconds) / Median(bare.milliseconds);
        const double memory = double(editor.peakMemoryKiB) / double(bare.peakMemoryKiB);
        misses += (time > 1.5) + (memory > 1.3);
        std::printf("%-40s %8.3f %8.2f %s (%.1f ms vs %.1f ms, medians of %zu)\n",
                    "start-up: four windows / bare window", time, 1.5,
                    time <= 1.5 ? "ok" : "MISSED", Median(editor.milliseconds),
                    Median(bare.milliseconds), bare.milliseconds.size());
        std::printf("%-40s %8.3f %8.2f %s (%ld KiB vs %ld KiB)\n", "start-up peak memory", memory,
                    1.3, memory <= 1.3 ? "ok" : "MISSED", editor.peakMemoryKiB, bare.peakMemoryKiB);
    }
    return misses == 0 ? 0 : 1;
}
