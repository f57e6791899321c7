// Benchmarks of the editor's costly paths, each against a baseline measured in the same run,
// so the ratios hold on a noisy machine. After the runs the ratios are printed with their
// targets; the exit code is non-zero when one misses.

#include "app/Application.h"
#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "files/FileAccess.h"
#include "files/SysExImage.h"
#include "history/HistoryWindow.h"
#include "history/PatchHistory.h"
#include "midi/MidiPortsForm.h"
#include "midi/MidiSession.h"
#include "midi/MidiTransport.h"
#include "midi/Pacer.h"
#include "testsupport/FullPatchSet.h"

#include "JackPeer.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>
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
        ApplySysExImage(read, set, 0, Form1->inputButtons(), Form1->outputButtons());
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
    const PatchSet set = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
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

QScrollBar* PatchScrollBar() {
    return Form1->findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
}

void RubberBandMove(benchmark::State& state) {
    PatchScrollBar()->setValue(50);
    Form1->inputButtons()[0]->click();
    int step = 0;
    for (auto _ : state) {
        ++step;
        QTest::mouseMove(Form1->clientArea(), QPoint(200 + step % 40, 260 + step % 30));
        QCoreApplication::processEvents();
    }
    Form1->inputButtons()[0]->click();
}

void NavigateUp(benchmark::State& state) {
    Form1->findChild<QLineEdit*>(QStringLiteral("SongName"))->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        PatchScrollBar()->setValue(50);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QTest::keyClick(Form1->windowHandle(), Qt::Key_Up);
        QCoreApplication::processEvents();
    }
}

// --- MIDI: the all-patches dump paced to the wire, and a dump arriving over JACK -----------

// Times of single runs, for the medians in the table after the runs.
std::map<std::string, std::vector<double>> samples;
// Why a figure could not be taken at all (no JACK server, for one): shown, never counted.
std::map<std::string, std::string> skipped;

using SteadyClock = std::chrono::steady_clock;

double SecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The full set with every value a SysEx data byte can carry (below 80h), as the patch bay
// sends and receives it.
PatchSet SendablePatchSet() {
    PatchSet set = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
    for (size_t p = 0; p < kPatchCount; ++p) {
        for (size_t i = 0; i < kChainEntryCount; ++i)
            set[p].chainPatch[i] = std::to_string((p * 8 + i) % 128);
        for (ProcessorBlock* block : {&set[p].procA, &set[p].procB})
            for (int k = 0; k < ProcessorBlock::kSize; ++k)
                block->setByte(k, block->byte(k) & 0x7F);
    }
    return set;
}

// A MIDI system with one destination that takes every piece at once and counts it, so the
// time measured is the pacing's own.
class CountingTransport : public MidiTransport {
  public:
    explicit CountingTransport(size_t pieceSize) : pieceSize_(pieceSize) {}
    size_t pieces = 0;
    size_t bytes = 0;
    size_t largest = 0;

    static MidiPort Port() { return {MidiPort::System::Alsa, QStringLiteral("Counter:in")}; }
    bool HasMidiSystem() override { return true; }
    QList<MidiPort> Destinations() override { return {Port()}; }
    QList<MidiPort> Sources() override { return {}; }
    void OpenDestination(const MidiPort&) override {}
    size_t PieceSize() const override { return pieceSize_; }
    void Send(const uint8_t*, size_t size) override {
        ++pieces;
        bytes += size;
        largest = std::max(largest, size);
        emit Taken(static_cast<qint64>(size)); // a send is done once all of it was taken
    }
    void OpenSource(const MidiPort& port) override {
        throw MidiError(port.Label().toStdString() + ": no sources here.");
    }
    void CloseSource() override {}

  private:
    size_t pieceSize_;
};

// Checks what the transport took: every byte of every run, in pieces no larger than asked.
bool TookWholeDumps(const CountingTransport& transport, size_t runs, size_t pieceSize) {
    const size_t largest = pieceSize == 0 ? size_t{kAllPatchesImageSize} : pieceSize;
    return transport.bytes == kAllPatchesImageSize * runs && transport.largest == largest;
}

