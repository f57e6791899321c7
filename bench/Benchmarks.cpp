// Benchmarks of the editor's costly paths, each against a baseline measured in the same run,
// so the ratios hold on a noisy machine. After the runs the ratios are printed with their
// targets; the exit code is non-zero when one misses.

#include "app/Application.h"
#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "files/FileAccess.h"
#include "files/SysExImage.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

QTemporaryDir* scratch = nullptr;

PatchSet FullPatchSet(const PortButtonList& inputs, const PortButtonList& outputs) {
    PatchSet set;
    for (size_t p = 0; p < kPatchCount; ++p) {
        Patch& patch = set[p];
        patch.patchName = "PATCH " + std::to_string(p + 1);
        for (int o = 0; o < kOutputPortCount; ++o) {
            const int in = static_cast<int>((o + p) % kInputPortCount);
            patch.connections.emplace_back(
                inputs.empty() ? nullptr : inputs[static_cast<size_t>(in)], in,
                outputs.empty() ? nullptr : outputs[static_cast<size_t>(o)], o);
        }
        for (size_t i = 0; i < kChainEntryCount; ++i) {
            patch.chainPatch[i] = std::to_string(p + i);
            patch.chainChan[i] = std::to_string(1 + i);
            patch.chainOutput[i] = static_cast<int32_t>(i);
        }
        for (int k = 0; k < ProcessorBlock::kSize; ++k)
            patch.procA.setByte(k, static_cast<uint8_t>(p + k));
    }
    return set;
}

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

void ShowUntilPainted(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("window not exposed");
    QCoreApplication::processEvents();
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

std::map<std::string, long> peakMemoryKiB;

void StartProcess(benchmark::State& state, const char* mode) {
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            state.SkipWithError("start-up run failed");
        peakMemoryKiB[mode] =
            std::max(peakMemoryKiB[mode], child.readAllStandardOutput().trimmed().toLong());
    }
}

void StartBareWindow(benchmark::State& state) {
    StartProcess(state, "--start-bare");
}
void StartEditorWindows(benchmark::State& state) {
    StartProcess(state, "--start-editor");
}

// --- The rubber band and navigation vs a full repaint of the main window ------------------
// All three run on the full patch set that main loads: ten lines and eight chain entries in
// every patch.

// The whole client area with every control on it. (QMainWindow::repaint alone skips the
// opaque client area and paints little more than the menu bar.)
void FullRepaint(benchmark::State& state) {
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
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(OpenReadFile);
BENCHMARK(OpenDecodeImage);
BENCHMARK(SaveWriteFile);
BENCHMARK(SaveEncodeImage);
BENCHMARK(StartBareWindow)->Iterations(10)->UseRealTime();
BENCHMARK(StartEditorWindows)->Iterations(10)->UseRealTime();
BENCHMARK(FullRepaint);
BENCHMARK(RubberBandMove);
BENCHMARK(NavigateUp);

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
        {"start-up: four windows / bare window", "StartEditorWindows", "StartBareWindow", 1.5},
        {"rubber band move / full repaint", "RubberBandMove", "FullRepaint", 0.2},
        {"Up-arrow patch change / full repaint", "NavigateUp", "FullRepaint", 1.5},
    };
    int misses = 0;
    std::printf("\n%-40s %8s %8s\n", "ratio", "value", "target");
    for (const Target& t : targets) {
        if (!reporter.seconds.count(t.measured) || !reporter.seconds.count(t.baseline))
            continue; // filtered out on the command line
        const double ratio = reporter.seconds[t.measured] / reporter.seconds[t.baseline];
        const bool met = ratio <= t.limit;
        misses += !met;
        std::printf("%-40s %8.3f %8.2f %s\n", t.figure, ratio, t.limit, met ? "ok" : "MISSED");
    }
    const long bare = peakMemoryKiB["--start-bare"];
    const long editor = peakMemoryKiB["--start-editor"];
    const double memory = bare > 0 ? double(editor) / double(bare) : 0;
    misses += memory > 1.3;
    std::printf("%-40s %8.3f %8.2f %s (%ld KiB vs %ld KiB)\n", "start-up peak memory", memory, 1.3,
                memory <= 1.3 ? "ok" : "MISSED", editor, bare);
    return misses == 0 ? 0 : 1;
}
