// The Send & Receive commands over an in-memory MIDI system: choosing ports, sending the
// bytes Save writes (paced, with progress and Cancel), refusing values a dump cannot carry,
// waiting for a dump and applying it as File > Open would, and failures that change nothing.

#include "WindowFixture.h"
#include "app/Sorry.h"
#include "files/SysExImage.h"
#include "midi/MidiLog.h"
#include "midi/MidiPortsForm.h"
#include "midi/MidiSession.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace Fixture;

namespace {

MidiPort Jack(const char* name) {
    return {MidiPort::System::Jack, QString::fromLatin1(name)};
}
MidiPort Alsa(const char* name) {
    return {MidiPort::System::Alsa, QString::fromLatin1(name)};
}

QByteArray ToBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The visible top-level window of that name, or null.

// A key pressed in a window goes to the control of it that has the focus.
void PressIn(QWidget* window, Qt::Key key) {
    if (!window)
        qFatal("no window to press a key in");
    QWidget* control = window->focusWidget();
    QTest::keyClick(control ? control : window, key);
}

QByteArray SavedBy(QAction* command) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.syx"));
    FileDialog::SetNextFileName(path);
    command->trigger();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the save wrote nothing");
    return file.readAll();
}

// Waits as the user does after F12 (or F11) with the only source chosen.
QDialog* StartWaiting(Qt::Key key) {
    QTest::keyClick(Form1, key);
    if (QDialog* ports = Shown("MidiPortsForm"))
        PressIn(ports, Qt::Key_Return);
    if (!QTest::qWaitFor([] { return Shown("DumpWaitForm") != nullptr; }))
        qFatal("the wait did not begin");
    return Shown("DumpWaitForm");
}

// A click put into the window's event queue as the window system puts one: the window
// answers it once it has handled everything that came before.
void PostClick(QWidget* widget, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            widget,
            new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

} // namespace

// Notes when each click that a flood feeder stamped was answered by the window.
class ClickClock : public QObject {
  public:
    using Clock = std::chrono::steady_clock;
    std::mutex lock;
    std::vector<Clock::time_point> clicked; // stamped by the feeder, in order
    std::vector<double> answeredAfterMs;    // for each answered click, in order

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            std::lock_guard<std::mutex> hold(lock);
            const size_t index = answeredAfterMs.size();
            if (index < clicked.size())
                answeredAfterMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - clicked[index])
                        .count());
        }
        return false;
    }
    // How long the oldest click not answered yet has waited, in milliseconds; 0 for none.
    double Unanswered() {
        std::lock_guard<std::mutex> hold(lock);
        if (answeredAfterMs.size() >= clicked.size())
            return 0;
        return std::chrono::duration<double, std::milli>(Clock::now() -
                                                         clicked[answeredAfterMs.size()])
            .count();
    }
};

class MidiCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void midiPortsComesFirstInTheMenu() {
        QList<QAction*> items;
        for (QAction* menu : Form1->menuBar()->actions())
            if (menu->text() == QStringLiteral("&Send && Receive"))
                items = menu->menu()->actions();
        QVERIFY(items.size() >= 6);
        QCOMPARE(items[0]->text(), QStringLiteral("&MIDI Ports..."));
        QCOMPARE(items[0]->objectName(), QStringLiteral("MidiPorts1"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2], Command("SendThisPatch1"));
    }

    void portsDialogListsBothSystemsAndTheChoiceLasts() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Alsa("UM-ONE:UM-ONE MIDI 1"), Jack("synth:midi_in")};
        midi->sources = {Jack("system:midi_capture_1")};
        Form1->findChild<QAction*>(QStringLiteral("MidiPorts1"))->trigger();
        auto* ports = Shown<TMidiPortsForm>("MidiPortsForm");
        QVERIFY(ports);
        QCOMPARE(ports->windowTitle(), QStringLiteral("MIDI Ports"));
        auto* outputs = Control<QListWidget>(ports, "OutputList");
        auto* inputs = Control<QListWidget>(ports, "InputList");
        QCOMPARE(outputs->count(), 2);
        QCOMPARE(outputs->item(0)->text(), QStringLiteral("ALSA: UM-ONE:UM-ONE MIDI 1"));
        QCOMPARE(outputs->item(1)->text(), QStringLiteral("JACK: synth:midi_in"));
        QVERIFY(outputs->selectedItems().isEmpty()); // two to choose from: none chosen for you
        QCOMPARE(inputs->selectedItems().size(), 1); // the only source is
        QVERIFY(Control<QPushButton>(ports, "OKButton")->isDefault());

        // A port plugged in while the dialog is open appears on Refresh.
        midi->destinations.append(Jack("late:in"));
        QTest::mouseClick(Control<QPushButton>(ports, "RefreshButton"), Qt::LeftButton);
        QCOMPARE(outputs->count(), 3);

        outputs->setFocus();
        outputs->setCurrentRow(0);
        QTest::keyClick(outputs, Qt::Key_Down); // the user picks the second with the keyboard
        PressIn(ports, Qt::Key_Return);
        QTRY_VERIFY(!Shown("MidiPortsForm"));

        // F9 now sends there without asking again.
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F9);
        QVERIFY(!Shown("MidiPortsForm"));
        QTRY_COMPARE(midi->SentBytes().size(), qsizetype(91));
        QCOMPARE(midi->openDestination->name, QStringLiteral("synth:midi_in"));

        // A port plugged in ahead of the chosen one moves it down the list: the dialog still
        // shows the choice by its name, and the next send goes there.
        midi->destinations.prepend(Jack("new:in"));
        ActivateMainWindow();
        Command("MidiPorts1")->trigger();
        ports = Shown<TMidiPortsForm>("MidiPortsForm");
        QVERIFY(ports);
        outputs = Control<QListWidget>(ports, "OutputList");
        QCOMPARE(outputs->selectedItems().size(), 1);
        QCOMPARE(outputs->selectedItems()[0]->text(), QStringLiteral("JACK: synth:midi_in"));
        PressIn(ports, Qt::Key_Return);
        QTRY_VERIFY(!Shown("MidiPortsForm"));
        midi->openDestination.reset();
        QTest::qWait(60); // the wire is free again
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F9);
        QTRY_VERIFY2(midi->SentBytes().size() == qsizetype(2 * 91),
                     qPrintable(Errors().join('|') + (Shown("MidiPortsForm") ? "ports" : "")));
        QCOMPARE(midi->openDestination->name, QStringLiteral("synth:midi_in"));
        QVERIFY(Errors().isEmpty());
    }

    // The chosen output and input are found again by name in the next run: used at once and
    // selected in the dialog, though they are listed elsewhere and with other numbers. One
    // that is not there is named, listed as not there, and not replaced by another.
    void theChosenPortsAreRememberedAcrossRuns() {
        const MidiPort out{MidiPort::System::Alsa, QStringLiteral("UM-ONE:UM-ONE MIDI 1"),
                           QStringLiteral("UM-ONE MIDI 1 \u2014 UM-ONE (24:0)")};
        const MidiPort in{MidiPort::System::Jack, QStringLiteral("alsa_pcm:UM-ONE/midi_capture_1"),
                          QStringLiteral("alsa_pcm:UM-ONE/midi_capture_1 (system:midi_capture_1)")};
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Jack("synth:in"), out};
        midi->sources = {in, Jack("synth:out")};
        Command("MidiPorts1")->trigger();
        auto* ports = Shown<TMidiPortsForm>("MidiPortsForm");
        QVERIFY(ports);
        Control<QListWidget>(ports, "OutputList")->setCurrentRow(1);
        Control<QListWidget>(ports, "InputList")->setCurrentRow(0);
        PressIn(ports, Qt::Key_Return);
        QTRY_VERIFY(!Shown("MidiPortsForm"));

        // The next run: the interface came back under another client number, listed first.
        StopEditor();
        StartEditor(true);
        MidiPort back = out;
        back.shown = QStringLiteral("UM-ONE MIDI 1 \u2014 UM-ONE (28:0)");
        midi = InstallFakeMidi();
        midi->destinations = {back, Jack("synth:in")};
        midi->sources = {Jack("synth:out"), in};
        QTest::keyClick(Form1, Qt::Key_F9);
        QTRY_COMPARE(midi->SentBytes().size(), qsizetype(91));
        QVERIFY(!Shown("MidiPortsForm"));
        QCOMPARE(midi->openDestination->name, out.name);
        ActivateMainWindow();
        Command("MidiPorts1")->trigger();
        ports = Shown<TMidiPortsForm>("MidiPortsForm");
        QVERIFY(ports);
        for (const auto& [list, label] :
             {std::pair{"OutputList", back.Label()}, std::pair{"InputList", in.Label()}}) {
            const QList<QListWidgetItem*> chosen =
                Control<QListWidget>(ports, list)->selectedItems();
            QCOMPARE(chosen.size(), 1);
            QCOMPARE(chosen[0]->text(), label);
        }
        PressIn(ports, Qt::Key_Escape);
        QTRY_VERIFY(!Shown("MidiPortsForm"));

        // A run without the interface: only one other port, which is not taken instead.
        StopEditor();
        StartEditor(true);
        midi = InstallFakeMidi();
        midi->destinations = {Jack("synth:in")};
        midi->sources = {Jack("synth:out")};
        QTest::keyClick(Form1, Qt::Key_F9);
        QTest::qWait(100);
        QVERIFY(midi->pieces.isEmpty());
        if (auto* offered = Shown<TMidiPortsForm>("MidiPortsForm")) {
            // Offered to choose another: sending needs a port that is there.
            QVERIFY(!Control<QPushButton>(offered, "OKButton")->isEnabled());
            PressIn(offered, Qt::Key_Escape);
            QTRY_VERIFY(!Shown("MidiPortsForm"));
        } else {
            QCOMPARE(Errors().size(), 1);
            QVERIFY2(Errors()[0].contains(out.Label()), qPrintable(Errors()[0]));
        }
        ActivateMainWindow();
        Command("MidiPorts1")->trigger();
        ports = Shown<TMidiPortsForm>("MidiPortsForm");
        QVERIFY(ports);
        auto* outputs = Control<QListWidget>(ports, "OutputList");
        QCOMPARE(outputs->count(), 2);
        QCOMPARE(outputs->item(0)->text(), QStringLiteral("JACK: synth:in"));
        QCOMPARE(outputs->item(1)->text(), out.Label() + QStringLiteral(" (not there now)"));
        QCOMPARE(outputs->selectedItems().size(), 1);
        QCOMPARE(outputs->selectedItems()[0], outputs->item(1));
        QCOMPARE(Control<QListWidget>(ports, "InputList")->selectedItems()[0]->text(),
                 in.Label() + QStringLiteral(" (not there now)"));
        // Closed with OK, the dialog keeps the choices: the run after finds them again.
        QTest::mouseClick(Control<QPushButton>(ports, "OKButton"), Qt::LeftButton);
        QTRY_VERIFY(!Shown("MidiPortsForm"));
        QVERIFY(midi->pieces.isEmpty());
        StopEditor();
        StartEditor(true);
        midi = InstallFakeMidi();
        midi->destinations = {Jack("synth:in"), back};
        QTest::keyClick(Form1, Qt::Key_F9);
        QTRY_COMPARE(midi->SentBytes().size(), qsizetype(91));
        QCOMPARE(midi->openDestination->name, out.name);
    }

    void cancellingThePortsDialogSendsNothing() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Jack("a:in"), Jack("b:in")};
        QTest::keyClick(Form1, Qt::Key_F10);
        auto* ports = Shown("MidiPortsForm");
        QVERIFY(ports);
        QVERIFY(!Control<QPushButton>(ports, "OKButton")->isEnabled()); // nothing chosen yet
        PressIn(ports, Qt::Key_Escape);
        QTRY_VERIFY(!Shown("MidiPortsForm"));
        QTest::qWait(50);
        QVERIFY(midi->pieces.isEmpty());
        QVERIFY(Errors().isEmpty());
    }

    // One destination is preselected and has the focus, so F9 then Enter sends; what goes
    // out is what Save Current Patch writes, typed edits included.
    void sendThisPatchSendsWhatSaveWritesWithEnter() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Jack("patchbay:in")};
        GoToPatch7();
        NameBox()->setFocus();
        NameBox()->selectAll();
        QTest::keyClicks(NameBox(), QStringLiteral("SENT NAME"));
        QTest::keyClick(Form1, Qt::Key_F9);
        auto* ports = Shown("MidiPortsForm");
        QVERIFY(ports);
        auto* outputs = Control<QListWidget>(ports, "OutputList");
        QCOMPARE(outputs->selectedItems().size(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(outputs));
        QTest::keyClick(outputs, Qt::Key_Return);
        QTRY_COMPARE(midi->SentBytes().size(), qsizetype(91));
        QCOMPARE(Patches[6].patchName, std::string("SENT NAME"));
        QCOMPARE(midi->SentBytes(), SavedBy(Command("SaveCurrentPatch1")));
        QCOMPARE(midi->pieces.size(), qsizetype(1));
        QVERIFY(Errors().isEmpty());
    }

    // All patches go out in pieces no larger than the driver takes, no faster than the wire
    // (1.33 s), with a progress dialog after half a second, while the window keeps running.
    void sendAllPatchesIsPacedWithProgressAndStaysResponsive() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Alsa("UM-ONE:UM-ONE MIDI 1")};
        midi->pieceSize = 256;
        Patches[0].patchName = "FIRST";
        Patches[49].patchName = "LAST";
        const QByteArray saved = SavedBy(Command("Save1"));

        QElapsedTimer clock;
        qint64 longestGap = 0;
        qint64 lastTick = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        QTest::keyClick(Form1, Qt::Key_F10);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        clock.start();
        tick.start(10);
        bool progressSeen = false;
        qint64 progressAt = -1;
        while (midi->SentBytes().size() < saved.size() && clock.elapsed() < 5000) {
            QTest::qWait(5);
            if (!progressSeen && Shown("SendProgress")) {
                progressSeen = true;
                progressAt = clock.elapsed();
                QVERIFY(Control<QLabel>(Shown("SendProgress"), "ProgressText")
                            ->text()
                            .contains(QStringLiteral("of 4158 bytes")));
            }
        }
        QTRY_VERIFY(!Shown("SendProgress")); // gone once the wire has carried the last byte
        const qint64 took = clock.elapsed();
        QCOMPARE(midi->SentBytes(), saved);
        for (const QByteArray& piece : midi->pieces)
            QVERIFY(piece.size() <= 256);
        QVERIFY2(took >= 1330, qPrintable(QString::number(took)));
        QVERIFY(progressSeen);
        QVERIFY2(progressAt >= 450 && progressAt < 1000, qPrintable(QString::number(progressAt)));
        QVERIFY2(longestGap < 200, qPrintable(QString::number(longestGap)));
        QVERIFY(Errors().isEmpty());
    }

    // A driver that keeps the editor ten milliseconds over each piece: the next piece still
    // waits its predecessor's whole wire time from when the driver took it.
    void eachPieceWaitsForTheWireFromWhenTheDriverTookTheOneBefore() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Alsa("UM-ONE:UM-ONE MIDI 1")};
        midi->pieceSize = 256;
        midi->sendTakesMicros = 10000;
        QTest::keyClick(Form1, Qt::Key_F10);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown("SendProgress") && midi->pieces.size() == 17, 5000);
        for (qsizetype i = 1; i < midi->pieces.size(); ++i) {
            const int64_t carried =
                midi->sendTimes[i - 1].second + WireMicros(size_t(midi->pieces[i - 1].size()));
            QVERIFY2(midi->sendTimes[i].first >= carried,
                     qPrintable(QStringLiteral("piece %1 went %2 us early")
                                    .arg(i)
                                    .arg(carried - midi->sendTimes[i].first)));
        }
        QVERIFY(Errors().isEmpty());
    }

    // A JACK destination takes the dump whole at once; the send still lasts until the wire has
    // carried it, with the progress dialog; then the next send goes at once.
    void aDumpSentWholeShowsProgressUntilTheWireHasCarriedIt() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Jack("patchbay:in")};
        midi->pieceSize = 0;
        QTest::keyClick(Form1, Qt::Key_F10);
        QElapsedTimer clock;
        clock.start();
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QCOMPARE(midi->pieces.size(), qsizetype(1)); // handed over whole, at once
        QCOMPARE(midi->pieces[0].size(), qsizetype(4158));
        QTRY_VERIFY_WITH_TIMEOUT(Shown("SendProgress"), 1000);
        QVERIFY(Control<QLabel>(Shown("SendProgress"), "ProgressText")
                    ->text()
                    .contains(QStringLiteral("of 4158 bytes")));
        QTRY_VERIFY_WITH_TIMEOUT(!Shown("SendProgress"), 3000);
        QVERIFY2(clock.elapsed() >= 1330, qPrintable(QString::number(clock.elapsed())));

        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F9); // the wire is free: this goes at once
        QCOMPARE(midi->pieces.size(), qsizetype(2));
        QVERIFY(Errors().isEmpty());
    }

    void cancelEndsThePartlySentDumpWithF7() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Alsa("UM-ONE:UM-ONE MIDI 1")};
        midi->pieceSize = 256;
        QTest::keyClick(Form1, Qt::Key_F10);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_VERIFY(Shown("SendProgress"));
        QTest::mouseClick(Control<QPushButton>(Shown("SendProgress"), "CancelButton"),
                          Qt::LeftButton);
        QTRY_VERIFY(!Shown("SendProgress"));
        const qsizetype sent = midi->SentBytes().size();
        QCOMPARE(midi->pieces.last(), QByteArray("\xF7", 1));
        QVERIFY(sent < 4158);
        QCOMPARE((sent - 1) % 256, 0); // whole pieces, then the closing byte
        QTest::qWait(300);
        QCOMPARE(midi->SentBytes().size(), sent); // nothing more goes
        QVERIFY(Errors().isEmpty());
    }

    void aValueADumpCannotCarryIsNamedAndNothingIsSent() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Jack("patchbay:in")};
        Patches[11].procA.setTranspose(-5);
        const PatchSet before = Patches;
        QTest::keyClick(Form1, Qt::Key_F10);
        QVERIFY(!Shown("MidiPortsForm"));
        QCOMPARE(Errors().size(), 1);
        QVERIFY2(Errors()[0].contains(
                     QStringLiteral("Patch 12 holds a value that a MIDI dump cannot carry: its "
                                    "processor A transposition is -5 (byte FBh)")),
                 qPrintable(Errors()[0]));
        QVERIFY(midi->pieces.isEmpty());
        QVERIFY(Patches == before);
    }

    void aVanishedDestinationIsNamedAndNothingChanges() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Jack("patchbay:in")};
        QTest::keyClick(Form1, Qt::Key_F9);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_COMPARE(midi->pieces.size(), qsizetype(1));
        Patches[0].patchName = "KEEP";
        const PatchSet before = Patches;

        midi->destinations.clear(); // unplugged
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F9);
        auto* ports = Shown("MidiPortsForm");
        QVERIFY(ports);
        const QString note = Control<QLabel>(ports, "PortsNote")->text();
        QVERIFY2(note.contains(QStringLiteral("JACK: patchbay:in")), qPrintable(note));
        PressIn(ports, Qt::Key_Escape);
        QTRY_VERIFY(!Shown("MidiPortsForm"));
        QVERIFY(Errors().isEmpty());

        midi->destinations = {Jack("patchbay:in")};
        midi->sendFailure = QStringLiteral("JACK: patchbay:in: sending failed.");
        QTest::qWait(40); // the wire is free again
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F9);
        QTRY_COMPARE(Errors().size(), 1);
        // Told as a send that stopped, like a failure the transport reports by itself.
        QCOMPARE(Errors()[0], QStringLiteral("Sending patch 1 to JACK: patchbay:in stopped. "
                                             "JACK: patchbay:in: sending failed.\n0 of 91 "
                                             "bytes had been handed over."));
        QCOMPARE(midi->pieces.size(), qsizetype(1));
        QVERIFY(Patches == before);
    }

    // Get Current Patch: other messages are listed with their reasons and the wait goes on;
    // the dump, in whatever pieces it comes, replaces the current patch only.
    void getCurrentPatchIgnoresOthersAndTakesTheDump() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        GoToPatch7();
        Patch sent;
        sent.patchName = "FROM DEV";
        Fixture::Connect(sent, 2, 5);
        const QByteArray dump = ToBytes(BuildSinglePatchImage(sent));
        Patches[5].patchName = "NEIGHBOUR";
        PatchSet expected = Patches;

        QTest::keyClick(Form1, Qt::Key_F11);
        auto* ports = Shown("MidiPortsForm");
        QVERIFY(ports);
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(Control<QListWidget>(ports, "InputList")));
        PressIn(ports, Qt::Key_Return);
        QTRY_VERIFY(Shown("DumpWaitForm"));
        QDialog* wait = Shown("DumpWaitForm");
        QCOMPARE(wait->windowTitle(), QStringLiteral("Waiting for a dump from the patch bay"));
        QVERIFY(Control<QLabel>(wait, "WaitText")->text().contains(QStringLiteral("patch 7")));
        auto* ignored = Control<QListWidget>(wait, "IgnoredList");

        midi->Deliver(QByteArray("\xF8\xFE", 2)); // clock, active sensing
        midi->Deliver(QByteArray("\xF0\x43\x10\x4C\x00\xF7", 6));
        midi->Deliver(ToBytes(BuildAllPatchesImage(Patches)));
        QTRY_COMPARE(ignored->count(), 2);
        QVERIFY(ignored->item(0)->text().contains(QStringLiteral("another maker")));
        QVERIFY(ignored->item(1)->text().contains(QStringLiteral("all 50 patches")));
        QVERIFY(Control<QLabel>(wait, "ShortCount")->text().endsWith(QStringLiteral(": 2")));
        QVERIFY(Patches == expected);
        // The longer reason is wrapped within the list, all of it readable without scrolling.
        const QRect reason = ignored->visualItemRect(ignored->item(1));
        QVERIFY2(reason.right() <= ignored->viewport()->width(),
                 qPrintable(QString::number(reason.width())));
        QVERIFY(reason.height() >= 2 * ignored->fontMetrics().height());

        midi->Deliver(dump.left(40));
        midi->Deliver(QByteArray("\xF8", 1) + dump.mid(40));
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QCOMPARE(Patches[6].patchName, std::string("FROM DEV"));
        QCOMPARE(Patches[6].connections.size(), size_t{10});
        QCOMPARE(Patches[6].connections[5].inputIndex, 2);
        expected[6] = Patches[6];
        QVERIFY(Patches == expected); // no other patch touched
        QCOMPARE(NameBox()->text().trimmed(), QStringLiteral("FROM DEV"));
        QVERIFY(!midi->openSource); // listening ends with the wait
        QVERIFY(Errors().isEmpty());
    }

    void getAllPatchesAsksAboutABadChecksumLikeOpen() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        PatchSet incoming;
        incoming[0].patchName = "ONE";
        incoming[49].patchName = "FIFTY";
        Bytes damaged = BuildAllPatchesImage(incoming);
        damaged[4156] ^= 0x01;
        const PatchSet before = Patches;

        QTest::keyClick(Form1, Qt::Key_F12);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_VERIFY(Shown("DumpWaitForm"));
        MessageBox::SetNextAnswer(false);
        midi->Deliver(ToBytes(damaged));
        QTRY_COMPARE(Control<QListWidget>(Shown("DumpWaitForm"), "IgnoredList")->count(), 1);
        QVERIFY(MessageBox::LastQuestion().startsWith(
            QStringLiteral("The checksum of the dump from JACK: patchbay:out does not match its "
                           "contents")));
        QVERIFY(Patches == before);

        MessageBox::SetNextAnswer(true);
        midi->Deliver(ToBytes(damaged));
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QCOMPARE(Patches[49].patchName, std::string("FIFTY"));
        QCOMPARE(Patches[0].patchName, std::string("ONE"));
    }

    // A dump taken is one step of Undo, named like File > Open's, for either command; undone,
    // it gives back the set as it was, and redone, the dump again.
    void aReceivedDumpIsOneUndoableStep() {
        Patch one;
        one.patchName = "ONE PATCH";
        PatchSet all;
        all[0].patchName = "ALL FIRST";
        all[49].patchName = "ALL LAST";
        const struct {
            Qt::Key key;
            QByteArray dump;
            const char* undoText;
        } cases[] = {
            {Qt::Key_F11, ToBytes(BuildSinglePatchImage(one)), "&Undo Load Patch"},
            {Qt::Key_F12, ToBytes(BuildAllPatchesImage(all)), "&Undo Load All Patches"},
        };
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        Patches[0].patchName = "BEFORE";
        Patches[30].patchName = "KEPT";
        Form1->ShowCurrentPatch();
        for (const auto& c : cases) {
            const PatchSet before = Patches;
            ActivateMainWindow();
            QTest::keyClick(Form1, c.key);
            if (QDialog* ports = Shown("MidiPortsForm"))
                PressIn(ports, Qt::Key_Return);
            QTRY_VERIFY(Shown("DumpWaitForm"));
            midi->Deliver(c.dump);
            QTRY_VERIFY(!Shown("DumpWaitForm"));
            const PatchSet received = Patches;
            QVERIFY(received != before);
            QCOMPARE(Command("Undo1")->text(), QString::fromLatin1(c.undoText));
            Command("Undo1")->trigger();
            QVERIFY(Patches == before); // one step takes all of it back
            Command("Redo1")->trigger();
            QVERIFY(Patches == received);
        }
        QVERIFY(Errors().isEmpty());
    }

    void cancellingTheWaitChangesNothing() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        Patches[0].patchName = "KEEP";
        const PatchSet before = Patches;
        QTest::keyClick(Form1, Qt::Key_F12);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_VERIFY(Shown("DumpWaitForm"));
        QTest::mouseClick(Control<QPushButton>(Shown("DumpWaitForm"), "CancelButton"),
                          Qt::LeftButton);
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QVERIFY(!midi->openSource);
        midi->openSource = midi->sources[0]; // even if bytes still came in
        midi->Deliver(ToBytes(BuildAllPatchesImage(PatchSet())));
        QTest::qWait(50);
        QVERIFY(Patches == before);
        QVERIFY(Errors().isEmpty());
    }

    void aVanishedSourceIsNamedAndNoWaitBegins() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Alsa("UM-ONE:UM-ONE MIDI 1")};
        QTest::keyClick(Form1, Qt::Key_F11);
        auto* ports = Shown("MidiPortsForm");
        midi->sources.clear(); // unplugged while the dialog was open
        PressIn(ports, Qt::Key_Return);
        QTRY_VERIFY(Shown("MidiPortsForm") && Shown("MidiPortsForm") != ports);
        const QString note = Control<QLabel>(Shown("MidiPortsForm"), "PortsNote")->text();
        QVERIFY2(note.contains(QStringLiteral("ALSA: UM-ONE:UM-ONE MIDI 1")), qPrintable(note));
        QVERIFY(!Shown("DumpWaitForm"));
        QVERIFY(Errors().isEmpty());
    }

    // A port chosen before that is not there any more (unplugged) makes Send and Get offer the
    // ports dialog, saying what became of it, with the list they need in focus; the command
    // goes on with the port chosen there. The port chosen first has no note.
    void aChosenPortThatWentOffersThePortsDialog_data() {
        QTest::addColumn<bool>("sending");
        QTest::addColumn<MidiPort>("first");
        QTest::addColumn<MidiPort>("second");
        QTest::newRow("send, ALSA") << true << Alsa("UM-ONE:UM-ONE MIDI 1") << Jack("patchbay:in");
        QTest::newRow("wait, JACK")
            << false << Jack("patchbay:out") << Alsa("UM-ONE:UM-ONE MIDI 1");
    }
    void aChosenPortThatWentOffersThePortsDialog() {
        QFETCH(bool, sending);
        QFETCH(MidiPort, first);
        QFETCH(MidiPort, second);
        FakeMidiTransport* midi = InstallFakeMidi();
        QList<MidiPort>& ports = sending ? midi->destinations : midi->sources;
        const Qt::Key key = sending ? Qt::Key_F9 : Qt::Key_F11;
        const char* list = sending ? "OutputList" : "InputList";
        const auto opened = [&] { return sending ? midi->openDestination : midi->openSource; };
        ports = {first};
        QTest::keyClick(Form1, key);
        QVERIFY(Shown("MidiPortsForm"));
        QVERIFY(!Control<QLabel>(Shown("MidiPortsForm"), "PortsNote")->isVisible());
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_COMPARE(opened(), std::optional<MidiPort>(first));
        if (!sending)
            QTest::mouseClick(Control<QPushButton>(Shown("DumpWaitForm"), "CancelButton"),
                              Qt::LeftButton);
        QTRY_VERIFY(!Shown("DumpWaitForm") && !Form1->findChild<MidiSession*>()->Sending());

        ports = {second}; // the first unplugged, another there
        ActivateMainWindow();
        QTest::qWait(40); // the wire is free again
        QTest::keyClick(Form1, key);
        auto* dialog = Shown("MidiPortsForm");
        QVERIFY(dialog);
        auto* note = Control<QLabel>(dialog, "PortsNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(),
                 first.Label() + QStringLiteral(": the port is not there any more.\nChoose "
                                                "another port, or press Refresh once it is "
                                                "back."));
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(Control<QListWidget>(dialog, list)));
        // The port that went stays chosen, marked so, below the one that is there: nothing
        // else is chosen in its place until the user does.
        auto* items = Control<QListWidget>(dialog, list);
        QCOMPARE(items->currentItem()->text(), first.Label() + QStringLiteral(" (not there now)"));
        // Refresh keeps the note while the port is still away, and ends it once it is back.
        auto* refresh = Control<QPushButton>(dialog, "RefreshButton");
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(note->isVisible());
        ports = {second, first};
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(!note->isVisible());
        QCOMPARE(items->currentItem()->text(), first.Label());
        ports = {second}; // and away again: the user takes the other one
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTest::keyClick(items, Qt::Key_Home);
        PressIn(dialog, Qt::Key_Return);
        QTRY_COMPARE(opened(), std::optional<MidiPort>(second));
        if (sending)
            QTRY_COMPARE(midi->SentBytes().size(), qsizetype(2 * 91));
        else
            QTRY_VERIFY(Shown("DumpWaitForm"));
        QVERIFY(Errors().isEmpty());
    }

    // 10,000 SysEx messages of another maker in one second, coming as the listener thread
    // hands them over, while the user clicks in the wait every 50 ms: each click is answered
    // within 200 ms, the flood is one line of the list, and Cancel ends the wait at once.
    void aFloodOfForeignSysExLeavesTheWindowAnswering() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        QDialog* wait = StartWaiting(Qt::Key_F12);
        auto* ignored = Control<QListWidget>(wait, "IgnoredList");
        QWidget* clickable = ignored->viewport();
        ClickClock clicks;
        clickable->installEventFilter(&clicks);

        constexpr int kMessages = 10000;
        constexpr int kBursts = 100; // one every 10 ms
        std::atomic<int> fed{0};
        std::atomic<bool> gaveUp{false};
        std::thread feeder([&] {
            const QByteArray foreign("\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7", 9);
            const auto start = ClickClock::Clock::now();
            for (int burst = 0; burst < kBursts; ++burst) {
                // A window minutes behind would make this test run for minutes: stop feeding
                // once a click has waited a second.
                if (clicks.Unanswered() > 1000) {
                    gaveUp = true;
                    return;
                }
                for (int i = 0; i < kMessages / kBursts; ++i)
                    midi->Deliver(foreign);
                fed += kMessages / kBursts;
                if (burst % 5 == 2) { // the user clicks
                    {
                        std::lock_guard<std::mutex> hold(clicks.lock);
                        clicks.clicked.push_back(ClickClock::Clock::now());
                    }
                    QMetaObject::invokeMethod(
                        clickable,
                        [clickable] {
                            PostClick(clickable, {20, 5});
                        },
                        Qt::QueuedConnection);
                }
                std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (burst + 1)));
            }
        });
        const bool fedAll = QTest::qWaitFor(
            [&] { return gaveUp || (fed == kMessages && clicks.Unanswered() == 0); }, 60000);
        feeder.join();
        QVERIFY(fedAll);
        QVERIFY2(!gaveUp, "a click waited more than a second");
        QTRY_COMPARE(clicks.answeredAfterMs.size(), clicks.clicked.size());
        const double slowest =
            *std::max_element(clicks.answeredAfterMs.begin(), clicks.answeredAfterMs.end());
        QVERIFY2(slowest < 200, qPrintable(QStringLiteral("slowest click: %1 ms").arg(slowest)));
        QCOMPARE(clicks.clicked.size(), size_t(kBursts / 5));

        QTRY_VERIFY(ignored->count() == 1 &&
                    ignored->item(0)->text().contains(
                        QStringLiteral("SysEx of another maker, 9,999 more, the last at")));
        QVERIFY(ignored->item(0)->text().contains(
            QStringLiteral("SysEx message of another maker (9 bytes, beginning F0 43).")));

        QElapsedTimer sinceCancel;
        sinceCancel.start();
        auto* cancel = Control<QPushButton>(wait, "CancelButton");
        PostClick(cancel, cancel->rect().center());
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QVERIFY2(sinceCancel.elapsed() < 200, qPrintable(QString::number(sinceCancel.elapsed())));
        QVERIFY(!midi->openSource);
        QVERIFY(Errors().isEmpty());
    }

    // While the checksum question is open (a real box), 200 more dumps come: only the first
    // that could be the awaited one is kept and asked about next; the rest are dropped and
    // counted, and the wait goes on for a good one.
    void dumpsComingWhileTheChecksumQuestionIsOpenAreBounded() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        const auto damaged = [](const char* name) {
            PatchSet set;
            set[0].patchName = name;
            Bytes image = BuildAllPatchesImage(set);
            image[4156] ^= 0x01;
            return ToBytes(image);
        };
        PatchSet good;
        good[0].patchName = "GOOD";
        const PatchSet before = Patches;
        QDialog* wait = StartWaiting(Qt::Key_F12);
        auto* ignored = Control<QListWidget>(wait, "IgnoredList");

        int questions = 0;
        bool delivered = false;
        bool allCame = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (!delivered) { // the first question is open: more dumps come meanwhile
                delivered = true;
                midi->Deliver(damaged("SECOND"));
                for (int i = 0; i < 200; ++i)
                    midi->Deliver(damaged("LATER"));
                // Queued after them: once this runs, the window has had every one of them.
                QMetaObject::invokeMethod(
                    midi, [&] { allCame = true; }, Qt::QueuedConnection);
                return;
            }
            if (!allCame)
                return;
            ++questions;
            box->button(QMessageBox::No)->click();
        });
        answer.start(20);
        midi->Deliver(damaged("FIRST"));
        QTRY_COMPARE(questions, 2); // the first, then the one kept while it was open
        QTest::qWait(500);
        QCOMPARE(questions, 2); // the others were dropped, not asked about
        QVERIFY(Patches == before);
        QTRY_VERIFY(ignored->count() == 2);
        // The dumps dropped while the first question was open, then the two not loaded.
        QVERIFY2(ignored->item(0)->text().contains(QStringLiteral(
                     "only the first to come meanwhile is kept, the others are dropped.\n"
                     "Dump that came while another waited for your answer, 199 more")),
                 qPrintable(ignored->item(0)->text()));
        QVERIFY2(ignored->item(1)->text().contains(
                     QStringLiteral("Dump with a checksum that does not match, 1 more")),
                 qPrintable(ignored->item(1)->text()));

        midi->Deliver(ToBytes(BuildAllPatchesImage(good)));
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QCOMPARE(Patches[0].patchName, std::string("GOOD"));
        QCOMPARE(questions, 2);
        QVERIFY(Errors().isEmpty());
    }

    // Messages the editor's input could not take are counted and shown in the wait.
    void messagesLostOnTheWayInAreShown() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        midi->lost = 5; // before the wait: not this wait's business
        QDialog* wait = StartWaiting(Qt::Key_F11);
        auto* lost = Control<QLabel>(wait, "LostCount");
        QTest::qWait(50);
        QVERIFY(lost->isHidden());
        midi->lost = 1234;
        midi->Deliver(QByteArray("\xF8", 1));
        QTRY_VERIFY(lost->isVisible());
        QCOMPARE(lost->text(), QStringLiteral("Messages lost on the way in, because the editor's "
                                              "input was full: 1,234"));
        midi->lost = 2; // noticed without anything else arriving
        QTRY_VERIFY(lost->text().endsWith(QStringLiteral(": 1,236")));
        QVERIFY(Errors().isEmpty());
    }

    // The wait counts the dump's bytes as they come in pieces, as ALSA hands them over, in
    // the user's own way of writing numbers; another maker's SysEx under way counts nothing.
    void aDumpComingInIsCountedAsItArrives_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("nothing");
        QTest::addColumn<QString>("half");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QStringLiteral("0 of 4,158 bytes")
                                 << QStringLiteral("2,048 of 4,158 bytes");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << QStringLiteral("0 of 4.158 bytes")
                                << QStringLiteral("2.048 of 4.158 bytes");
    }
    void aDumpComingInIsCountedAsItArrives() {
        QFETCH(QLocale, locale);
        QFETCH(QString, nothing);
        QFETCH(QString, half);
        const QLocale before;
        QLocale::setDefault(locale);
        auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Alsa("Virtual Raw MIDI 0-0:VirMIDI 0-0")};
        PatchSet incoming;
        incoming[49].patchName = "COUNTED";
        const QByteArray dump = ToBytes(BuildAllPatchesImage(incoming));
        QDialog* wait = StartWaiting(Qt::Key_F12);
        auto* count = Control<QLabel>(wait, "ReceivedCount");
        auto* bar = Control<QProgressBar>(wait, "ReceivedBar");
        const QString prefix = QStringLiteral("Dump received so far: ");
        QCOMPARE(count->text(), prefix + nothing);
        QCOMPARE(bar->maximum(), 4158);
        QVERIFY(!bar->accessibleName().isEmpty());

        // 300 bytes of another maker's SysEx, a clock byte inside it.
        midi->Deliver(QByteArray("\xF0\x43", 2) + QByteArray(300, '\x10') + "\xF8");
        auto* shortCount = Control<QLabel>(wait, "ShortCount");
        QTRY_VERIFY(shortCount->text().endsWith(QStringLiteral(": 1")));
        QCOMPARE(count->text(), prefix + nothing);
        midi->Deliver(QByteArray("\xF7", 1));

        for (int at = 0; at < 2048; at += 256)
            midi->Deliver(dump.mid(at, 256));
        QTRY_COMPARE(count->text(), prefix + half);
        QCOMPARE(bar->value(), 2048);
        QVERIFY(Patches[49].patchName.empty());
        for (int at = 2048; at < dump.size(); at += 256)
            midi->Deliver(dump.mid(at, 256));
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QCOMPARE(Patches[49].patchName, std::string("COUNTED"));
        QVERIFY(Errors().isEmpty());
    }

    // View > MIDI Log lists every message sent and received with its time, port, size, first
    // bytes and what the editor made of it; Copy All puts the whole of it on the clipboard as
    // text. The window is not modal, is reached by keyboard, and Escape closes it.
    void theMidiLogShowsEachMessageAndCopiesIt() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Jack("patchbay:in")};
        midi->sources = {Alsa("Virtual Raw MIDI 0-0:VirMIDI 0-0")};
        GoToPatch7();
        QTest::keyClick(Form1, Qt::Key_F9);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_COMPARE(midi->SentBytes().size(), qsizetype(91));
        QTest::qWait(60); // the wire is free again
        ActivateMainWindow();
        PatchSet incoming;
        incoming[0].patchName = "LOGGED";
        const QByteArray dump = ToBytes(BuildAllPatchesImage(incoming));
        StartWaiting(Qt::Key_F12);
        midi->Deliver(QByteArray("\xF8", 1));
        midi->Deliver(QByteArray("\xF0\x43\x10\x4C\x00\xF7", 6));
        for (int at = 0; at < dump.size(); at += 256)
            midi->Deliver(dump.mid(at, 256));
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QCOMPARE(Patches[0].patchName, std::string("LOGGED"));

        ActivateMainWindow();
        Command("MidiLog1")->trigger();
        QWidget* window = Shown<QWidget>("MidiLogWindow");
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("MIDI Log"));
        QCOMPARE(window->windowModality(), Qt::NonModal);
        auto* view = Control<QTreeView>(window, "LogView");
        QVERIFY(!view->accessibleName().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
        const QAbstractItemModel* log = view->model();
        const QString out = QStringLiteral("JACK: patchbay:in");
        const QString in = QStringLiteral("ALSA: Virtual Raw MIDI 0-0:VirMIDI 0-0");
        const struct {
            const char* way;
            QString port;
            const char* size;
            QString first;
            const char* meaning;
        } expected[] = {
            {"sent", out, "91", "F0 00 00 07 0E 01 00 00 ...", "dump of patch 7"},
            {"note", out, "", "", "the MIDI system took all 91 bytes of patch 7"},
            {"note", in, "", "", "waiting for a dump of all 50 patches"},
            {"received", in, "1", "F8", "ignored: clock"},
            {"received", in, "6", "F0 43 10 4C 00 F7",
             "ignored: SysEx message of another maker (6 bytes, beginning F0 43)."},
            {"received", in, "4,158",
             QString::fromLatin1(dump.left(8).toHex(' ').toUpper()) + " ...",
             "dump of the patch bay, 50 patches"},
            {"note", in, "", "", "dump loaded"},
        };
        QCOMPARE(log->rowCount(), int(std::size(expected)));
        QStringList lines;
        for (int row = 0; row < log->rowCount(); ++row) {
            const auto cell = [&](int column) { return log->index(row, column).data().toString(); };
            const auto& e = expected[row];
            QVERIFY2(QTime::fromString(cell(0), QStringLiteral("HH:mm:ss.zzz")).isValid(),
                     qPrintable(cell(0)));
            QCOMPARE(cell(1), QString::fromLatin1(e.way));
            QCOMPARE(cell(2), e.port);
            QCOMPARE(cell(3), QString::fromLatin1(e.size));
            QCOMPARE(cell(4), e.first);
            QCOMPARE(cell(5), QString::fromLatin1(e.meaning));
            lines << QStringList{cell(0), cell(1), cell(2), cell(3), cell(4), cell(5)}.join('\t');
        }

        // Tab goes from the table to Copy All, Space presses it.
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_Tab);
        auto* copy = Control<QPushButton>(window, "CopyButton");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(copy));
        QTest::keyClick(copy, Qt::Key_Space);
        const QStringList copied =
            QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        QVERIFY2(copied.size() == lines.size() + 2, qPrintable(copied.join('\n')));
        QVERIFY(copied[0].startsWith(QStringLiteral("MIDI log of the Quelm editor")));
        QCOMPARE(copied[1], QStringLiteral("Time\tWay\tPort\tBytes\tFirst bytes\tWhat the editor "
                                           "made of it"));
        QCOMPARE(copied.mid(2), lines);

        // The main window goes on working beside it.
        Form1->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
        QTest::keyClick(Form1, Qt::Key_F9);
        QTRY_COMPARE(midi->SentBytes().size(), qsizetype(2 * 91));
        QTRY_COMPARE(log->rowCount(), int(std::size(expected)) + 2);
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!Shown<QWidget>("MidiLogWindow"));
        QVERIFY(Errors().isEmpty());
    }

    // A flood keeps only the last entries, and reaches the table in a few batches, not one
    // insertion per message.
    void theMidiLogStaysBoundedAndBatchedUnderAFlood() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        Command("MidiLog1")->trigger();
        QWidget* window = Shown<QWidget>("MidiLogWindow");
        QVERIFY(window);
        const QAbstractItemModel* log = Control<QTreeView>(window, "LogView")->model();
        int batches = 0;
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(log, signal, this, [&batches] { ++batches; });
        connect(log, &QAbstractItemModel::modelReset, this, [&batches] { ++batches; });
        StartWaiting(Qt::Key_F12);
        constexpr int kClocks = 5000;
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < kClocks; ++i)
            midi->Deliver(QByteArray("\xF8", 1));
        midi->Deliver(QByteArray("\xF0\x43\x10\x4C\x00\xF7", 6));
        const int last = MidiLog::kMaxEntries - 1;
        QTRY_VERIFY(log->rowCount() == MidiLog::kMaxEntries &&
                    log->index(last, 4).data().toString() == QStringLiteral("F0 43 10 4C 00 F7"));
        const qint64 elapsed = took.elapsed();
        QCOMPARE(log->index(last - 1, 5).data().toString(), QStringLiteral("ignored: clock"));
        // At most a removal and an insertion per tenth of a second, however many came.
        QVERIFY2(batches <= 2 * (elapsed / MidiLog::kBatchEveryMs + 2),
                 qPrintable(QStringLiteral("%1 batches in %2 ms").arg(batches).arg(elapsed)));
        const QString kept = Control<QLabel>(window, "KeptText")->text();
        QVERIFY2(kept.contains(QStringLiteral("Older entries dropped: 4,002.")), qPrintable(kept));
        QVERIFY(Errors().isEmpty());
    }

    // Once the transport has the whole dump (JACK takes it whole at once, ALSA the last piece)
    // the progress offers Close instead of Cancel and says that closing does not stop the
    // dump; closing sends nothing more. Before that, in pieces, it offers Cancel.
    void aDumpHandedOverWholeOffersCloseNotCancel_data() {
        QTest::addColumn<bool>("jack");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<QString>("holder");
        QTest::newRow("JACK, whole") << true << 0 << QStringLiteral("The JACK server");
        // 3000 bytes go first (0.96 s on the wire), the other 1158 once they are carried.
        QTest::newRow("ALSA, two pieces") << false << 3000 << QStringLiteral("The ALSA sequencer");
    }
    void aDumpHandedOverWholeOffersCloseNotCancel() {
        QFETCH(bool, jack);
        QFETCH(int, pieceSize);
        QFETCH(QString, holder);
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {jack ? Jack("patchbay:in") : Alsa("UM-ONE:UM-ONE MIDI 1")};
        midi->pieceSize = size_t(pieceSize);
        QTest::keyClick(Form1, Qt::Key_F10);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Shown("SendProgress"), 1000);
        QDialog* progress = Shown("SendProgress");
        if (pieceSize > 0) {
            QCOMPARE(midi->SentBytes().size(), qsizetype(pieceSize));
            QVERIFY(Control<QPushButton>(progress, "CancelButton")->isVisible());
            QVERIFY(!progress->findChild<QPushButton*>(QStringLiteral("CloseButton")));
            QTRY_COMPARE_WITH_TIMEOUT(midi->SentBytes().size(), qsizetype(4158), 2000);
            QVERIFY(Shown("SendProgress")); // the wire still carries the last piece
        }
        QVERIFY(!progress->findChild<QPushButton*>(QStringLiteral("CancelButton")));
        auto* close = Control<QPushButton>(progress, "CloseButton");
        QVERIFY(close->isVisible());
        QCOMPARE(close->text(), QStringLiteral("Close"));
        const QString text = Control<QLabel>(progress, "ProgressText")->text();
        QVERIFY2(text.endsWith(holder + QStringLiteral(" has the whole dump; closing this "
                                                       "window does not stop it.")),
                 qPrintable(text));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!Shown("SendProgress"));
        QTest::qWait(100);
        QCOMPARE(midi->SentBytes().size(), qsizetype(4158)); // the dump, and no F7 after it
        QCOMPARE(midi->pieces.size(), qsizetype(pieceSize > 0 ? 2 : 1));
        QVERIFY(Errors().isEmpty());
    }

    // A destination that fails during a send ends it at once, whatever the stage: the
    // progress closes and the message names the dump, the port, what happened and how much
    // the system had taken. The next send opens the destination afresh.
    void aDestinationThatFailsEndsTheSendAtOnceWithWhatHappened() {
        const struct {
            MidiPort port;
            size_t pieceSize;
            bool takes;
            const char* reason;
        } cases[] = {
            {Jack("patchbay:in"), 0, false,
             "The JACK server stopped. JACK port \"patchbay:in\" went with it."},
            {Jack("patchbay:in"), 0, false,
             "JACK port \"patchbay:in\": the JACK server could not pass the 4158-byte message "
             "on."},
            {Alsa("UM-ONE:UM-ONE MIDI 1"), 256, true,
             "ALSA port \"UM-ONE:UM-ONE MIDI 1\" is not there any more."},
        };
        for (const auto& c : cases) {
            StopEditor();
            StartEditor();
            FakeMidiTransport* midi = InstallFakeMidi();
            midi->destinations = {c.port};
            midi->pieceSize = c.pieceSize;
            midi->takes = c.takes;
            QTest::keyClick(Form1, Qt::Key_F10);
            PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
            QTRY_VERIFY(Shown("SendProgress"));
            const qsizetype sent = midi->SentBytes().size();
            QVERIFY(sent > 0 && sent < 4158 + 1);
            const qsizetype taken = c.takes ? sent : 0;
            midi->FailSend(QString::fromUtf8(c.reason));
            QElapsedTimer clock;
            clock.start();
            QTRY_VERIFY_WITH_TIMEOUT(!Shown("SendProgress"), 200);
            QCOMPARE(Errors().size(), 1);
            QVERIFY2(Errors()[0].contains(QStringLiteral("Sending all patches to %1 stopped. %2")
                                              .arg(c.port.Label(), QString::fromUtf8(c.reason))),
                     qPrintable(Errors()[0]));
            QVERIFY2(Errors()[0].endsWith(
                         QStringLiteral("%1 of 4158 bytes had been handed over.").arg(taken)),
                     qPrintable(Errors()[0]));
            QTest::qWait(300);
            QCOMPARE(midi->SentBytes().size(), sent); // nothing more, not even F7, goes there

            midi->takes = true;
            ActivateMainWindow();
            QTest::keyClick(Form1, Qt::Key_F9);
            QCOMPARE(midi->openDestination, std::optional<MidiPort>(c.port));
            QTRY_COMPARE(midi->SentBytes().size(), sent + 91);
            QTRY_VERIFY(!Form1->findChild<MidiSession*>()->Sending());
            QCOMPARE(Errors().size(), 1);
        }
    }

    // The progress counts what the system took, not what the clock says the wire carried,
    // and the send is done only once all of it was taken: a server that takes nothing shows
    // nothing sent however long it waits.
    void progressCountsWhatTheSystemTookAndEndsOnlyWhenAllIsTaken() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Jack("patchbay:in")};
        midi->takes = false;
        QTest::keyClick(Form1, Qt::Key_F10);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QCOMPARE(midi->SentBytes().size(), qsizetype(4158));
        QTest::qWait(1600); // longer than the wire needs for the dump
        QVERIFY(Shown("SendProgress"));
        QVERIFY2(Control<QLabel>(Shown("SendProgress"), "ProgressText")
                     ->text()
                     .endsWith(QStringLiteral("\n0 of 4158 bytes")),
                 qPrintable(Control<QLabel>(Shown("SendProgress"), "ProgressText")->text()));
        QVERIFY(Form1->findChild<MidiSession*>()->Sending());
        midi->Take(4158);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown("SendProgress"), 200);
        QVERIFY(!Form1->findChild<MidiSession*>()->Sending());
        QVERIFY(Errors().isEmpty());
    }

    // A source that fails ends the wait at once with what happened; nothing is loaded, and
    // the next Get listens afresh to the port found by its name.
    void aSourceThatFailsEndsTheWaitAtOnceWithWhatHappened() {
        const struct {
            MidiPort port;
            const char* reason;
        } cases[] = {
            {Jack("patchbay:out"),
             "The JACK server stopped. JACK port \"patchbay:out\" went with it."},
            {Jack("patchbay:out"), "The JACK server has not answered for 2 s (stopped or hung). "
                                   "JACK port \"patchbay:out\" cannot be reached."},
            {Alsa("UM-ONE:UM-ONE MIDI 1"),
             "ALSA port \"UM-ONE:UM-ONE MIDI 1\" is not there any more."},
        };
        Patches[0].patchName = "KEEP";
        const PatchSet before = Patches;
        FakeMidiTransport* midi = InstallFakeMidi();
        for (const auto& c : cases) {
            midi->sources = {c.port};
            Errors().clear();
            ActivateMainWindow();
            Command("MidiPorts1")->trigger();
            QVERIFY(Shown("MidiPortsForm"));
            Control<QListWidget>(Shown("MidiPortsForm"), "InputList")->setCurrentRow(0);
            PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
            QTRY_VERIFY(!Shown("MidiPortsForm"));
            QTest::keyClick(Form1, Qt::Key_F12);
            QTRY_VERIFY(Shown("DumpWaitForm"));
            QCOMPARE(midi->openSource, std::optional<MidiPort>(c.port));
            midi->FailListen(QString::fromUtf8(c.reason));
            QTRY_VERIFY_WITH_TIMEOUT(!Shown("DumpWaitForm"), 200);
            QCOMPARE(Errors().size(), 1);
            QCOMPARE(Errors()[0],
                     QStringLiteral("The wait for a dump from %1 stopped. %2\nNothing was loaded.")
                         .arg(c.port.Label(), QString::fromUtf8(c.reason)));
            midi->Deliver(ToBytes(BuildAllPatchesImage(PatchSet()))); // too late: not taken
            QTest::qWait(30);
            QVERIFY(Patches == before);
        }
    }

    // With no MIDI system left, a command on a port chosen before says what became of that
    // port instead of the notice that no ports were found.
    void aChosenPortOnAVanishedSystemIsNamed() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Jack("patchbay:in")};
        QTest::keyClick(Form1, Qt::Key_F9);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_VERIFY(!Form1->findChild<MidiSession*>()->Sending());
        midi->system = false;
        midi->destinations.clear();
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F9);
        QCOMPARE(Errors().size(), 1);
        QVERIFY2(Errors()[0].contains(QStringLiteral("JACK: patchbay:in")),
                 qPrintable(Errors()[0]));
        QVERIFY(!SorryForm->isVisible());
    }

    // Closing the editor in the middle of a dump ends the message with F7, as Cancel does,
    // so the device is not left inside it.
    void closingDuringASendEndsTheMessageWithF7() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {Alsa("UM-ONE:UM-ONE MIDI 1")};
        midi->pieceSize = 256;
        QList<QByteArray> pieces;
        midi->keptAfter = &pieces;
        QTest::keyClick(Form1, Qt::Key_F10);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_VERIFY(midi->pieces.size() >= 2);
        Command("Exit1")->trigger();
        QElapsedTimer clock;
        clock.start();
        StopEditor();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(pieces.size() >= 3);
        QCOMPARE(pieces.last(), QByteArray("\xF7", 1));
        QByteArray all;
        for (const QByteArray& piece : pieces)
            all += piece;
        QVERIFY(all.size() < 4158);
        QCOMPARE((all.size() - 1) % 256, 0);
    }

  private:
    static void GoToPatch7() {
        Form1->GoToPatch(6);
        QCOMPARE(Form1->currentPatch(), 6);
    }
};

QTEST_MAIN(MidiCommandsTest)
#include "MidiCommandsTest.moc"