// The pacer itself on the steady clock, in pieces of range(0) bytes (0: whole), from the
// start of the send until the wire has carried the last byte.
void PaceDump(benchmark::State& state) {
    const size_t pieceSize = static_cast<size_t>(state.range(0));
    const Bytes dump = BuildAllPatchesImage(SendablePatchSet());
    CountingTransport transport(pieceSize);
    SteadyWireClock clock;
    std::vector<double>& runs = samples["PaceDump/" + std::to_string(pieceSize)];
    for (auto _ : state) {
        Pacer pacer(transport.PieceSize());
        const auto start = SteadyClock::now();
        SendPaced(pacer, clock, dump,
                  [&](const uint8_t* data, size_t size) { transport.Send(data, size); });
        runs.push_back(SecondsBetween(start, SteadyClock::now()));
        state.SetIterationTime(runs.back());
    }
    if (!TookWholeDumps(transport, runs.size(), pieceSize))
        state.SkipWithError("the transport did not take the whole dump in the pieces asked for");
}

// Runs the event loop until done() or the time is up; true when done.
template <typename Done> bool RunEventsUntil(Done done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    QTimer wakeUp; // so the deadline is seen even when nothing else happens
    wakeUp.start(50);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// The visible MIDI Ports dialog, or null.
TMidiPortsForm* PortsDialog() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* ports = qobject_cast<TMidiPortsForm*>(window); ports && ports->isVisible())
            return ports;
    return nullptr;
}

// Drops the main window's MIDI session, so the next command makes one with the transport
// the maker now gives.
void DropMidiSession() {
    delete Form1->findChild<MidiSession*>(QStringLiteral("MidiSession"),
                                          Qt::FindDirectChildrenOnly);
}

QAction* Command(const char* name) {
    return Form1->findChild<QAction*>(QString::fromLatin1(name));
}

// Send All Patches as the editor does it, on the window thread's timers, to a counting
// transport: from the command until the wire has carried the last byte.
void PaceDumpInWindow(benchmark::State& state) {
    const size_t pieceSize = static_cast<size_t>(state.range(0));
    CountingTransport* transport = nullptr;
    SetMidiTransportMaker([&] {
        auto made = std::make_unique<CountingTransport>(pieceSize);
        transport = made.get();
        return made;
    });
    DropMidiSession();
    Patches = SendablePatchSet();
    Form1->ShowCurrentPatch();
    QAction* send = Command("SendAllPatches1");
    const auto sendingEnded = [] { return !MidiSession::Of(Form1)->Sending(); };
    // The first send asks for the destination; it is chosen and that send is not timed.
    send->trigger();
    if (TMidiPortsForm* ports = PortsDialog())
        ports->accept();
    if (!MidiSession::Of(Form1)->Sending() || !RunEventsUntil(sendingEnded, 10000)) {
        state.SkipWithError("the first send did not run");
        return;
    }
    std::vector<double>& runs = samples["PaceDumpInWindow/" + std::to_string(pieceSize)];
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        send->trigger();
        if (!RunEventsUntil(sendingEnded, 10000)) {
            state.SkipWithError("the send did not end");
            break;
        }
        runs.push_back(SecondsBetween(start, SteadyClock::now()));
        state.SetIterationTime(runs.back());
    }
    if (transport && !TookWholeDumps(*transport, runs.size() + 1, pieceSize))
        state.SkipWithError("the transport did not take the whole dump in the pieces asked for");
    DropMidiSession();
    SetMidiTransportMaker({});
}

// A JACK server with the dummy backend, started by the tests' script and stopped by its
// process id.
class BenchJackServer {
  public:
    BenchJackServer() : pidFile_(scratch->filePath(QStringLiteral("jack.pid"))) {
        name_ = "quelm-bench-" + QByteArray::number(getpid());
        QProcess start;
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(QStringLiteral(QUELM_SOURCE_DIR "/scripts/jack-test-server.sh"),
                    {QStringLiteral("start"), QString::fromLatin1(name_), pidFile_});
        running_ = start.waitForFinished(30000) && start.exitStatus() == QProcess::NormalExit &&
                   start.exitCode() == 0;
        if (!running_)
            failure_ = start.readAll().simplified().toStdString();
    }
    ~BenchJackServer() {
        QProcess::execute(QStringLiteral(QUELM_SOURCE_DIR "/scripts/jack-test-server.sh"),
                          {QStringLiteral("stop"), pidFile_});
    }
    bool Running() const { return running_; }
    const QByteArray& Name() const { return name_; }
    const std::string& Failure() const { return failure_; }

  private:
    QString pidFile_;
    QByteArray name_;
    bool running_ = false;
    std::string failure_;
};

