// Compare with the patch bay and Verify Sent Patches through a real JACK server (the test
// fixture's, dummy backend), with an outside client in the patch bay's place: it sends its
// dump when asked, and answers a verify with the bytes it was sent.

#include "JackPeer.h"
#include "WindowFixture.h"
#include "files/SysExImage.h"
#include "history/PatchHistory.h"
#include "midi/MidiSession.h"
#include "midi/SystemMidiTransport.h"
#include "toolkit/MessageBox.h"
#include "view/CompareWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using namespace Fixture;

namespace {

PatchSet Named(const char* prefix) {
    PatchSet set;
    for (int p = 0; p < kPatchCount; ++p)
        set[size_t(p)].patchName = prefix + std::to_string(p + 1);
    return set;
}

} // namespace

class CompareJackTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> history_;

  private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("JACK_DEFAULT_SERVER"))
            QFAIL("JACK_DEFAULT_SERVER names no test server");
    }
    // Each test starts with an empty history, so that what one received is not what the patch
    // bay held for the next.
    void init() {
        history_ = std::make_unique<QTemporaryDir>();
        PatchHistory::UseDatabase(history_->filePath(QStringLiteral("history.sqlite")));
        StartEditor();
        SetMidiTransportMaker([] { return std::make_unique<SystemMidiTransport>(); });
    }
    void cleanup() { StopEditor(); }

    // The dump the outside client sends goes into the comparison; the set stays as it was.
    // The history keeps it as what the patch bay held, so Send All Patches then says what it
    // would change.
    void comparesWithThePatchBaysDump() {
        JackPeer bay("quelm-compare-bay");
        QVERIFY(bay.Ready());
        Patches = Named("P");
        Form1->ShowCurrentPatch();
        const PatchSet before = Patches;
        PatchSet device = Named("P");
        device[12].patchName = "ON THE BAY";
        device[40].procA.setCompanderOn(1);

        Command("Compare1")->trigger();
        auto* window = Shown<CompareWindow>("CompareWindow");
        QVERIFY(window);
        QTest::mouseClick(Control<QPushButton>(window, "ComparePatchBayButton"), Qt::LeftButton);
        QVERIFY(Choose("InputList", QStringLiteral("JACK: quelm-compare-bay:out")));
        QTRY_VERIFY(Shown("DumpWaitForm"));
        bay.Send(BuildAllPatchesImage(device));
        QTRY_VERIFY_WITH_TIMEOUT(!Shown("DumpWaitForm"), 5000);
        QVERIFY(Errors().isEmpty());
        QVERIFY(Patches == before);
        QVERIFY(!Form1->undoStack()->canUndo());
        QCOMPARE(DifferingPatchCount(window->differences()), 2);
        auto* list = Control<QTreeWidget>(window, "CompareList");
        QCOMPARE(list->topLevelItem(12)->text(3), QStringLiteral("differs: Name"));
        QCOMPARE(list->topLevelItem(40)->text(3), QStringLiteral("differs: Processor A"));

        MessageBox::SetNextAnswer(QMessageBox::Cancel);
        Command("SendAllPatches1")->trigger();
        if (Shown("MidiPortsForm"))
            QVERIFY(Choose("OutputList", QStringLiteral("JACK: quelm-compare-bay:in")));
        QTRY_VERIFY(MessageBox::LastQuestion().startsWith(
            QStringLiteral("This changes 2 of the 50 patches the patch bay held on ")));
        QVERIFY(MessageBox::LastQuestion().contains(
            QStringLiteral("from JACK: quelm-compare-bay:out. Send all 50 patches to JACK: "
                           "quelm-compare-bay:in?")));
        QTest::qWait(200);
        QVERIFY(bay.Received().empty());
    }

    // Send All Patches to the client, then Verify: the client answers with the bytes it
    // received, which match; then with a dump one setting off, which shows in the comparison.
    void verifiesWhatWasSent() {
        JackPeer bay("quelm-compare-bay");
        QVERIFY(bay.Ready());
        Patches = Named("S");
        Form1->ShowCurrentPatch();
        QTest::keyClick(Form1, Qt::Key_F10);
        QVERIFY(Choose("OutputList", QStringLiteral("JACK: quelm-compare-bay:in")));
        QTRY_COMPARE_WITH_TIMEOUT(bay.Received().size(), size_t{1}, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->findChild<MidiSession*>()->Sending(), 5000);
        const std::vector<uint8_t> received = bay.Received()[0].bytes;
        QCOMPARE(received.size(), kAllPatchesImageSize);

        std::vector<uint8_t> changed = received;
        const size_t transposeOfPatch8B =
            kSysExHeaderSize + 7 * kRecordSize + kProcBBlockOffset + 19;
        changed[transposeOfPatch8B] = 2;
        changed[kAllPatchesImageSize - 2] =
            DumpChecksum(changed.data() + kSysExHeaderSize, kPatchCount * kRecordSize);
        bool first = true;
        for (const std::vector<uint8_t>* answer :
             std::initializer_list<const std::vector<uint8_t>*>{&received, &changed}) {
            Told().clear();
            ActivateMainWindow();
            Command("Verify1")->trigger();
            if (Shown("MidiPortsForm"))
                QVERIFY(Choose("InputList", QStringLiteral("JACK: quelm-compare-bay:out")));
            QTRY_VERIFY(Shown("DumpWaitForm"));
            bay.Send(*answer);
            QTRY_VERIFY_WITH_TIMEOUT(!Shown("DumpWaitForm"), 5000);
            QVERIFY(Errors().isEmpty());
            if (first) {
                QCOMPARE(Told(),
                         QStringList{QStringLiteral("All 50 patches match what was sent.")});
            } else {
                auto* window = Shown<CompareWindow>("CompareWindow");
                QVERIFY(window);
                QCOMPARE(DifferingPatchCount(window->differences()), 1);
                QCOMPARE(window->differences()[7].size(), size_t{1});
                QCOMPARE(window->differences()[7][0].theirs, std::string("Transpose +2"));
            }
            first = false;
        }
    }
};

QTEST_MAIN(CompareJackTest)
#include "CompareJackTest.moc"
