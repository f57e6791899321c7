// The editor over the kernel's own ALSA sequencer, inside the virtual machine that
// scripts/kernel-vm.sh boots (snd-virmidi: each virtual device is a sequencer port on one side
// and a raw MIDI device, /dev/snd/midiC0D<n>, on the other, as a USB MIDI interface is).
// The main window's commands, pressed as keys, send to VirMIDI 0-0 while a raw MIDI reader on
// hw:0,0 stands for the patch bay; a raw MIDI writer on hw:0,1 plays the patch bay's dumps
// into VirMIDI 0-1 while the editor waits. A second sequencer client, subscribed with aconnect,
// watches the same traffic.

#include "WindowFixture.h"
#include "files/SysExImage.h"
#include "midi/MidiSession.h"
#include "midi/Pacer.h"
#include "midi/SystemMidiTransport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <alsa/asoundlib.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace Fixture;

namespace {

QByteArray ToBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Reads what a virtual device's sequencer port was sent, as the patch bay's MIDI input would,
// with the moment the kernel put each run of bytes into the device's buffer (its own time
// stamp, on the monotonic clock), however late this thread got to read them.
class RawReader {
  public:
    struct Read {
        int64_t micros;
        qsizetype offset;
        qsizetype size;
    };

    explicit RawReader(const char* device) {
        if (snd_rawmidi_open(&in_, nullptr, device, SND_RAWMIDI_NONBLOCK) < 0)
            qFatal("cannot open %s for reading", device);
        snd_rawmidi_params_t* params;
        snd_rawmidi_params_alloca(&params);
        snd_rawmidi_params_current(in_, params);
        snd_rawmidi_params_set_buffer_size(in_, params, 65536); // no overrun while reading late
        snd_rawmidi_params_set_read_mode(in_, params, SND_RAWMIDI_READ_TSTAMP);
        snd_rawmidi_params_set_clock_type(in_, params, SND_RAWMIDI_CLOCK_MONOTONIC);
        if (snd_rawmidi_params(in_, params) < 0)
            qFatal("%s does not time-stamp what it reads", device);
        thread_ = std::thread([this] { Run(); });
    }
    ~RawReader() {
        stop_ = true;
        thread_.join();
        if (in_)
            snd_rawmidi_close(in_);
    }

    QByteArray Bytes() const {
        QMutexLocker lock(&mutex_);
        return bytes_;
    }
    std::vector<Read> Reads() const {
        QMutexLocker lock(&mutex_);
        return reads_;
    }
    qsizetype Size() const { return Bytes().size(); }

  private:
    void Run() {
        pollfd fds[4];
        const int count = snd_rawmidi_poll_descriptors(in_, fds, 4);
        uint8_t buffer[8192];
        while (!stop_) {
            if (poll(fds, static_cast<nfds_t>(count), 20) <= 0)
                continue;
            // Each call returns the bytes of one time stamp; the library keeps the rest.
            timespec stamp{};
            ssize_t got;
            while ((got = snd_rawmidi_tread(in_, &stamp, buffer, sizeof buffer)) > 0) {
                const int64_t at = int64_t(stamp.tv_sec) * 1000000 + stamp.tv_nsec / 1000;
                QMutexLocker lock(&mutex_);
                reads_.push_back({at, bytes_.size(), qsizetype(got)});
                bytes_.append(reinterpret_cast<const char*>(buffer), qsizetype(got));
            }
            if (got < 0 && got != -EAGAIN) {
                // The device went: let go of it, as the kernel waits for every user to close
                // it before the driver is gone.
                snd_rawmidi_close(in_);
                in_ = nullptr;
                return;
            }
        }
    }

    snd_rawmidi_t* in_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable QMutex mutex_;
    QByteArray bytes_;
    std::vector<Read> reads_;
};

// Writes into a virtual device's raw side, as the patch bay's MIDI output would; what is
// written comes out of its sequencer port.
class RawWriter {
  public:
    explicit RawWriter(const char* device) {
        if (snd_rawmidi_open(nullptr, &out_, device, 0) < 0)
            qFatal("cannot open %s for writing", device);
    }
    ~RawWriter() { snd_rawmidi_close(out_); }