// Runs body with the editor's real JACK transport on a bench JACK server of its own and an
// outside client there named peerName; the benchmark is skipped with the reason when either
// cannot be had. The editor's client leaves before the outside one and the server.
template <typename Body>
void OnBenchJackServer(benchmark::State& state, const char* benchmark, const char* peerName,
                       Body body) {
    BenchJackServer server;
    if (!server.Running()) {
        skipped[benchmark] = "no JACK server could be started: " + server.Failure();
        state.SkipWithError(skipped[benchmark].c_str());
        return;
    }
    const QByteArray formerServer = qgetenv("JACK_DEFAULT_SERVER");
    qputenv("JACK_DEFAULT_SERVER", server.Name());
    SetMidiTransportMaker({});
    DropMidiSession(); // the next command opens the editor's client on this server
    {
        JackPeer peer(peerName);
        if (peer.Ready())
            body(peer);
        else
            state.SkipWithError("the outside JACK client could not be opened");
        DropMidiSession();
    }
    qputenv("JACK_DEFAULT_SERVER", formerServer);
}

// When a command opened the MIDI Ports dialog (the first time), chooses the outside
// client's port as the input; false when the port is not listed.
bool ChooseJackInputIfAsked(const JackPeer& peer) {
    TMidiPortsForm* ports = PortsDialog();
    if (!ports)
        return true;
    auto* inputs = ports->findChild<QListWidget*>(QStringLiteral("InputList"));
    const QList<QListWidgetItem*> found = inputs->findItems(
        QStringLiteral("JACK: %1:out").arg(QString::fromStdString(peer.Name())), Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    inputs->setCurrentItem(found.first());
    ports->accept();
    return true;
}

// From the moment an outside JACK client writes the last byte of the all-patches dump into
// the server (its process callback, so the dump's frame) to the main window's "patch set
// changed", through Get All Patches with the editor's real JACK transport.
void JackDumpToPatchSet(benchmark::State& state) {
    OnBenchJackServer(state, "JackDumpToPatchSet", "quelm-bench-peer", [&](JackPeer& peer) {
        std::vector<double>& runs = samples["JackDumpToPatchSet"];
        SteadyClock::time_point changedAt;
        bool changed = false;
        const QMetaObject::Connection watch =
            QObject::connect(Form1, &TForm1::patchSetChanged, [&] {
                changedAt = SteadyClock::now();
                changed = true;
            });
        PatchSet set = SendablePatchSet();
        QAction* get = Command("GetAllPatches1");
        for (auto _ : state) {
            // Each dump differs from the set shown, so applying it changes the set.
            set[0].patchName = "ARRIVAL " + std::to_string(runs.size() % 100);
            const Bytes dump = BuildAllPatchesImage(set);
            get->trigger();
            if (!ChooseJackInputIfAsked(peer)) {
                state.SkipWithError("the outside client's port is not listed");
                break;
            }
            // The editor's input is connected now; the server takes the connection into its
            // graph at the next period.
            QTest::qWait(60);
            changed = false;
            const size_t sentBefore = peer.SentAt().size();
            peer.Send(dump);
            if (!RunEventsUntil([&] { return changed; }, 5000) ||
                peer.SentAt().size() != sentBefore + 1) {
                state.SkipWithError("the dump sent over JACK did not change the patch set");
                break;
            }
            runs.push_back(SecondsBetween(peer.SentAt().back(), changedAt));
            state.SetIterationTime(runs.back());
        }
        QObject::disconnect(watch);
    });
}

// A MIDI system with one source that floods whoever listens: a thread of its own hands
// messages over as the editor's listener threads do, each in a queued call to the window
// thread.
class FloodTransport : public MidiTransport {
  public:
    static MidiPort Port() { return {MidiPort::System::Jack, QStringLiteral("flood:out")}; }
    bool HasMidiSystem() override { return true; }
    QList<MidiPort> Destinations() override { return {}; }
    QList<MidiPort> Sources() override { return {Port()}; }
    void OpenDestination(const MidiPort& port) override {
        throw MidiError(port.Label().toStdString() + ": no destinations here.");
    }
    size_t PieceSize() const override { return 0; }
    void Send(const uint8_t*, size_t) override {}
    void OpenSource(const MidiPort&) override {}
    void CloseSource() override {}

    // Hands count messages over at rate messages a second, in bursts every 10 ms, and
    // returns once the window thread has taken them all (or after a minute).
    bool Flood(const QByteArray& message, int count, int rate) {
        std::atomic<int> taken{0};
        std::thread feeder([&] {
            const int burst = std::max(1, rate / 100);
            const auto start = SteadyClock::now();
            for (int fed = 0, round = 1; fed < count; ++round) {
                for (int i = 0; i < burst && fed < count; ++i, ++fed)
                    QMetaObject::invokeMethod(
                        this,
                        [this, message, &taken] {
                            emit Received(message);
                            ++taken;
                        },
                        Qt::QueuedConnection);
                std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * round));
            }
        });
        const bool done = RunEventsUntil([&] { return taken == count; }, 60000);
        feeder.join();
        if (!done) // what is still queued refers to taken
            RunEventsUntil([&] { return taken == count; }, 600000);
        return done;
    }
};

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Get All Patches waiting while its source sends 10,000 small SysEx messages of another
// maker a second for two seconds: the window thread's processor time for the flood, from
// the first message until the wait shows the last. The baseline is the same flood handed
// to the window thread with no wait listening (the cost of the queued calls alone).
void WaitUnderFlood(benchmark::State& state) {
    const bool waiting = state.range(0) != 0;
    constexpr int kRate = 10000;
    constexpr int kMessages = 2 * kRate;
    FloodTransport* transport = nullptr;
    SetMidiTransportMaker([&] {
        auto made = std::make_unique<FloodTransport>();
        transport = made.get();
        return made;
    });
    DropMidiSession();
    MidiSession::Of(Form1); // made with the flooding transport
    const QByteArray foreign("\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7", 9);
    std::vector<double>& runs = samples[waiting ? "WaitUnderFlood" : "FloodUnheard"];
    for (auto _ : state) {
        QDialog* wait = nullptr;
        if (waiting) {
            Command("GetAllPatches1")->trigger();
            if (TMidiPortsForm* ports = PortsDialog())
                ports->accept();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("DumpWaitForm") && window->isVisible())
                    wait = qobject_cast<QDialog*>(window);
            if (!wait) {
                state.SkipWithError("the wait did not begin");
                break;
            }
            RunEventsUntil([] { return false; }, 200); // shown and settled
        }
        const double before = ThreadCpuSeconds();
        if (!transport->Flood(foreign, kMessages, kRate)) {
            state.SkipWithError("the window thread fell more than a minute behind the flood");
            break;
        }
        QListWidget* list =
            wait ? wait->findChild<QListWidget*>(QStringLiteral("IgnoredList")) : nullptr;
        const QString shown =
            QStringLiteral("%1 more").arg(QLocale(QLocale::English).toString(kMessages - 1));
        if (list && !RunEventsUntil(
                        [&] {
                            return list->count() > 0 &&
                                   list->item(list->count() - 1)->text().contains(shown);
                        },
                        10000)) {
            state.SkipWithError("the wait did not show the whole flood");
            break;
        }
        runs.push_back(ThreadCpuSeconds() - before);
        state.SetIterationTime(runs.back());
        if (wait)
            wait->reject();
        RunEventsUntil([] { return false; }, 100);
    }
    DropMidiSession();
    SetMidiTransportMaker({});
}

