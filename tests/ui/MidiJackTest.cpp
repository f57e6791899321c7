// The system transport against a real JACK server (the dummy backend, started by the test
// fixture): dumps of both sizes sent from the editor's side reach an outside client byte for
// byte, and dumps that client sends reach the dump receiver. Without a server, there is no
// MIDI system and nothing is written to standard error.

#include "JackPeer.h"
#include "files/SysExImage.h"
#include "midi/DumpReceiver.h"
#include "midi/MidiStream.h"
#include "midi/Pacer.h"
#include "midi/SystemMidiTransport.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <unistd.h>

#include <atomic>

namespace {

// Each patch differs from the others, so a patch in the wrong slot or a mixed-up dump shows. Index
// 7, for example, gets the name "PATCH 8", transposition 7 and channel 7. The channel wraps at 16,
// so index 17 gets channel 1.
PatchSet SampleSet() {
    PatchSet set;
    for (size_t p = 0; p < kPatchCount; ++p) {
        set[p].patchName = "PATCH " + std::to_string(p + 1);
        set[p].procA.setTranspose(static_cast<int>(p));
        set[p].procB.setProcessingChannel(static_cast<int>(p % 16));
    }
    return set;
}

MidiPort Jack(const std::string& name) {
    return {MidiPort::System::Jack, QString::fromStdString(name)};
}

} // namespace