    // pieceSize 0 writes all at once; otherwise piece by piece, each after the wire time of
    // the one before.
    void Write(const QByteArray& bytes, qsizetype pieceSize = 0) {
        const qsizetype step = pieceSize == 0 ? bytes.size() : pieceSize;
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            const qsizetype size = std::min(step, bytes.size() - at);
            if (snd_rawmidi_write(out_, bytes.constData() + at, size_t(size)) != size)
                qFatal("raw MIDI write failed");
            snd_rawmidi_drain(out_);
            if (pieceSize != 0)
                QThread::usleep(static_cast<unsigned long>(WireMicros(size_t(size))));
        }
    }

  private:
    snd_rawmidi_t* out_ = nullptr;
};

// Another sequencer client with one port that takes what it is subscribed to, each event
// turned back into MIDI bytes; SysEx events are kept as they came, one per piece.
class Monitor {
  public:
    static constexpr char kName[] = "Quelm Test Monitor";

    Monitor() {
        if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
            qFatal("no sequencer");
        snd_seq_set_client_name(seq_, kName);
        snd_seq_set_client_pool_input(seq_, 2000);
        snd_seq_create_simple_port(seq_, "watch",
                                   SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                   SND_SEQ_PORT_TYPE_APPLICATION);
        snd_midi_event_new(16, &decoder_);
        snd_midi_event_no_status(decoder_, 1);
        thread_ = std::thread([this] { Run(); });
    }
    ~Monitor() {
        stop_ = true;
        thread_.join();
        snd_midi_event_free(decoder_);
        snd_seq_close(seq_);
    }

    QString Address() const { return QStringLiteral("%1:0").arg(snd_seq_client_id(seq_)); }
    QByteArray Bytes() const {
        QMutexLocker lock(&mutex_);
        return bytes_;
    }
    QList<QByteArray> SysExPieces() const {
        QMutexLocker lock(&mutex_);
        return pieces_;
    }

  private:
    void Run() {
        const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
        std::vector<pollfd> fds(static_cast<size_t>(count));
        snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(count), POLLIN);
        while (!stop_) {
            if (poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            snd_seq_event_t* event = nullptr;
            while (snd_seq_event_input(seq_, &event) >= 0 && event) {
                QMutexLocker lock(&mutex_);
                if (event->type == SND_SEQ_EVENT_SYSEX) {
                    const QByteArray piece(static_cast<const char*>(event->data.ext.ptr),
                                           qsizetype(event->data.ext.len));
                    pieces_.append(piece);
                    bytes_ += piece;
                    continue;
                }
                unsigned char buffer[16];
                const long size = snd_midi_event_decode(decoder_, buffer, sizeof buffer, event);
                if (size > 0)
                    bytes_.append(reinterpret_cast<const char*>(buffer), qsizetype(size));
            }
        }
    }

    snd_seq_t* seq_ = nullptr;
    snd_midi_event_t* decoder_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable QMutex mutex_;
    QByteArray bytes_;
    QList<QByteArray> pieces_;
};

// Subscribes one port to another with ALSA's own tool, as a user would.
void Aconnect(const QString& from, const QString& to) {
    QProcess aconnect;
    aconnect.start(QStringLiteral("aconnect"), {from, to});
    if (!aconnect.waitForFinished(10000) || aconnect.exitCode() != 0)
        qFatal("aconnect %s %s failed: %s", qPrintable(from), qPrintable(to),
               aconnect.readAllStandardError().constData());
}

// The sequencer address of the editor's port that sends (output) or the one that listens.
QString EditorPort(bool output) {
    snd_seq_t* seq = nullptr;
    snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    const unsigned wanted = output ? SND_SEQ_PORT_CAP_SUBS_READ : SND_SEQ_PORT_CAP_SUBS_WRITE;
    QString found;
    snd_seq_client_info_set_client(client, -1);
    while (found.isEmpty() && snd_seq_query_next_client(seq, client) >= 0) {
        if (!QString::fromUtf8(snd_seq_client_info_get_name(client)).startsWith("Quelm Editor"))
            continue;
        snd_seq_port_info_set_client(port, snd_seq_client_info_get_client(client));
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            if ((caps & wanted) && !(caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                found = QStringLiteral("%1:%2")
                            .arg(snd_seq_port_info_get_client(port))
                            .arg(snd_seq_port_info_get_port(port));
        }
    }
    snd_seq_close(seq);
    return found;
}

// A shell command started as root, not waited for: unbinding a driver waits until every
// program using the device has closed it.
std::unique_ptr<QProcess> Start(const QString& command) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    if (!process->waitForStarted(5000))
        qFatal("cannot start %s", qPrintable(command));
    return process;
}