// The same flood through a JACK server with the dummy backend and the editor's real JACK
// transport: an outside client sends 10,000 SysEx messages of another maker a second for
// two seconds to Get All Patches.
void WaitUnderJackFlood(benchmark::State& state) {
    OnBenchJackServer(state, "WaitUnderJackFlood", "quelm-bench-flood", [&](JackPeer& peer) {
        constexpr int kRate = 10000;
        constexpr int kMessages = 2 * kRate;
        const std::vector<uint8_t> foreign = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
        std::vector<double>& runs = samples["WaitUnderJackFlood"];
        for (auto _ : state) {
            Command("GetAllPatches1")->trigger();
            if (!ChooseJackInputIfAsked(peer)) {
                state.SkipWithError("the outside client's port is not listed");
                break;
            }
            QDialog* wait = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("DumpWaitForm") && window->isVisible())
                    wait = qobject_cast<QDialog*>(window);
            if (!wait) {
                state.SkipWithError("the wait did not begin");
                break;
            }
            RunEventsUntil([] { return false; }, 200); // connected and settled
            const double before = ThreadCpuSeconds();
            std::thread feeder([&] {
                const auto start = SteadyClock::now();
                for (int round = 1; round <= kMessages / (kRate / 100); ++round) {
                    for (int i = 0; i < kRate / 100; ++i)
                        peer.Send(foreign);
                    std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * round));
                }
            });
            auto* list = wait->findChild<QListWidget*>(QStringLiteral("IgnoredList"));
            auto* lost = wait->findChild<QLabel*>(QStringLiteral("LostCount"));
            const QString all =
                QStringLiteral("%1 more").arg(QLocale(QLocale::English).toString(kMessages - 1));
            const bool seen = RunEventsUntil(
                [&] { return list->count() > 0 && list->item(0)->text().contains(all); }, 20000);
            feeder.join();
            if (!seen) {
                state.SkipWithError(
                    ("the wait did not show the whole flood: " +
                     (list->count() ? list->item(0)->text() : QStringLiteral("nothing")) + " " +
                     (lost->isVisible() ? lost->text() : QString()))
                        .toStdString()
                        .c_str());
                wait->reject();
                break;
            }
            runs.push_back(ThreadCpuSeconds() - before);
            state.SetIterationTime(runs.back());
            wait->reject();
            RunEventsUntil([] { return false; }, 100);
        }
    });
}