// The tests share no fixture object: each makes its own peers and transport. The peers are
// declared before the transport, so the transport is destroyed first, while the clients it was
// connected to still exist.
class MidiJackTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // JACK falls back to its default server when this variable is unset, which could be the
        // user's own. A failure in initTestCase keeps Qt Test from running the tests after it.
        if (qEnvironmentVariableIsEmpty("JACK_DEFAULT_SERVER"))
            QFAIL("JACK_DEFAULT_SERVER names no test server");
    }

    void listsOtherClientsPortsButNotItsOwn() {
        JackPeer peer("quelm-test-peer");
        QVERIFY(peer.Ready());
        SystemMidiTransport transport;
        QVERIFY(transport.HasMidiSystem());
        const QList<MidiPort> destinations = transport.Destinations();
        const QList<MidiPort> sources = transport.Sources();
        QVERIFY(destinations.contains(Jack(peer.Name() + ":in")));
        QVERIFY(sources.contains(Jack(peer.Name() + ":out")));
        // Both directions are checked, since the editor's client could show up as a source as well
        // as a destination.
        for (const QList<MidiPort>* list : {&destinations, &sources})
            for (const MidiPort& port : *list)
                QVERIFY2(!port.name.startsWith(QLatin1String("quelm-editor")),
                         qPrintable(port.name));
        QCOMPARE(destinations.first().Label().left(6), QStringLiteral("JACK: "));
    }

    // To the port chosen by its name, not to another one listed before it.
    void sendsBothDumpSizesByteForByteNoFasterThanTheWire() {
        // Registered before the wanted peer, so taking the first port instead of the named one
        // would deliver here; the last check of this test requires that nothing did.
        JackPeer other("quelm-test-other");
        JackPeer peer("quelm-test-peer");
        QVERIFY(other.Ready() && peer.Ready());
        SystemMidiTransport transport;
        transport.OpenDestination(Jack(peer.Name() + ":in"));
        QCOMPARE(transport.PieceSize(), size_t{0}); // JACK takes SysEx whole
        const PatchSet set = SampleSet();
        const Bytes one = BuildSinglePatchImage(set[3]);
        const Bytes all = BuildAllPatchesImage(set);
        Pacer pacer(transport.PieceSize());
        SteadyWireClock clock;
        const int64_t start = clock.NowMicros();
        for (const Bytes* dump : {&one, &all})
            SendPaced(pacer, clock, *dump,
                      [&](const uint8_t* data, size_t size) { transport.Send(data, size); });
        // A lower bound only: the two dumps make 4249 bytes, and at MIDI's 31,250 bits a second
        // with ten bits to a byte, 320 microseconds each, that is about 1.36 seconds. The clock is
        // read once SendPaced has returned for both.
        QVERIFY(clock.NowMicros() - start >= WireMicros(91 + 4158));
        // Waits for the count first, because delivery goes on after Send returns and the lines
        // below index into the list.
        QTRY_COMPARE(peer.Received().size(), size_t{2});
        QVERIFY(peer.Received()[0].bytes == one);
        QVERIFY(peer.Received()[1].bytes == all);
        QVERIFY(other.Received().empty());
    }

    // A message sent right after the destination was chosen, every time to the other of two
    // clients, reaches the one chosen: none is lost while the server takes in the connection.
    void aMessageSentRightAfterChoosingTheDestinationArrives() {
        JackPeer first("quelm-test-first");
        JackPeer second("quelm-test-second");
        QVERIFY(first.Ready() && second.Ready());
        SystemMidiTransport transport;
        const Bytes one = BuildSinglePatchImage(SampleSet()[1]);
        constexpr int kSends = 12;
        for (int i = 0; i < kSends; ++i) {
            // Even rounds go to the first client and odd ones to the second, so every send follows
            // a change of destination.
            transport.OpenDestination(Jack((i % 2 ? second : first).Name() + ":in"));
            transport.Send(one.data(), one.size());
        }
        // A lost message keeps the sum below 12 until the wait runs out. One message that reached
        // the wrong client would still give 12 but split it 7 to 5, which the next check catches.
        QTRY_COMPARE(first.Received().size() + second.Received().size(), size_t{kSends});
        QCOMPARE(first.Received().size(), size_t{kSends / 2});
        for (const JackPeer::Event& event : first.Received())
            QVERIFY(event.bytes == one);
    }

    // From the source chosen by its name only, handed to the window's thread: the server's
    // threads never run the editor's code.
    void feedsDumpsFromAnOutsideClientIntoTheReceiver() {
        JackPeer other("quelm-test-other");
        JackPeer peer("quelm-test-peer");
        QVERIFY(other.Ready() && peer.Ready());
        SystemMidiTransport transport;
        QSignalSpy received(&transport, &MidiTransport::Received);
        std::atomic<int> offThread{0};
        // The direct connection runs this in whichever thread emits the signal. An automatic one
        // would be queued to the test's thread and hide an emission from a server thread. The
        // counter is atomic because it may then be changed from outside this thread.
        connect(
            &transport, &MidiTransport::Received, this,
            [&] { offThread += QThread::currentThread() != thread(); }, Qt::DirectConnection);
        transport.OpenSource(Jack(peer.Name() + ":out"));
        // Sent once the source is open. If it got through, it would be an extra message below and
        // upset their count or order.
        other.Send({0xF0, 0x43, 0x00, 0xF7});
        const PatchSet set = SampleSet();
        const Bytes one = BuildSinglePatchImage(set[7]);
        const Bytes all = BuildAllPatchesImage(set);
        Bytes wrong = one;
        // Two data bytes go in before the closing F7, making 93 bytes instead of 91. The message
        // is still properly framed, so it is its length that has to be judged.
        wrong.insert(wrong.end() - 1, {0x00, 0x00});
        // The cast gives the braced list a single element type; a plain &wrong is a pointer to
        // non-const, and the type could not be deduced.
        for (const Bytes* dump : {&one, &all, static_cast<const Bytes*>(&wrong)})
            peer.Send(*dump);
        // A MIDI timing clock, a complete message of one byte; it becomes the fourth message.
        peer.Send({0xF8});

        std::vector<MidiMessage> messages;
        MidiMessageAssembler assembler;
        // The lambda runs again at each poll. The assembler and the messages live outside it, so a
        // message split over several arrivals can be completed in a later poll. It accepts more
        // than four, leaving the exact count to the check after it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QList<QVariant>& arrival : received) {
                    const QByteArray bytes = arrival.at(0).toByteArray();
                    assembler.Feed(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   size_t(bytes.size()),
                                   [&](MidiMessage m) { messages.push_back(std::move(m)); });
                }
                // Without this, the next poll would feed the same arrivals to the assembler again.
                received.clear();
                return messages.size() >= 4;
            }(),
            5000);
        QCOMPARE(messages.size(), size_t{4});
        const DumpVerdict first = JudgeDumpMessage(DumpKind::OnePatch, messages[0]);
        QCOMPARE(first.outcome, DumpVerdict::Outcome::Accepted);
        // Index 7 of the sample set; the name comes back padded with spaces to ten characters.
        QCOMPARE(DecodeDeviceName(first.image.records[0].data()), std::string("PATCH 8   "));
        const DumpVerdict second = JudgeDumpMessage(DumpKind::AllPatches, messages[1]);
        QCOMPARE(second.outcome, DumpVerdict::Outcome::Accepted);
        QCOMPARE(second.image.records.size(), size_t{50});
        QVERIFY(messages[1].bytes == all);
        const DumpVerdict third = JudgeDumpMessage(DumpKind::OnePatch, messages[2]);
        QCOMPARE(third.outcome, DumpVerdict::Outcome::Ignored);
        QVERIFY(third.reason.find("93 bytes") != std::string::npos);
        QCOMPARE(JudgeDumpMessage(DumpKind::OnePatch, messages[3]).outcome,
                 DumpVerdict::Outcome::Passed);
        QCOMPARE(offThread.load(), 0);
        transport.CloseSource();
    }

    // A port with an alias is listed by it, beside its own name, and found by it: the
    // alias names the hardware a system port stands for. A port without one keeps its name.
    void aPortWithAnAliasIsListedAndFoundByIt() {
        JackPeer peer("quelm-test-aliased");
        QVERIFY(peer.Ready());
        QVERIFY(peer.Alias("out", "alsa_pcm:UM-ONE/midi_capture_1"));
        SystemMidiTransport transport;
        const QList<MidiPort> sources = transport.Sources();
        const QList<MidiPort> destinations = transport.Destinations();
        // Gives a port with an empty name when none matches, which the checks below use to mean
        // "not listed".
        const auto named = [](const QList<MidiPort>& ports, const QString& name) {
            for (const MidiPort& port : ports)
                if (port.name == name)
                    return port;
            return MidiPort{};
        };
        const MidiPort aliased = named(sources, QStringLiteral("alsa_pcm:UM-ONE/midi_capture_1"));
        QCOMPARE(aliased.Label(),
                 QStringLiteral("JACK: alsa_pcm:UM-ONE/midi_capture_1 (quelm-test-aliased:out)"));
        QVERIFY(named(sources, QStringLiteral("quelm-test-aliased:out")).name.isEmpty());
        const MidiPort plain = named(destinations, QStringLiteral("quelm-test-aliased:in"));
        QCOMPARE(plain.Label(), QStringLiteral("JACK: quelm-test-aliased:in"));

        QSignalSpy received(&transport, &MidiTransport::Received);
        transport.OpenSource(aliased);
        peer.Send({0xF0, 0x43, 0x10, 0xF7});
        QTRY_VERIFY(!received.isEmpty());
        QCOMPARE(received[0][0].toByteArray(), QByteArray("\xF0\x43\x10\xF7", 4));
        transport.CloseSource();

        // The same with a destination found by its alias.
        QVERIFY(peer.Alias("in", "alsa_pcm:UM-ONE/midi_playback_1"));
        // Listed again, because the list taken above dates from before this alias was set.
        const MidiPort out =
            named(transport.Destinations(), QStringLiteral("alsa_pcm:UM-ONE/midi_playback_1"));
        QVERIFY(!out.name.isEmpty());
        transport.OpenDestination(out);
        const uint8_t message[] = {0xF0, 0x00, 0x00, 0x07, 0xF7};
        transport.Send(message, sizeof message);
        QTRY_COMPARE(peer.Received().size(), size_t{1});
        QVERIFY(peer.Received()[0].bytes == std::vector<uint8_t>(message, message + 5));
    }

    void aMissingPortIsNamed() {
        SystemMidiTransport transport;
        // Makes sure that the errors below come from the missing port and not from a missing MIDI
        // system.
        QVERIFY(transport.HasMidiSystem());
        for (bool output : {true, false}) {
            try {
                if (output)
                    transport.OpenDestination(Jack("nobody-here:in"));
                else
                    transport.OpenSource(Jack("nobody-here:out"));
                QFAIL("a missing port was opened");
            } catch (const MidiError& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("nobody-here")),
                         e.what());
            }
        }
    }

    // No sequencer here and no server of that name: no MIDI system, and the libraries say
    // nothing on standard error.
    void withoutAServerThereIsNoMidiSystemAndNoNoise() {
        const QByteArray server = qgetenv("JACK_DEFAULT_SERVER");
        // The process id keeps the name apart from that of a server another run might have
        // started.
        qputenv("JACK_DEFAULT_SERVER", "quelm-midi-nobody-" + QByteArray::number(getpid()));
        QTemporaryFile capture;
        QVERIFY(capture.open());
        // Anything already buffered goes to the real standard error, not into the capture.
        fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        dup2(capture.handle(), STDERR_FILENO);
        bool has = true;
        {
            // The inner scope destroys the transport while the capture is still on, so output from
            // its closing counts too.
            SystemMidiTransport transport;
            has = transport.HasMidiSystem() || !transport.Destinations().isEmpty();
        }
        fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        // Standard error and the variable are put back before the first check on the results,
        // since a failing QVERIFY returns at once and would leave both changed for whatever runs
        // next.
        qputenv("JACK_DEFAULT_SERVER", server);
        QVERIFY(!has);
        // The duplicated descriptor shares its file position with the capture, so any output has
        // moved it to the end.
        capture.seek(0);
        const QByteArray noise = capture.readAll();
        QVERIFY2(noise.isEmpty(), noise.constData());
    }
};

// Runs with a QCoreApplication and no GUI; its event loop is what the QTRY waits turn while
// messages come in.
QTEST_GUILESS_MAIN(MidiJackTest)
#include "MidiJackTest.moc"
