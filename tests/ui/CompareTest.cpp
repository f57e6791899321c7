// Compare: this set beside a file, a history entry, the patch bay's dump, or what was sent,
// patch by patch; taking patches from the other side as one undo step; Verify Sent Patches;
// the question before Send All Patches replaces what the history knows the patch bay held.

#include "WindowFixture.h"
#include "files/SysExImage.h"
#include "history/PatchHistory.h"
#include "midi/MidiPortsForm.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"
#include "view/CompareWindow.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using namespace Fixture;

namespace {

MidiPort Jack(const char* name) {
    return {MidiPort::System::Jack, QString::fromLatin1(name)};
}

QByteArray ToBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

void PressIn(QWidget* window, Qt::Key key) {
    if (!window)
        qFatal("no window to press a key in");
    QWidget* control = window->focusWidget();
    QTest::keyClick(control ? control : window, key);
}

// A set whose patches are all named, so that a patch taken from it can be told apart.
PatchSet Named(const char* prefix) {
    PatchSet set;
    for (int p = 0; p < kPatchCount; ++p)
        set[size_t(p)].patchName = prefix + std::to_string(p + 1);
    return set;
}

CompareWindow* OpenCompare() {
    Command("Compare1")->trigger();
    auto* window = Shown<CompareWindow>("CompareWindow");
    if (!window)
        qFatal("no compare window");
    return window;
}

QTreeWidget* List(CompareWindow* window) {
    return Control<QTreeWidget>(window, "CompareList");
}
QTableWidget* Details(CompareWindow* window) {
    return Control<QTableWidget>(window, "CompareDetails");
}
QString Summary(CompareWindow* window) {
    return Control<QLabel>(window, "CompareSummary")->text();
}

// The rows of the details table, each as "what | ours | theirs".
QStringList DetailRows(CompareWindow* window) {
    QStringList rows;
    QTableWidget* table = Details(window);
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text() + " | " + table->item(r, 1)->text() + " | " +
                    table->item(r, 2)->text();
    return rows;
}

} // namespace

class CompareTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> history_;

  private slots:
    // Each test starts with an empty history: what one test received is not what the
    // patch bay held for the next.
    void init() {
        history_ = std::make_unique<QTemporaryDir>();
        PatchHistory::UseDatabase(history_->filePath(QStringLiteral("history.sqlite")));
        StartEditor();
    }
    void cleanup() { StopEditor(); }

    // The file's set beside this one: the list says same or what differs for each of the
    // 50, and the keys walk it, showing each patch's differences side by side.
    void aFileIsComparedPatchByPatchFromTheKeyboard() {
        Patches = Named("P");
        Form1->ShowCurrentPatch();
        PatchSet other = Patches;
        other[2].patchName = "OTHER";
        Fixture::Connect(other[3], 4, 2);
        other[3].procB.setTranspose(5);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("other.syx"));
        WriteAll(path, ToBytes(BuildAllPatchesImage(other)));

        CompareWindow* window = OpenCompare();
        QVERIFY(!window->comparing());
        FileDialog::SetNextFileName(path);
        QTest::mouseClick(Control<QPushButton>(window, "CompareFileButton"), Qt::LeftButton);
        QVERIFY(Errors().isEmpty());
        QCOMPARE(Summary(window),
                 QStringLiteral("This set compared with other.syx: 2 patches of the 50 differ."));
        QTreeWidget* list = List(window);
        QCOMPARE(list->topLevelItemCount(), kPatchCount);
        QCOMPARE(list->headerItem()->text(2), QStringLiteral("other.syx"));
        for (int p = 0; p < kPatchCount; ++p) {
            const QString result = list->topLevelItem(p)->text(3);
            QCOMPARE(result, p == 2   ? QStringLiteral("differs: Name")
                             : p == 3 ? QStringLiteral("differs: Routing, Processor B")
                                      : QStringLiteral("same"));
        }
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("P3"));
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("OTHER"));

        // The list begins at the first patch that differs, with the focus and the outcome.
        QCOMPARE(window->focusWidget(), list);
        QCOMPARE(list->accessibleDescription(), Summary(window));
        QCOMPARE(list->currentItem(), list->topLevelItem(2));
        QCOMPARE(DetailRows(window), QStringList{QStringLiteral("Name | P3 | OTHER")});
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(DetailRows(window),
                 (QStringList{QStringLiteral("Routing | output 3 from input 1 (default) | output "
                                             "3 from input 5"),
                              QStringLiteral("Processor B | Transpose 0 | Transpose +5")}));
        QCOMPARE(Details(window)->accessibleName(), QStringLiteral("Differences in patch 4"));
        QCOMPARE(Details(window)->horizontalHeaderItem(2)->text(), QStringLiteral("other.syx"));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(Details(window)->rowCount(), 0);
        QVERIFY(Control<QLabel>(window, "DetailsLabel")
                    ->text()
                    .endsWith(QStringLiteral("Patch 5 is the same on both sides.")));
        QVERIFY(!list->accessibleName().isEmpty());

        // A change of the set in the main window is compared at once.
        Form1->GoToPatch(2);
        NameBox()->setFocus();
        NameBox()->selectAll();
        QTest::keyClicks(NameBox(), QStringLiteral("OTHER"));
        Command("Copy1")->trigger(); // a command stores what was typed
        QCOMPARE(Summary(window),
                 QStringLiteral("This set compared with other.syx: 1 patch of the 50 differs."));
        QCOMPARE(list->topLevelItem(2)->text(3), QStringLiteral("same"));
        QCOMPARE(list->currentItem(), list->topLevelItem(4)); // where the user left it

        // Another comparison in the same window begins at its own first difference.
        PatchSet late = Patches;
        late[40].patchName = "LATE";
        const QString latePath = folder.filePath(QStringLiteral("late.syx"));
        WriteAll(latePath, ToBytes(BuildAllPatchesImage(late)));
        FileDialog::SetNextFileName(latePath);
        QTest::mouseClick(Control<QPushButton>(window, "CompareFileButton"), Qt::LeftButton);
        QCOMPARE(list->currentItem(), list->topLevelItem(40));
        QCOMPARE(DetailRows(window), QStringList{QStringLiteral("Name | P41 | LATE")});
    }

    // Selected patches, or all that differ, come from the other side as one step of Undo;
    // undone, the set is as it was.
    void takingFromTheOtherSideIsOneUndoStep_data() {
        QTest::addColumn<QList<int>>("select");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("one selected") << QList<int>{5} << false << QList<int>{5}
                                      << QStringLiteral("&Undo Take Patch 6 from other.syx");
        QTest::newRow("same ones selected are left")
            << QList<int>{0, 5, 7, 49} << false << QList<int>{5, 49}
            << QStringLiteral("&Undo Take 2 patches from other.syx");
        QTest::newRow("all differing") << QList<int>{} << true << QList<int>{5, 20, 49}
                                       << QStringLiteral("&Undo Take 3 patches from other.syx");
    }
    void takingFromTheOtherSideIsOneUndoStep() {
        QFETCH(QList<int>, select);
        QFETCH(bool, all);
        QFETCH(QList<int>, taken);
        QFETCH(QString, undoText);
        Patches = Named("P");
        Form1->ShowCurrentPatch();
        const PatchSet before = Patches;
        PatchSet other = Named("P");
        for (int p : {5, 20, 49})
            other[size_t(p)].patchName = "NEW" + std::to_string(p + 1);
        other[20].procA.setProcessingChannel(4);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("other.syx"));
        WriteAll(path, ToBytes(BuildAllPatchesImage(other)));
        CompareWindow* window = OpenCompare();
        FileDialog::SetNextFileName(path);
        window->ChooseFile();

        QTreeWidget* list = List(window);
        list->clearSelection();
        for (int p : select)
            list->topLevelItem(p)->setSelected(true);
        auto* button = Control<QPushButton>(window, all ? "TakeAllButton" : "TakeSelectedButton");
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(Errors().isEmpty());
        for (int p = 0; p < kPatchCount; ++p) {
            const Patch& expected = taken.contains(p) ? other[size_t(p)] : before[size_t(p)];
            QVERIFY2(PatchDifferences(Patches[size_t(p)], expected).empty(),
                     qPrintable(QString::number(p + 1)));
        }
        QCOMPARE(Command("Undo1")->text(), undoText);
        QCOMPARE(window->differences()[5].empty(), taken.contains(5));
        Command("Undo1")->trigger();
        QVERIFY(Patches == before);
        QVERIFY(!Form1->undoStack()->canUndo()); // one step took all of it back
        QCOMPARE(DifferingPatchCount(window->differences()), 3);
    }

    // Tab walks the window in reading order and leaves each table; the arrows walk inside.
    void tabWalksTheWindowInReadingOrder() {
        Patches = Named("P");
        Form1->ShowCurrentPatch();
        PatchSet other = Patches;
        other[0].patchName = "OTHER";
        other[0].procB.setTranspose(2);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("other.syx"));
        WriteAll(path, ToBytes(BuildAllPatchesImage(other)));
        CompareWindow* window = OpenCompare();
        FileDialog::SetNextFileName(path);
        QTest::mouseClick(Control<QPushButton>(window, "CompareFileButton"), Qt::LeftButton);
        QCOMPARE(Details(window)->rowCount(), 2);

        QStringList expected;
        for (const char* name :
             {"CompareHistoryButton", "ComparePatchBayButton", "CompareList", "CompareDetails",
              "TakeSelectedButton", "TakeAllButton", "CompareClose", "CompareFileButton"})
            if (window->findChild<QWidget*>(QLatin1String(name))->isEnabled())
                expected << QLatin1String(name);
        Control<QPushButton>(window, "CompareFileButton")->setFocus();
        QStringList walked;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            walked << window->focusWidget()->objectName();
        }
        QCOMPARE(walked, expected);
    }

    // Files the comparison cannot read say why, and what was compared before stays.
    void aFileThatIsNotASetSaysWhy() {
        QTemporaryDir folder;
        const QString one = folder.filePath(QStringLiteral("one.syx"));
        WriteAll(one, ToBytes(BuildSinglePatchImage(Patch())));
        const QString junk = folder.filePath(QStringLiteral("junk.syx"));
        WriteAll(junk, QByteArray(100, 'x'));
        CompareWindow* window = OpenCompare();
        const struct {
            QString path;
            const char* says;
        } cases[] = {{one, "holds one patch"}, {junk, "junk.syx"}};
        for (const auto& c : cases) {
            Errors().clear();
            FileDialog::SetNextFileName(c.path);
            QTest::mouseClick(Control<QPushButton>(window, "CompareFileButton"), Qt::LeftButton);
            QCOMPARE(Errors().size(), 1);
            QVERIFY2(Errors().first().contains(QLatin1String(c.says)),
                     qPrintable(Errors().first()));
            QVERIFY(!window->comparing());
        }
    }

    // The patch bay's dump is waited for as Get All Patches waits, but goes into the
    // comparison: the set stays as it was.
    void thePatchBaysDumpGoesIntoTheComparisonNotTheSet() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        Patches = Named("P");
        Form1->ShowCurrentPatch();
        const PatchSet before = Patches;
        PatchSet device = Named("P");
        device[9].patchName = "ON DEVICE";

        CompareWindow* window = OpenCompare();
        QTest::mouseClick(Control<QPushButton>(window, "ComparePatchBayButton"), Qt::LeftButton);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_VERIFY(Shown("DumpWaitForm"));
        QVERIFY(Control<QLabel>(Shown("DumpWaitForm"), "WaitText")
                    ->text()
                    .contains(QStringLiteral("compared with this set; nothing here changes")));
        midi->Deliver(ToBytes(BuildAllPatchesImage(device)));
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QVERIFY(Patches == before);
        QCOMPARE(Summary(window), QStringLiteral("This set compared with the patch bay: 1 patch "
                                                 "of the 50 differs."));
        QCOMPARE(List(window)->topLevelItem(9)->text(3), QStringLiteral("differs: Name"));
        QVERIFY(Control<QLabel>(window, "CompareNote")
                    ->text()
                    .contains(QStringLiteral("patchbay:out")));
        QVERIFY(!Form1->undoStack()->canUndo());
        QVERIFY(Errors().isEmpty());
    }

    // After Send All Patches, Verify waits for the dump and compares it with what was sent,
    // not with the set as it is now, in this run or the next.
    void verifyComparesTheDumpWithWhatWasSent() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        midi->destinations = {Jack("patchbay:in")};
        // A send that failed is nothing to verify.
        midi->sendFailure = QStringLiteral("The interface was unplugged.");
        QTest::keyClick(Form1, Qt::Key_F10);
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_COMPARE(Errors().size(), 1);
        midi->sendFailure.clear();
        Errors().clear();
        Command("Verify1")->trigger();
        QCOMPARE(Told().size(), 1);
        QVERIFY(Told().first().startsWith(QStringLiteral("No patches were sent yet.")));

        Patches = Named("S");
        Form1->ShowCurrentPatch();
        const PatchSet sent = Patches;
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F10);
        if (QDialog* ports = Shown("MidiPortsForm"))
            PressIn(ports, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(midi->SentBytes().size(), qsizetype(kAllPatchesImageSize), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown("SendProgress"), 5000);
        Patches[0].patchName = "EDITED AFTER";
        Form1->ShowCurrentPatch();

        PatchSet damaged = sent;
        damaged[30].procB.setTranspose(3);
        const struct {
            PatchSet device;
            int differing;
        } cases[] = {{sent, 0}, {damaged, 1}};
        for (const auto& c : cases) {
            Told().clear();
            ActivateMainWindow();
            Command("Verify1")->trigger();
            if (QDialog* ports = Shown("MidiPortsForm"))
                PressIn(ports, Qt::Key_Return);
            QTRY_VERIFY(Shown("DumpWaitForm"));
            QVERIFY(Control<QLabel>(Shown("DumpWaitForm"), "WaitText")
                        ->text()
                        .contains(
                            QStringLiteral("compared with the patches sent to JACK: patchbay:in")));
            midi->Deliver(ToBytes(BuildAllPatchesImage(c.device)));
            QTRY_VERIFY(!Shown("DumpWaitForm"));
            if (c.differing == 0) {
                QCOMPARE(Told(),
                         QStringList{QStringLiteral("All 50 patches match what was sent.")});
                continue;
            }
            QVERIFY(Told().isEmpty());
            auto* window = Shown<CompareWindow>("CompareWindow");
            QVERIFY(window);
            QCOMPARE(DifferingPatchCount(window->differences()), 1);
            QCOMPARE(List(window)->topLevelItem(30)->text(3),
                     QStringLiteral("differs: Processor B"));
            QVERIFY(List(window)->headerItem()->text(1).startsWith(QStringLiteral("Sent at ")));
            QVERIFY(Control<QLabel>(window, "CompareNote")
                        ->text()
                        .contains(QStringLiteral("1 of the 50 patches does not match")));
            QCOMPARE(List(window)->accessibleDescription(),
                     Summary(window) + QLatin1Char(' ') +
                         Control<QLabel>(window, "CompareNote")->text());
        }
        QCOMPARE(Patches[0].patchName, std::string("EDITED AFTER"));
        QVERIFY(Errors().isEmpty());

        // After a restart, Verify compares with the last send of the run before, which the
        // history kept.
        StopEditor();
        StartEditor();
        midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        Command("Verify1")->trigger();
        PressIn(Shown("MidiPortsForm"), Qt::Key_Return);
        QTRY_VERIFY(Shown("DumpWaitForm"));
        QVERIFY(
            Control<QLabel>(Shown("DumpWaitForm"), "WaitText")
                ->text()
                .contains(QStringLiteral("compared with the patches sent to JACK: patchbay:in")));
        midi->Deliver(ToBytes(BuildAllPatchesImage(sent)));
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QCOMPARE(Told(), QStringList{QStringLiteral("All 50 patches match what was sent.")});
        QVERIFY(Errors().isEmpty());
    }

    // A history entry is compared from the History window, or from the compare window's
    // button that opens it; an entry of one patch cannot be compared as a set.
    void aHistoryEntryIsComparedWithTheSet() {
        PatchHistory* history = PatchHistory::Instance();
        PatchSet gig = Named("G");
        gig[4].patchName = "GIG ONLY";
        history->Record(Passage::Saved, ToBytes(BuildAllPatchesImage(gig)),
                        QStringLiteral("/music/gig.syx"), QStringLiteral("gig.syx"));
        history->Record(Passage::Opened, ToBytes(BuildSinglePatchImage(Patch())),
                        QStringLiteral("/music/one.syx"), QStringLiteral("one.syx"));
        Patches = Named("G");
        Form1->ShowCurrentPatch();

        CompareWindow* window = OpenCompare();
        QTest::mouseClick(Control<QPushButton>(window, "CompareHistoryButton"), Qt::LeftButton);
        QDialog* historyWindow = Shown("History");
        QVERIFY(historyWindow);
        auto* table = Control<QTableView>(historyWindow, "HistoryTable");
        auto* compare = Control<QPushButton>(historyWindow, "HistoryCompare");
        QTRY_COMPARE(table->model()->rowCount(), 2);
        table->selectRow(0);
        QVERIFY(!compare->isEnabled()); // the single patch
        table->selectRow(1);
        QVERIFY(compare->isEnabled());
        QTest::mouseClick(compare, Qt::LeftButton);
        QVERIFY(Errors().isEmpty());
        QCOMPARE(DifferingPatchCount(window->differences()), 1);
        QCOMPARE(List(window)->topLevelItem(4)->text(3), QStringLiteral("differs: Name"));
        QVERIFY2(
            Summary(window).startsWith(QStringLiteral("This set compared with Saved gig.syx on ")),
            qPrintable(Summary(window)));
        QVERIFY(window->isVisible());
    }

    // Send All Patches over a port whose patch bay the history heard from asks first, saying
    // how many patches change against the newest dump received and when it came; Compare
    // shows that dump beside the set instead of sending, Cancel sends nothing.
    void sendingAllSaysWhatChangesAgainstWhatThePatchBayHeld() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {Jack("patchbay:out")};
        midi->destinations = {Jack("patchbay:in")};
        // By the command itself: a key goes to the window that is active, which the compare
        // window opened in one case may still be while the next begins.
        const auto sendAll = [&] {
            Command("SendAllPatches1")->trigger();
            if (QDialog* ports = Shown("MidiPortsForm"))
                PressIn(ports, Qt::Key_Return);
        };

        // Nothing received yet: nothing to say, the send goes.
        const int asked = MessageBox::QuestionCount();
        sendAll();
        QTRY_COMPARE_WITH_TIMEOUT(midi->SentBytes().size(), qsizetype(kAllPatchesImageSize), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown("SendProgress"), 5000);
        QCOMPARE(MessageBox::QuestionCount(), asked);

        const PatchSet device = Named("D");
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_F12);
        if (QDialog* ports = Shown("MidiPortsForm"))
            PressIn(ports, Qt::Key_Return);
        QTRY_VERIFY(Shown("DumpWaitForm"));
        midi->Deliver(ToBytes(BuildAllPatchesImage(device)));
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        QCOMPARE(DifferingPatchCount(CompareSets(Patches, device)), 0);

        const QString received =
            QDateTime::currentDateTime().toString(QStringLiteral("d MMM HH:mm"));
        const QString heldOn = QStringLiteral("the patch bay held on ") + received;
        const struct {
            int edited;
            QMessageBox::StandardButton answer;
            QString says;
        } cases[] = {
            {0, QMessageBox::Cancel,
             QStringLiteral("This changes none of the 50 patches %1: they "
                            "are the same.")
                 .arg(heldOn)},
            {2, QMessageBox::Cancel,
             QStringLiteral("This changes 2 of the 50 patches %1.").arg(heldOn)},
            {3, QMessageBox::Open,
             QStringLiteral("This changes 3 of the 50 patches %1.").arg(heldOn)},
            {3, QMessageBox::Yes,
             QStringLiteral("This changes 3 of the 50 patches %1.").arg(heldOn)},
        };
        for (const auto& c : cases) {
            Patches = device;
            for (int p = 0; p < c.edited; ++p)
                Patches[size_t(10 + p)].patchName = "EDITED";
            Form1->ShowCurrentPatch();
            midi->pieces.clear();
            MessageBox::SetNextAnswer(c.answer);
            const int questionsBefore = MessageBox::QuestionCount();
            sendAll();
            QCOMPARE(MessageBox::QuestionCount(), questionsBefore + 1);
            QVERIFY2(MessageBox::LastQuestion().startsWith(c.says),
                     qPrintable(MessageBox::LastQuestion()));
            QVERIFY(MessageBox::LastQuestion().contains(
                QStringLiteral("from JACK: patchbay:out. Send all 50 patches to JACK: "
                               "patchbay:in?")));
            if (c.answer != QMessageBox::Yes) {
                QTest::qWait(100);
                QVERIFY(midi->SentBytes().isEmpty());
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(midi->SentBytes(), ToBytes(BuildAllPatchesImage(Patches)),
                                          5000);
                QTRY_VERIFY_WITH_TIMEOUT(!Shown("SendProgress"), 5000);
            }
            if (c.answer == QMessageBox::Open) {
                auto* window = Shown<CompareWindow>("CompareWindow");
                QVERIFY(window);
                QCOMPARE(DifferingPatchCount(window->differences()), c.edited);
                QCOMPARE(List(window)->headerItem()->text(2),
                         QStringLiteral("the patch bay on ") + received);
                window->close();
            }
        }
        QVERIFY(Errors().isEmpty());
    }
};

QTEST_MAIN(CompareTest)
#include "CompareTest.moc"