// --- History: the History window on 10,000 entries, and a search by patch name ------------

// Patch names as a studio's sets have them: words of the trade, often numbered.
std::string PatchNameFor(std::mt19937& random) {
    static const char* const words[] = {
        "PIANO", "E PIANO", "STRINGS", "PAD",    "LEAD",  "BASS",   "DRUMS", "SPLIT",
        "LAYER", "ORGAN",   "BRASS",   "CHOIR",  "KEYS",  "SYNTH",  "ARP",   "SEQ",
        "GIG",   "LIVE",    "VERSE",   "CHORUS", "INTRO", "BRIDGE", "OUTRO", "REHEARSAL",
        "DEMO",  "CLICK",   "MONO",    "DUO",    "TRIO",  "QUIET",  "SOLO",  "ENCORE"};
    std::string name = words[random() % std::size(words)];
    switch (random() % 4) {
    case 0:
        break;
    case 1:
        name += " " + std::to_string(1 + random() % 30);
        break;
    default: {
        const std::string second = words[random() % std::size(words)];
        if (name.size() + 1 + second.size() <= 10)
            name += " " + second;
        else
            name += "-" + std::to_string(1 + random() % 9);
    }
    }
    return name.substr(0, 10);
}

QByteArray BytesOf(const Bytes& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

constexpr int kHistoryEntries = 10000;

// A history of kHistoryEntries entries as years of use leave it, made through the history's
// own recording: 40 sets worked on by turns, a third of the passages after an edit (new
// contents: a few patches renamed, chain entries changed), the others opening, sending or
// receiving what was there before (contents kept once), and one in ten a single patch. Made
// once per run.
QString HistoryDatabase() {
    const QString path = scratch->filePath(QStringLiteral("history-10000.sqlite"));
    if (QFileInfo::exists(path))
        return path;
    std::mt19937 random(25);
    std::vector<PatchSet> sets;
    for (int s = 0; s < 40; ++s) {
        PatchSet set = SendablePatchSet();
        for (Patch& patch : set)
            patch.patchName = PatchNameFor(random);
        sets.push_back(set);
    }
    PatchHistory history(path);
    for (int n = 0; n < kHistoryEntries; ++n) {
        const size_t s = random() % sets.size();
        PatchSet& set = sets[s];
        const QString file = QStringLiteral("set-%1.syx").arg(s + 1);
        const QString where = QStringLiteral("/home/someone/music/patches/") + file;
        const auto roll = random() % 30;
        if (roll < 3) {
            Patch& patch = set[random() % kPatchCount];
            patch.patchName = PatchNameFor(random);
            history.Record(Passage::Saved, BytesOf(BuildSinglePatchImage(patch)),
                           QStringLiteral("/home/someone/music/patches/%1.syx")
                               .arg(QString::fromStdString(patch.patchName).toLower()),
                           QString::fromStdString(patch.patchName).toLower() +
                               QStringLiteral(".syx"));
            continue;
        }
        if (roll < 13) {
            for (auto edits = 1 + random() % 3; edits > 0; --edits) {
                Patch& patch = set[random() % kPatchCount];
                patch.patchName = PatchNameFor(random);
                patch.chainPatch[random() % kChainEntryCount] = std::to_string(random() % 128);
            }
            history.Record(Passage::Saved, BytesOf(BuildAllPatchesImage(set)), where, file);
            continue;
        }
        const Passage passage = roll < 19   ? Passage::Opened
                                : roll < 25 ? Passage::Sent
                                            : Passage::Received;
        if (passage == Passage::Opened)
            history.Record(passage, BytesOf(BuildAllPatchesImage(set)), where, file);
        else
            history.Record(passage, BytesOf(BuildAllPatchesImage(set)),
                           QStringLiteral("ALSA: Quelm Patch Bay MIDI 1"));
    }
    history.Flush();
    return path;
}

// Shows the widget's window and runs the event loop until the widget has been painted.
bool ShowUntilWidgetPainted(QWidget* window, QWidget* widget) {
    PaintCounter paint;
    widget->installEventFilter(&paint);
    window->show();
    const bool painted = RunEventsUntil([&] { return paint.painted > 0; }, 10000);
    widget->removeEventFilter(&paint);
    return painted;
}

// Repaints the widget's window and runs the event loop until the widget has been painted.
bool RunUntilWidgetPainted(QWidget* widget) {
    PaintCounter paint;
    widget->installEventFilter(&paint);
    const bool painted = RunEventsUntil([&] { return paint.painted > 0; }, 10000);
    widget->removeEventFilter(&paint);
    return painted;
}

QString CountShown(const QWidget* window) {
    return window->findChild<QLabel*>(QStringLiteral("HistoryCount"))->text();
}

QString AllShown() {
    return QStringLiteral("%1 entries").arg(kHistoryEntries);
}

// The first showing of the History window, as View > History makes it, on a history not yet
// opened: from making the window until its list is painted (which opens the database and
// reads the newest entries), and until every entry is listed (the older ones are read on the
// history's thread meanwhile).
void HistoryOpenWindow(benchmark::State& state) {
    const QString path = HistoryDatabase();
    std::vector<double>& runs = samples["HistoryOpenWindow"];
    std::vector<double>& wholes = samples["HistoryWholeList"];
    for (auto _ : state) {
        PatchHistory::UseDatabase(path);
        const auto start = SteadyClock::now();
        auto* window = new HistoryWindow(Form1, PatchHistory::Instance());
        auto* table = window->findChild<QTableView*>(QStringLiteral("HistoryTable"));
        const bool painted = ShowUntilWidgetPainted(window, table->viewport());
        runs.push_back(SecondsBetween(start, SteadyClock::now()));
        state.SetIterationTime(runs.back());
        const bool whole = RunEventsUntil([&] { return CountShown(window) == AllShown(); }, 10000);
        wholes.push_back(SecondsBetween(start, SteadyClock::now()));
        const QString shown = CountShown(window);
        delete window;
        if (!painted || !whole) {
            state.SkipWithError(("the list was not shown whole: " + shown).toStdString().c_str());
            break;
        }
    }
}

// Typing into the window's patch name box: from the text changing until the list of the
// entries found is painted. The texts find many entries, a few, and none.
void HistorySearch(benchmark::State& state) {
    PatchHistory::UseDatabase(HistoryDatabase());
    auto* window = new HistoryWindow(Form1, PatchHistory::Instance());
    auto* table = window->findChild<QTableView*>(QStringLiteral("HistoryTable"));
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("HistorySearch"));
    ShowUntilWidgetPainted(window, table->viewport());
    if (!RunEventsUntil([&] { return CountShown(window) == AllShown(); }, 10000)) {
        state.SkipWithError("the list was not shown whole");
        delete window;
        return;
    }
    const char* const texts[] = {"p", "pi", "pia", "piano", "gig 1", "rehearsal", "zz", "b"};
    std::vector<double>& runs = samples["HistorySearch"];
    size_t next = 0;
    std::set<QString> counts;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        search->setText(QString::fromLatin1(texts[next++ % std::size(texts)]));
        const bool painted = RunUntilWidgetPainted(table->viewport());
        runs.push_back(SecondsBetween(start, SteadyClock::now()));
        state.SetIterationTime(runs.back());
        counts.insert(CountShown(window));
        if (!painted) {
            state.SkipWithError("the list was not painted after a search");
            break;
        }
    }
    delete window;
    // Between them the texts found all sorts: not every search the same count.
    if (counts.size() < 4)
        state.SkipWithError("the searches did not find different entries");
}

