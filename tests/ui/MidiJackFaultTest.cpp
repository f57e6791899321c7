// The editor's windows over a real JACK server (the dummy backend) that this test starts,
// kills and stops (SIGSTOP) while a dump goes out or while Get waits: each transfer ends
// with a message naming the port and what happened, soon enough, the window answers input
// throughout, closing does not wait on a stopped server, and the next command starts
// afresh on a new server and finds a port that came back under its name.
//
// The server has one fixed name, so a killed server's entry in JACK's shared registry is
// taken again by the next one instead of filling it.

#include "JackPeer.h"
#include "WindowFixture.h"
#include "files/SysExImage.h"
#include "midi/MidiSession.h"
#include "midi/SystemMidiTransport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>

using namespace Fixture;

namespace {

const QString kScript = QStringLiteral(QUELM_JACK_SCRIPT);
const QString kServer = QStringLiteral(QUELM_FAULT_SERVER);
const QString kPidFile = QStringLiteral(QUELM_FAULT_PIDFILE);

// The server this test runs, by its process id. The script leaves the server to this
// process (see Adopt), which reaps it as soon as it ends.
class TestServer {
  public:
    // Until a process is reaped its id counts as running, and JACK keeps the registry entry
    // of a killed server for as long as the id does, so that a new server of the same name
    // does not start. An orphan goes to the system's first process, which may reap it only
    // seconds later on a busy machine; this process takes the servers it starts instead.
    static void Adopt() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    bool Start() { return Script({QStringLiteral("start"), kServer, kPidFile}); }
    void Signal(int signal) {
        if (const pid_t pid = Pid(); pid > 0)
            ::kill(pid, signal);
    }
    // Waits until a killed server is gone.
    void WaitGone() {
        const pid_t pid = Pid();
        if (pid <= 0)
            return;
        if (Reaped(pid, 3000))
            QFile::remove(kPidFile);
    }
    // Stops the server and waits until it is stopped, and a period longer, so that a client
    // the server woke before it stopped has finished that period.
    void Pause() {
        Signal(SIGSTOP);
        const pid_t pid = Pid();
        QElapsedTimer clock;
        clock.start();
        while (State(pid) != 'T' && clock.elapsed() < 3000)
            QTest::qWait(5);
        QTest::qWait(100);
    }
    void Stop() {
        Signal(SIGCONT);
        const pid_t pid = Pid();
        Script({QStringLiteral("stop"), kPidFile});
        if (pid > 0)
            Reaped(pid, 3000);
    }

  private:
    static pid_t Pid() {
        QFile file(kPidFile);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return static_cast<pid_t>(file.readAll().trimmed().toInt());
    }
    // Runs the script, which bounds its own waits; a script that still has not finished
    // after a minute is given up, so that nothing here waits without end.
    static bool Script(const QStringList& arguments) {
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral("/bin/bash"), QStringList{kScript} + arguments);
        if (!script.waitForFinished(60000)) {
            qWarning("jack-test-server.sh %s did not finish within a minute",
                     qPrintable(arguments.join(' ')));
            script.kill();
            script.waitForFinished(1000);
            return false;
        }
        return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }
    // Whether the process ended and was reaped within the time limit: here when it is this
    // process's child, else by its own parent (a server left by an earlier run).
    static bool Reaped(pid_t pid, int limit) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
            if (reaped == pid ||
                (reaped < 0 && !QFile::exists(QStringLiteral("/proc/%1").arg(pid))))
                return true;
            if (clock.elapsed() >= limit)
                return false;
            QTest::qWait(10);
        }
    }
    // The process's state letter ('T' when stopped), from the field after its name.
    static char State(pid_t pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end >= 0 && end + 2 < line.size() ? line[end + 2] : 0;
    }
};

// The longest time the window's event loop went without running, while it is watched.
class LoopWatch {
  public:
    LoopWatch() {
        QObject::connect(&tick_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        clock_.start();
        tick_.start(10);
    }
    qint64 Longest() const { return longest_; }

  private:
    QTimer tick_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};
} // namespace

class MidiJackFaultTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        qputenv("JACK_DEFAULT_SERVER", kServer.toUtf8());
        TestServer::Adopt();
        server_.Stop(); // one left over from a broken run
    }
    void init() {
        QVERIFY(server_.Start());
        StartEditor();
        SetMidiTransportMaker([] { return std::make_unique<SystemMidiTransport>(); });
    }
    void cleanup() {
        server_.Signal(SIGCONT); // a peer closing would wait on a stopped server
        if (peer_)
            peer_->Release(); // and on a period it holds
        StopEditor();
        peer_.reset();
        server_.Stop();
    }

    // The server killed or stopped during a send: the progress closes with a message that
    // names the port and what happened, within a second of the kill or two of the stop, and
    // a server that takes nothing shows nothing handed over. The window answers throughout.
    // The next send goes to a new server, to a client there under the same name.
    void aServerKilledOrStoppedDuringASendEndsIt() {
        QFETCH(bool, kill);
        QFETCH(QString, reason);
        const QString port = QStringLiteral("quelm-fault-peer:in");
        QVERIFY(PeerOnServer());
        QTest::keyClick(Form1, Qt::Key_F9); // chooses the port and connects to it
        QVERIFY(Choose("OutputList", QStringLiteral("JACK: ") + port));
        QTRY_COMPARE(peer_->Received().size(), size_t{1});
        QTRY_VERIFY(!Form1->findChild<MidiSession*>()->Sending());

        LoopWatch loop;
        if (!kill)
            server_.Pause(); // before the send, so the server takes none of it
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F10);
        QTRY_VERIFY_WITH_TIMEOUT(Shown("SendProgress"), 1000);
        if (!kill) {
            const QString progress = Control<QLabel>(Shown("SendProgress"), "ProgressText")->text();
            QVERIFY2(progress.endsWith(QStringLiteral("\n0 of 4158 bytes")), qPrintable(progress));
        }
        QElapsedTimer clock;
        clock.start();
        if (kill)
            server_.Signal(SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!Errors().isEmpty(), 4000);
        const qint64 took = clock.elapsed();
        QVERIFY(!Shown("SendProgress"));
        QCOMPARE(Errors().size(), 1);
        QVERIFY2(
            Errors()[0].startsWith(QStringLiteral("Sending all patches to JACK: %1 stopped. %2")
                                       .arg(port, reason.arg(port))),
            qPrintable(Errors()[0]));
        if (!kill)
            QVERIFY2(
                Errors()[0].endsWith(QStringLiteral("\n0 of 4158 bytes had been handed over.")),
                qPrintable(Errors()[0]));
        // From the kill, or from the stop less the half second before the progress showed.
        QVERIFY2(took < (kill ? 1000 : 2000), qPrintable(QString::number(took)));
        QVERIFY2(loop.Longest() < 200, qPrintable(QString::number(loop.Longest())));
        if (!kill) {
            // The server going on sends nothing of what was reported as not sent.
            server_.Signal(SIGCONT);
            QTest::qWait(600);
            QCOMPARE(peer_->Received().size(), size_t{1});
        }

        // Afresh: a new server, the peer back under its name, the same choice.
        QVERIFY(NewServer(kill));
        QVERIFY(PeerOnServer());
        Errors().clear();
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F9);
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(peer_->Received().size(), size_t{1}, 3000);
        QVERIFY(Errors().isEmpty());
    }
    void aServerKilledOrStoppedDuringASendEndsIt_data() {
        QTest::addColumn<bool>("kill");
        QTest::addColumn<QString>("reason");
        QTest::newRow("killed") << true
                                << QStringLiteral("The JACK server stopped. JACK port \"%1\" "
                                                  "went with it.");
        QTest::newRow("stopped") << false
                                 << QStringLiteral("The JACK server is not answering (stopped or "
                                                   "hung). JACK port \"%1\" cannot be reached.");
    }

    // The same during Get's wait, and for the source's client leaving or its port being
    // disconnected from the editor's: the wait ends with the message; the next Get listens
    // afresh and takes the dump from the port come back.
    void aSourceLostDuringTheWaitEndsIt() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(int, limit);
        const QString port = QStringLiteral("quelm-fault-peer:out");
        QVERIFY(PeerOnServer());
        QTest::keyClick(Form1, Qt::Key_F12);
        QVERIFY(Choose("InputList", QStringLiteral("JACK: ") + port));
        QTRY_VERIFY(Shown("DumpWaitForm"));
        QTest::qWait(300);

        LoopWatch loop;
        QElapsedTimer clock;
        clock.start();
        if (fault == QLatin1String("kill"))
            server_.Signal(SIGKILL);
        else if (fault == QLatin1String("stop"))
            server_.Signal(SIGSTOP); // timed from the signal: no waiting for it here
        else if (fault == QLatin1String("disconnect"))
            QVERIFY(peer_->Disconnect("out")); // from outside the editor
        else
            peer_.reset(); // its client leaves
        QTRY_VERIFY_WITH_TIMEOUT(!Shown("DumpWaitForm"), 4000);
        const qint64 took = clock.elapsed();
        QCOMPARE(Errors().size(), 1);
        QCOMPARE(Errors()[0], QStringLiteral("The wait for a dump from JACK: %1 stopped. %2\n"
                                             "Nothing was loaded.")
                                  .arg(port, reason.arg(port)));
        QVERIFY2(took < limit, qPrintable(QString::number(took)));
        QVERIFY2(loop.Longest() < 200, qPrintable(QString::number(loop.Longest())));

        if (fault == QLatin1String("kill") || fault == QLatin1String("stop"))
            QVERIFY(NewServer(fault == QLatin1String("kill")));
        if (fault != QLatin1String("disconnect")) // else the port is still there
            QVERIFY(PeerOnServer());
        Errors().clear();
        Patch sent;
        sent.patchName = "AFRESH";
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F11);
        QTRY_VERIFY_WITH_TIMEOUT(Shown("DumpWaitForm"), 3000);
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));
        QTest::qWait(200);
        peer_->Send(BuildSinglePatchImage(sent));
        QTRY_VERIFY_WITH_TIMEOUT(!Shown("DumpWaitForm"), 3000);
        QCOMPARE(Patches[0].patchName, std::string("AFRESH"));
    }
    void aSourceLostDuringTheWaitEndsIt_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("limit");
        QTest::newRow("server killed")
            << QStringLiteral("kill")
            << QStringLiteral("The JACK server stopped. JACK port \"%1\" went with it.") << 1000;
        QTest::newRow("server stopped")
            << QStringLiteral("stop")
            << QStringLiteral("The JACK server is not answering (stopped or hung). JACK port "
                              "\"%1\" cannot be reached.")
            << 2600;
        QTest::newRow("client left")
            << QStringLiteral("leave") << QStringLiteral("JACK port \"%1\" is not there any more.")
            << 1000;
        QTest::newRow("disconnected")
            << QStringLiteral("disconnect")
            << QStringLiteral("JACK port \"%1\" was disconnected from the editor.") << 1000;
    }

    // The server answers the editor's connection but runs no period after it, as when it is
    // stopped or hung in the middle of connecting: the graph the clients read does not show
    // the connection yet, which is no disconnection. The transfer ends with the server not
    // answering, never with the port said to be disconnected.
    void aServerThatRunsNoPeriodAfterConnectingIsNotAnswering() {
        QFETCH(bool, send);
        const QString port = QStringLiteral("quelm-fault-peer:") + (send ? "in" : "out");
        QVERIFY(PeerOnServer());
        QTest::keyClick(Form1, send ? Qt::Key_F9 : Qt::Key_F12);
        QTRY_VERIFY(Shown("MidiPortsForm")); // listed: the editor's client is open
        peer_->Hold();
        QTRY_VERIFY(peer_->Holding());
        QVERIFY(Choose(send ? "OutputList" : "InputList", QStringLiteral("JACK: ") + port));
        QTRY_VERIFY_WITH_TIMEOUT(!Errors().isEmpty(), 3500);
        peer_->Release();
        QCOMPARE(Errors().size(), 1);
        QVERIFY2(Errors()[0].contains(QStringLiteral("The JACK server is not answering (stopped "
                                                     "or hung). JACK port \"%1\" cannot be "
                                                     "reached.")
                                          .arg(port)),
                 qPrintable(Errors()[0]));
    }
    void aServerThatRunsNoPeriodAfterConnectingIsNotAnswering_data() {
        QTest::addColumn<bool>("send");
        QTest::newRow("send") << true;
        QTest::newRow("get") << false;
    }

    // With the server stopped, a command that must connect gives up within the call limit
    // and says so, and closing the editor does not wait on the server.
    void aStoppedServerHoldsNeitherACommandNorTheExit() {
        QVERIFY(PeerOnServer());
        QTest::keyClick(Form1, Qt::Key_F12);
        QVERIFY(Choose("InputList", QStringLiteral("JACK: quelm-fault-peer:out")));
        QTRY_VERIFY(Shown("DumpWaitForm"));
        QTest::mouseClick(Control<QPushButton>(Shown("DumpWaitForm"), "CancelButton"),
                          Qt::LeftButton);
        QTRY_VERIFY(!Shown("DumpWaitForm"));

        server_.Pause();
        QElapsedTimer clock;
        clock.start();
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F12);
        const qint64 blocked = clock.elapsed();
        QTRY_COMPARE(Errors().size(), 1);
        QVERIFY2(Errors()[0].contains(QStringLiteral("The JACK server is not answering (stopped "
                                                     "or hung). JACK port "
                                                     "\"quelm-fault-peer:out\"")),
                 qPrintable(Errors()[0]));
        QVERIFY2(blocked < 2000, qPrintable(QString::number(blocked)));
        QVERIFY(!Shown("DumpWaitForm"));

        clock.restart();
        StopEditor();
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    }

  private:
    // A new server in place of the one killed or stopped, which takes the peer with it.
    bool NewServer(bool killed) {
        if (killed)
            server_.WaitGone();
        server_.Signal(SIGCONT);
        peer_.reset();
        server_.Stop();
        return server_.Start();
    }
    // The outside client on the server (again, after a fault), under its one name.
    bool PeerOnServer() {
        peer_ = std::make_unique<JackPeer>("quelm-fault-peer");
        return peer_->Ready();
    }

    TestServer server_;
    std::unique_ptr<JackPeer> peer_;
};

QTEST_MAIN(MidiJackFaultTest)
#include "MidiJackFaultTest.moc"