// The virtual raw MIDI devices, as a USB interface is taken away by unplugging it: its driver
// lets go of the device, and its sequencer client and raw MIDI devices go.
const char kVirmidiDriver[] = "/sys/bus/platform/drivers/snd_virmidi/";
void Unplug(std::unique_ptr<QProcess>& doing) {
    doing = Start(QStringLiteral("echo snd_virmidi.0 > %1unbind").arg(kVirmidiDriver));
}
// Plugs the devices in again, if they were taken away, and waits for them.
void PlugIn() {
    if (access("/dev/snd/midiC0D1", R_OK) == 0)
        return;
    auto doing = Start(QStringLiteral("echo snd_virmidi.0 > %1bind").arg(kVirmidiDriver));
    if (!doing->waitForFinished(10000) || doing->exitCode() != 0)
        qFatal("the virtual raw MIDI devices cannot be bound again");
    for (int i = 0; i < 200 && access("/dev/snd/midiC0D1", R_OK) != 0; ++i)
        QThread::msleep(20);
}

// Runs the event loop as the editor's own does until the condition holds or the time is up.
// (QTest's waits sleep between rounds of events, which would hold the pacing timer back.)
template <typename Condition> bool RunUntil(Condition condition, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(20);
    loop.exec();
    return condition();
}

// In the open MIDI Ports dialog, picks the entry of that list that names the port, and OK.
bool ChoosePort(const char* list, const QString& port) {
    QDialog* dialog = nullptr;
    for (int i = 0; i < 100 && !dialog; ++i) {
        dialog = Shown("MidiPortsForm");
        if (!dialog)
            QTest::qWait(50);
    }
    if (!dialog)
        return false;
    auto* entries = Control<QListWidget>(dialog, list);
    for (int row = 0; row < entries->count(); ++row)
        if (entries->item(row)->text().contains(port)) {
            entries->setCurrentRow(row);
            QTest::mouseClick(Control<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
            return true;
        }
    return false;
}

PatchSet SampleSet(int seed) {
    PatchSet set;
    for (size_t p = 0; p < kPatchCount; ++p) {
        set[p].patchName = "KERNEL " + std::to_string((p + size_t(seed)) % 100);
        set[p].procA.setTranspose(static_cast<int>((p + size_t(seed)) % 24));
        set[p].procB.setProcessingChannel(static_cast<int>((p * 3 + size_t(seed)) % 16));
    }
    return set;
}

// Clock bytes every so many bytes, as a device running its clock while it dumps sends them.
QByteArray WithClock(const QByteArray& bytes, int every) {
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % every == 0)
            out.append(char(0xF8));
        out.append(bytes[i]);
    }
    return out;
}

QByteArray WithoutClock(QByteArray bytes) {
    return bytes.replace(char(0xF8), QByteArray());
}

// When each 256-byte piece of a dump reached the reader, against the wire: fails the test
// when a piece came before the wire could have carried the ones before it. Returns the median
// time from one piece to the next as a multiple of the piece's wire time: a moment the host
// gives to other programs stalls the emulated guest and delays a piece or two, which the
// whole dump's figure (printed too) cannot tell from slow pacing.
double CheckPacing(const std::vector<RawReader::Read>& reads, double& whole) {
    std::vector<int64_t> arrived; // per piece
    for (const RawReader::Read& read : reads)
        for (qsizetype at = read.offset; at < read.offset + read.size; ++at)
            if (at % 256 == 0)
                arrived.push_back(read.micros);
    if (arrived.size() != 17)
        qFatal("the dump came in %zu pieces", arrived.size());
    int64_t closest = INT64_MAX;
    std::vector<double> gaps;
    for (size_t piece = 1; piece < arrived.size(); ++piece) {
        const int64_t behind = arrived[piece] - (arrived[0] + WireMicros(piece * 256));
        closest = std::min(closest, behind);
        if (behind < 0)
            QTest::qFail(qPrintable(QStringLiteral("piece %1 arrived %2 us before the wire had "
                                                   "carried the ones before it")
                                        .arg(piece)
                                        .arg(-behind)),
                         __FILE__, __LINE__);
        gaps.push_back(double(arrived[piece] - arrived[piece - 1]) / double(WireMicros(256)));
    }
    std::sort(gaps.begin(), gaps.end());
    const double median = gaps[gaps.size() / 2];
    const double span = double(arrived.back() - arrived.front());
    const double ratio = span / double(WireMicros((arrived.size() - 1) * 256));
    whole = ratio;
    qInfo("kernel pacing: %zu pieces over %.1f ms, %.3f times the wire (median piece %.3f); "
          "the closest piece came %lld us after the wire had carried the ones before it",
          arrived.size(), span / 1000, ratio, median, static_cast<long long>(closest));
    return median;
}

} // namespace

class AlsaKernelTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // QSKIP's empty variadic part is refused by clang's pedantic warnings, so the skip is
        // spelled out.
        if (access("/dev/snd/seq", R_OK | W_OK) != 0 || access("/dev/snd/midiC0D1", R_OK) != 0) {
            QTest::qSkip("no ALSA sequencer with virtual raw MIDI devices here: run me through "
                         "scripts/kernel-vm.sh",
                         __FILE__, __LINE__);
            return;
        }
    }
    void init() {
        StartEditor();
        SetMidiTransportMaker([] { return std::make_unique<SystemMidiTransport>(); });
    }
    void cleanup() {
        StopEditor();
        PlugIn();
    }

    // F10 then F9: every byte arrives, in order, in pieces of at most 256 bytes; no piece
    // arrives before the wire could have carried the ones before it, and a piece follows the
    // one before within a fifth more than its wire time (the median piece). Every processor
    // cycle of the guest is emulated, so a moment the host gives to other programs shows up
    // as a late piece: the dump goes up to three times, each is checked, the best counts.
    void sendsBothDumpsPacedToTheWire() {
        Patches = SampleSet(3);
        const QByteArray all = ToBytes(BuildAllPatchesImage(Patches));
        Monitor monitor;

        // The port chosen first, so that the monitor watches the editor's output from the
        // first piece on.
        Command("MidiPorts1")->trigger();
        QVERIFY(ChoosePort("OutputList", QStringLiteral("VirMIDI 0-0")));
        QTRY_VERIFY(!Shown("MidiPortsForm"));
        Aconnect(EditorPort(true), monitor.Address());
        std::vector<double> ratios;
        std::vector<double> wholes; // the whole dump against its wire time, per try
        while (ratios.size() < 3 && (ratios.empty() || ratios.back() > 1.2)) {
            RawReader patchBay("hw:0,0");
            ActivateMainWindow();
            QTest::keyClick(Form1, Qt::Key_F10);
            QVERIFY2(
                RunUntil([&] { return patchBay.Size() >= all.size() && !Shown("SendProgress"); },
                         10000),
                qPrintable(QStringLiteral("%1 bytes came").arg(patchBay.Size())));
            QCOMPARE(patchBay.Bytes(), all);
            // The pieces as the sequencer carried them, to the interface and to the monitor.
            const QList<QByteArray> pieces =
                monitor.SysExPieces().mid(17 * qsizetype(ratios.size()));
            QCOMPARE(pieces.size(), qsizetype(17));
            for (const QByteArray& piece : pieces)
                QVERIFY2(piece.size() <= 256, qPrintable(QString::number(piece.size())));
            double whole = 0;
            ratios.push_back(CheckPacing(patchBay.Reads(), whole));
            wholes.push_back(whole);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(*std::min_element(ratios.begin(), ratios.end()) <= 1.2,
                 "a piece took more than 1.2 times its wire time (median) on every try");
        // For quelm-bench, which shows it beside the figure on the steady clock.
        if (const QString to = qEnvironmentVariable("QUELM_KERNEL_PACING"); !to.isEmpty()) {
            QFile file(to);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
            file.write(QStringLiteral("%1 %2 %3\n")
                           .arg(*std::min_element(ratios.begin(), ratios.end()), 0, 'f', 4)
                           .arg(wholes[size_t(std::min_element(ratios.begin(), ratios.end()) -
                                              ratios.begin())],
                                0, 'f', 4)
                           .arg(ratios.size())
                           .toUtf8());
        }

        RawReader patchBay("hw:0,0");
        const QByteArray one =
            ToBytes(BuildSinglePatchImage(Patches[size_t(Form1->currentPatch())]));
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F9);
        QVERIFY(RunUntil([&] { return patchBay.Size() >= one.size(); }, 5000));
        QTest::qWait(300);
        QCOMPARE(patchBay.Bytes(), one);
        QVERIFY(Errors().isEmpty());

        QCOMPARE(monitor.SysExPieces().size(), qsizetype(17 * ratios.size() + 1));
        QCOMPARE(monitor.Bytes(), all.repeated(qsizetype(ratios.size())) + one);
    }

    // Cancel ends the message with F7 after at most the piece that was on its way, and
    // nothing follows it.
    void cancelEndsTheDumpWithinOnePiece() {
        const QByteArray all = ToBytes(BuildAllPatchesImage(Patches));
        RawReader patchBay("hw:0,0");
        QTest::keyClick(Form1, Qt::Key_F10);
        QVERIFY(ChoosePort("OutputList", QStringLiteral("VirMIDI 0-0")));
        QTRY_VERIFY_WITH_TIMEOUT(Shown("SendProgress") && patchBay.Size() >= 1024, 5000);
        auto* progress = Shown("SendProgress");
        const qsizetype before = patchBay.Size();
        QTest::mouseClick(Control<QPushButton>(progress, "CancelButton"), Qt::LeftButton);
        QTRY_VERIFY(!Shown("SendProgress"));
        QTRY_VERIFY(patchBay.Bytes().endsWith(char(0xF7)));
        QTest::qWait(600); // nothing more comes
        const QByteArray got = patchBay.Bytes();
        const qsizetype sent = got.size() - 1;
        QVERIFY2(sent < all.size() && sent % 256 == 0, qPrintable(QString::number(sent)));
        QVERIFY2(sent - before <= 256,
                 qPrintable(QStringLiteral("%1 bytes after Cancel").arg(sent - before)));
        QCOMPARE(got.left(sent), all.left(sent));
        QVERIFY(Errors().isEmpty());
    }

    // Dumps the patch bay plays into the raw side load byte for byte, however they come:
    // whole or paced, with the clock running, after another device's messages. A monitor on
    // the same port sees the same bytes.
    void receivesDumps_data() {
        QTest::addColumn<bool>("allPatches");
        QTest::addColumn<int>("clockEvery"); // 0: no clock
        QTest::addColumn<int>("pieceSize");  // 0: written whole
        QTest::addColumn<bool>("foreignFirst");
        QTest::newRow("all, whole") << true << 0 << 0 << false;
        QTest::newRow("all, whole with clock, after others' messages") << true << 24 << 0 << true;
        QTest::newRow("all, paced with clock") << true << 100 << 256 << false;
        QTest::newRow("one patch, after others' messages") << false << 0 << 0 << true;
        QTest::newRow("one patch, with clock") << false << 10 << 0 << false;
    }
    void receivesDumps() {
        QFETCH(bool, allPatches);
        QFETCH(int, clockEvery);
        QFETCH(int, pieceSize);
        QFETCH(bool, foreignFirst);
        const PatchSet set = SampleSet(allPatches ? 7 : 11);
        const QByteArray dump =
            ToBytes(allPatches ? BuildAllPatchesImage(set) : BuildSinglePatchImage(set[5]));
        QByteArray stream;
        if (foreignFirst)
            stream += QByteArray::fromHex("f04300107f010203f7"
                                          "903c40803c00" // a note
                                          "fe");         // active sensing
        stream += clockEvery ? WithClock(dump, clockEvery) : dump;

        Monitor monitor;
        Aconnect(QStringLiteral("Virtual Raw MIDI 0-1:0"), monitor.Address());
        QTest::keyClick(Form1, allPatches ? Qt::Key_F12 : Qt::Key_F11);
        QVERIFY(ChoosePort("InputList", QStringLiteral("VirMIDI 0-1")));
        QTRY_VERIFY(Shown("DumpWaitForm"));
        RawWriter patchBay("hw:0,1");
        patchBay.Write(stream, pieceSize);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown("DumpWaitForm"), 10000);
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));
        const QByteArray loaded =
            ToBytes(allPatches ? BuildAllPatchesImage(Patches)
                               : BuildSinglePatchImage(Patches[size_t(Form1->currentPatch())]));
        QCOMPARE(loaded, dump);
        // Clock bytes within the dump may come before the SysEx bytes written ahead of them.
        QTRY_COMPARE(WithoutClock(monitor.Bytes()), WithoutClock(stream));
        QCOMPARE(monitor.Bytes().count(char(0xF8)), stream.count(char(0xF8)));
    }

    // The interface going away, unplugged (its driver lets go of it) or disconnected from the
    // editor (aconnect -d), ends a send or a wait at once with a message naming the port. A
    // send so ended is not taken for done, nothing more goes out, and a dump written
    // afterwards is not loaded behind the user's back. Unplugged, the command offers the ports
    // dialog the next time, saying what became of the port.
    void theInterfaceGoingAwayEndsASendOrAWaitAtOnce_data() {
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("unplugged"); // else disconnected
        QTest::addColumn<QString>("what");
        const QString gone = QStringLiteral("is not there any more");
        const QString cut = QStringLiteral("was disconnected from the editor\\.");
        QTest::newRow("send, unplugged") << true << true << gone;
        QTest::newRow("send, disconnected") << true << false << cut;
        QTest::newRow("wait, unplugged") << false << true << gone;
        QTest::newRow("wait, disconnected") << false << false << cut;
    }
    void theInterfaceGoingAwayEndsASendOrAWaitAtOnce() {
        QFETCH(bool, sending);
        QFETCH(bool, unplugged);
        QFETCH(QString, what);
        const QString device =
            sending ? QStringLiteral("VirMIDI 0-0") : QStringLiteral("VirMIDI 0-1");
        Patches = SampleSet(5);
        const PatchSet before = Patches;
        const QByteArray all = ToBytes(BuildAllPatchesImage(Patches));
        std::unique_ptr<RawReader> patchBay;
        if (sending) {
            patchBay = std::make_unique<RawReader>("hw:0,0");
            QTest::keyClick(Form1, Qt::Key_F10);
            QVERIFY(ChoosePort("OutputList", device));
            QVERIFY(RunUntil([&] { return patchBay->Size() >= 256; }, 5000));
        } else {
            QTest::keyClick(Form1, Qt::Key_F12);
            QVERIFY(ChoosePort("InputList", device));
            QTRY_VERIFY(Shown("DumpWaitForm"));
        }
        auto* session = Form1->findChild<MidiSession*>();
        const QString editor = EditorPort(sending);
        std::unique_ptr<QProcess> removing;
        QElapsedTimer clock;
        clock.start();
        if (unplugged)
            Unplug(removing);
        else
            removing = Start(
                sending ? QStringLiteral("aconnect -d %1 'Virtual Raw MIDI 0-0:0'").arg(editor)
                        : QStringLiteral("aconnect -d 'Virtual Raw MIDI 0-1:0' %1").arg(editor));
        const bool ended = RunUntil(
            [&] {
                return !Errors().isEmpty() && !Shown(sending ? "SendProgress" : "DumpWaitForm");
            },
            5000);
        const qint64 took = clock.elapsed();
        const qsizetype arrived = sending ? patchBay->Size() : 0;
        qInfo("ended %lld ms after the removal began%s", static_cast<long long>(took),
              sending
                  ? qPrintable(QStringLiteral(", %1 of %2 bytes sent").arg(arrived).arg(all.size()))
                  : "");
        QVERIFY2(ended, "still going 5 s after the interface went");
        // Most of that is starting a program in the emulated machine, which a loaded host
        // slows down several times; without the watcher it would never end.
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
        QCOMPARE(Errors().size(), 1);
        const QRegularExpression named(QStringLiteral("ALSA port \"[^\"]*%1[^\"]*\" %2")
                                           .arg(QRegularExpression::escape(device), what));
        QVERIFY2(Errors()[0].contains(named), qPrintable(Errors()[0]));
        if (sending) {
            QVERIFY2(Errors()[0].startsWith(QStringLiteral("Sending all patches to ")) &&
                         Errors()[0].contains(QStringLiteral(" stopped. ")),
                     qPrintable(Errors()[0]));
            QVERIFY(!session->Sending());
            QVERIFY2(arrived < all.size(), qPrintable(QString::number(arrived)));
            QCOMPARE(patchBay->Bytes(), all.left(arrived));
            QTest::qWait(300);
            QCOMPARE(patchBay->Size(), arrived); // nothing follows
        } else {
            QVERIFY2(Errors()[0].startsWith(QStringLiteral("The wait for a dump from ")) &&
                         Errors()[0].endsWith(QStringLiteral("\nNothing was loaded.")),
                     qPrintable(Errors()[0]));
        }
        patchBay.reset();
        QVERIFY(removing->state() == QProcess::NotRunning || removing->waitForFinished(10000));
        QCOMPARE(removing->exitCode(), 0);
        if (unplugged) {
            // The command again: the port is not there, so the ports dialog offers another.
            ActivateMainWindow();
            QTest::keyClick(Form1, sending ? Qt::Key_F10 : Qt::Key_F12);
            QTRY_VERIFY(Shown("MidiPortsForm"));
            auto* ports = Shown("MidiPortsForm");
            const QString note = Control<QLabel>(ports, "PortsNote")->text();
            QVERIFY2(
                note.contains(QRegularExpression(
                    QStringLiteral("^ALSA port \"[^\"]*%1\": the port is not there any more\\.")
                        .arg(QRegularExpression::escape(device)))),
                qPrintable(note));
            QTest::mouseClick(Control<QPushButton>(ports, "CancelButton"), Qt::LeftButton);
            QTRY_VERIFY(!Shown("MidiPortsForm"));
            QCOMPARE(Errors().size(), 1);
        }
        if (!sending) {
            PlugIn();
            RawWriter("hw:0,1").Write(ToBytes(BuildAllPatchesImage(SampleSet(9))));
            QTest::qWait(1000);
            QVERIFY(Patches == before);
            QCOMPARE(Errors().size(), 1);
        }
    }

    // Other programs see the editor as one sequencer client with an output and an input port,
    // as aconnect -l lists them, and the client keeps 2000 cells for what comes in (the
    // kernel's default 200 drop a whole dump written at once with clock bytes in it).
    void theEditorIsOneClientWithAnOutputAndAnInput() {
        Command("MidiPorts1")->trigger();
        QTRY_VERIFY(Shown("MidiPortsForm"));
        QTest::mouseClick(Control<QPushButton>(Shown("MidiPortsForm"), "CancelButton"),
                          Qt::LeftButton);
        QProcess aconnect;
        aconnect.start(QStringLiteral("aconnect"), {QStringLiteral("-l")});
        QVERIFY(aconnect.waitForFinished(10000));
        const QString listed = QString::fromUtf8(aconnect.readAllStandardOutput());
        QStringList editors;
        QStringList ports;
        bool editor = false;
        const QRegularExpression client(QStringLiteral("^client (\\d+): '([^']*)'"));
        const QRegularExpression port(QStringLiteral("^\\s+(\\d+) '([^']*)'"));
        for (const QString& line : listed.split('\n')) {
            if (const auto c = client.match(line); c.hasMatch()) {
                editor = c.captured(2).startsWith(QStringLiteral("Quelm Editor"));
                if (editor)
                    editors << c.captured(2);
            } else if (const auto p = port.match(line); p.hasMatch() && editor) {
                ports << p.captured(1) + ' ' + p.captured(2).trimmed();
            }
        }
        QVERIFY2(editors == QStringList{QStringLiteral("Quelm Editor")}, qPrintable(listed));
        QCOMPARE(ports, (QStringList{QStringLiteral("0 out"), QStringLiteral("1 in")}));

        QFile clients(QStringLiteral("/proc/asound/seq/clients"));
        QVERIFY(clients.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString all = QString::fromUtf8(clients.readAll());
        const qsizetype at = all.indexOf(QStringLiteral("\"Quelm Editor\""));
        QVERIFY2(at >= 0, qPrintable(all));
        const QString own = all.mid(at, all.indexOf(QStringLiteral("\nClient "), at) - at);
        const auto pool =
            QRegularExpression(QStringLiteral("Input pool :\\s+Pool size\\s+: (\\d+)")).match(own);
        QVERIFY2(pool.hasMatch(), qPrintable(own));
        QCOMPARE(pool.captured(1).toInt(), 2000);
    }
};

QTEST_MAIN(AlsaKernelTest)
#include "AlsaKernelTest.moc"