// The offscreen platform says for every dialog shown that it cannot pass size hints on;
// that is noise between the figures. Everything else goes where it went.
QtMessageHandler formerMessageHandler = nullptr;
void QuietSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    if (formerMessageHandler)
        formerMessageHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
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
BENCHMARK(PaceDump)->Name("PaceDumpInPieces")->Arg(256)->Iterations(5)->UseManualTime();
BENCHMARK(PaceDump)->Name("PaceDumpWhole")->Arg(0)->Iterations(5)->UseManualTime();
BENCHMARK(PaceDumpInWindow)
    ->Name("PaceDumpInWindowInPieces")
    ->Arg(256)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK(PaceDumpInWindow)->Name("PaceDumpInWindowWhole")->Arg(0)->Iterations(5)->UseManualTime();
BENCHMARK(JackDumpToPatchSet)->Iterations(21)->UseManualTime();
BENCHMARK(WaitUnderFlood)->Name("FloodUnheard")->Arg(0)->Iterations(3)->UseManualTime();
BENCHMARK(WaitUnderFlood)->Arg(1)->Iterations(3)->UseManualTime();
BENCHMARK(WaitUnderJackFlood)->Iterations(3)->UseManualTime();
BENCHMARK(HistoryOpenWindow)->Iterations(9)->UseManualTime();
BENCHMARK(HistorySearch)->Iterations(24)->UseManualTime();

int main(int argc, char* argv[]) {
    const bool showBare = argc == 2 && std::string(argv[1]) == "--show-bare";
    if (!showBare)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    formerMessageHandler = qInstallMessageHandler(QuietSizeHints);
    QApplication application(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--start-editor")
        return StartAndReport(true);
    if (argc == 2 && std::string(argv[1]) == "--start-bare")
        return StartAndReport(false);
    if (showBare) {
        // An empty window of the editor's size on the real display, until it is closed or
        // stopped: the baseline that bench/peer-startup.py launches beside the editor.
        QMainWindow window;
        window.resize(733, 505);
        window.show();
        return QApplication::exec();
    }
    QTemporaryDir folder;
    scratch = &folder;
    // What the benchmarks open, save, send and receive is kept in a history of their own,
    // never in the user's.
    PatchHistory::UseDatabase(folder.filePath(QStringLiteral("history.sqlite")));
    CreateApplicationWindows();
    ShowUntilPainted(Form1);
    {
        QFile file(ImagePath());
        file.open(QIODevice::WriteOnly);
        const Bytes image =
            BuildAllPatchesImage(FullPatchSet(Form1->inputButtons(), Form1->outputButtons()));
        file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    }
    Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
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
    // The all-patches dump paced to a transport against its wire time: no run ever faster than
    // the wire, and the median close to it (a busy machine makes single runs late).
    const double wireSeconds = double(WireMicros(kAllPatchesImageSize)) / 1e6;
    const struct {
        const char* figure;
        const char* benchmark;
        const char* runs;
    } pacings[] = {
        {"4158-byte dump paced / wire, 256 pieces", "PaceDumpInPieces", "PaceDump/256"},
        {"  the same, whole and held (JACK)", "PaceDumpWhole", "PaceDump/0"},
        {"  Send All Patches in the window, pieces", "PaceDumpInWindowInPieces",
         "PaceDumpInWindow/256"},
        {"  the same, whole and held (JACK)", "PaceDumpInWindowWhole", "PaceDumpInWindow/0"},
    };
    for (const auto& p : pacings) {
        if (reporter.errors.count(p.benchmark)) {
            ++misses;
            std::printf("%-40s %8s %8s FAILED (%s)\n", p.figure, "-", "1.0-1.1",
                        reporter.errors[p.benchmark].c_str());
            continue;
        }
        const std::vector<double>& runs = samples[p.runs];
        if (runs.empty())
            continue; // filtered out on the command line
        const double ratio = Median(runs) / wireSeconds;
        const double fastest = *std::min_element(runs.begin(), runs.end()) / wireSeconds;
        const double slowest = *std::max_element(runs.begin(), runs.end()) / wireSeconds;
        const bool met = fastest >= 1.0 && ratio <= 1.1;
        misses += !met;
        std::printf("%-40s %8.4f %8s %s (median of %zu, %.4f to %.4f; wire %.5f s)\n", p.figure,
                    ratio, "1.0-1.1", met ? "ok" : "MISSED", runs.size(), fastest, slowest,
                    wireSeconds);
    }
    // The same dump over the kernel's own sequencer, as the last run of AlsaKernelTest measured
    // it in the virtual machine (by the raw MIDI reader's time stamps): the median piece
    // against its wire time, and the whole dump.
    {
        const char* figure = "  over the kernel (AlsaKernelTest)";
        QFile file(QStringLiteral(QUELM_KERNEL_PACING_FILE));
        double median = 0, whole = 0;
        int tries = 0;
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text) ||
            std::sscanf(file.readAll().constData(), "%lf %lf %d", &median, &whole, &tries) != 3) {
            std::printf("%-40s %8s %8s SKIPPED: not measured here yet (ctest -R AlsaKernelTest "
                        "leaves %s)\n",
                        figure, "-", "<= 1.2", QUELM_KERNEL_PACING_FILE);
        } else {
            const bool met = median <= 1.2;
            misses += !met;
            std::printf("%-40s %8.4f %8s %s (median piece, best of %d tries; whole dump %.4f; "
                        "measured %s)\n",
                        figure, median, "<= 1.2", met ? "ok" : "MISSED", tries, whole,
                        qPrintable(QFileInfo(file).lastModified().toUTC().toString(
                            QStringLiteral("yyyy-MM-dd hh:mm 'UTC'"))));
        }
    }
    const std::string jackRun = "JackDumpToPatchSet";
    if (skipped.count(jackRun)) {
        std::printf("%-40s %8s %8s SKIPPED: %s\n", "dump over JACK to patch set changed, ms", "-",
                    "< 16", skipped[jackRun].c_str());
    } else if (reporter.errors.count(jackRun)) {
        ++misses;
        std::printf("%-40s %8s %8s FAILED (%s)\n", "dump over JACK to patch set changed, ms", "-",
                    "< 16", reporter.errors[jackRun].c_str());
    } else if (!samples[jackRun].empty()) {
        const std::vector<double>& runs = samples[jackRun];
        const double ms = Median(runs) * 1000;
        const double worst = *std::max_element(runs.begin(), runs.end()) * 1000;
        misses += ms >= 16;
        std::printf("%-40s %8.3f %8s %s (median of %zu; slowest %.3f ms)\n",
                    "dump over JACK to patch set changed, ms", ms, "< 16",
                    ms < 16 ? "ok" : "MISSED", runs.size(), worst);
    }
    // The flood: the window thread's share of one core per 1,000 messages a second.
    if (reporter.errors.count("WaitUnderFlood")) {
        ++misses;
        std::printf("%-40s %8s %8s FAILED (%s)\n", "flood while waiting, % core per 1000/s", "-",
                    "< 5", reporter.errors["WaitUnderFlood"].c_str());
    } else if (!samples["WaitUnderFlood"].empty()) {
        // Processor seconds per message, times 1,000 messages a second, as a percentage.
        const double share = Median(samples["WaitUnderFlood"]) / 20000 * 1000 * 100;
        misses += share >= 5;
        std::printf("%-40s %8.3f %8s %s (window thread %.0f ms for 20,000 messages in 2 s",
                    "flood while waiting, % core per 1000/s", share, "< 5",
                    share < 5 ? "ok" : "MISSED", Median(samples["WaitUnderFlood"]) * 1000);
        if (!samples["FloodUnheard"].empty())
            std::printf("; the queued calls alone %.0f ms", Median(samples["FloodUnheard"]) * 1000);
        std::printf(")\n");
    }
    const std::string jackFlood = "WaitUnderJackFlood";
    if (skipped.count(jackFlood)) {
        std::printf("%-40s %8s %8s SKIPPED: %s\n", "  the same over JACK", "-", "< 5",
                    skipped[jackFlood].c_str());
    } else if (reporter.errors.count(jackFlood)) {
        ++misses;
        std::printf("%-40s %8s %8s FAILED (%s)\n", "  the same over JACK", "-", "< 5",
                    reporter.errors[jackFlood].c_str());
    } else if (!samples[jackFlood].empty()) {
        const double share = Median(samples[jackFlood]) / 20000 * 1000 * 100;
        misses += share >= 5;
        std::printf("%-40s %8.3f %8s %s (window thread %.0f ms for 20,000 messages in 2 s)\n",
                    "  the same over JACK", share, "< 5", share < 5 ? "ok" : "MISSED",
                    Median(samples[jackFlood]) * 1000);
    }
    // The history on 10,000 entries: the window's first showing and a search, in ms.
    const struct {
        const char* figure;
        const char* benchmark;
        double limit;
    } histories[] = {{"History window on 10,000 entries, ms", "HistoryOpenWindow", 100},
                     {"  search by patch name, ms", "HistorySearch", 50}};
    for (const auto& h : histories) {
        if (reporter.errors.count(h.benchmark)) {
            ++misses;
            std::printf("%-40s %8s %8.0f FAILED (%s)\n", h.figure, "-", h.limit,
                        reporter.errors[h.benchmark].c_str());
            continue;
        }
        const std::vector<double>& runs = samples[h.benchmark];
        if (runs.empty())
            continue; // filtered out on the command line
        const double ms = Median(runs) * 1000;
        const double worst = *std::max_element(runs.begin(), runs.end()) * 1000;
        misses += ms >= h.limit;
        std::printf("%-40s %8.3f %8.0f %s (median of %zu; slowest %.3f ms)\n", h.figure, ms,
                    h.limit, ms < h.limit ? "ok" : "MISSED", runs.size(), worst);
    }
    if (const std::vector<double>& wholes = samples["HistoryWholeList"]; !wholes.empty())
        std::printf("%-40s %8.3f %8s (median of %zu; slowest %.3f ms; the newest %d show "
                    "first)\n",
                    "  every entry listed, ms", Median(wholes) * 1000, "-", wholes.size(),
                    *std::max_element(wholes.begin(), wholes.end()) * 1000,
                    HistoryWindow::kFirstEntries);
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
