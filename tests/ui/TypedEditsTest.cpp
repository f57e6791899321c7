// What the user types enters the patch before any command reads it, however the patch is
// left, and only what the device keeps can be typed.

#include "WindowFixture.h"
#include "files/DeviceRecord.h"
#include "files/SysExImage.h"
#include "midi/MidiTransport.h"
#include "processor/ProcFormCode.h"
#include "toolkit/FileDialog.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWheelEvent>
#include <QWindow>

#include <functional>

using namespace Fixture;

namespace {

// The name of patch 1 as written in an all-patches file.
std::string NameInFile(const QString& path) {
    // A file that cannot be opened gives a text that matches no expected name, so the comparison
    // fails with a readable message. The decoded name keeps its padding, so callers compare all
    // ten characters.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(no file)";
    const QByteArray bytes = file.readAll();
    const SysExImage image = ReadSysExImage(Bytes(bytes.begin(), bytes.end()));
    return DecodeDeviceName(image.records[0].data());
}

// Fills a style option from the bar's live state and asks the style where the part lies. The
// rectangle is right for the present value only: once the bar moves, the thumb's must be asked for
// again.
QRect ScrollBarPart(QStyle::SubControl part) {
    QScrollBar* bar = PatchScrollBar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// Each way the pointer leaves a patch through the scroll bar; none moves the focus.
const struct {
    const char* way;
    std::function<void()> act;
} kScrollBarWays[] = {
    {"arrow",
     [] {
         // Patch 0 puts the bar at its maximum, kPatchCount, and a lower value means a higher
         // patch. From a fresh start the bar can only move up, which is why the four ways all
         // point that way.
         QTest::mouseClick(PatchScrollBar(), Qt::LeftButton, {},
                           ScrollBarPart(QStyle::SC_ScrollBarSubLine).center());
     }},
    {"groove",
     [] {
         // Two pixels below the top of the groove is well above the thumb, which rests at the
         // bottom, so the click lands on the empty groove.
         const QRect groove = ScrollBarPart(QStyle::SC_ScrollBarGroove);
         QTest::mouseClick(PatchScrollBar(), Qt::LeftButton, {},
                           QPoint(groove.center().x(), groove.top() + 2));
     }},
    {"thumb drag",
     [] {
         const QPoint from = ScrollBarPart(QStyle::SC_ScrollBarSlider).center();
         QTest::mousePress(PatchScrollBar(), Qt::LeftButton, {}, from);
         // The left button is in the event's buttons state, which tells the bar that the drag goes
         // on; without it the move would not count as one.
         QMouseEvent move(QEvent::MouseMove, from - QPoint(0, 60),
                          PatchScrollBar()->mapToGlobal(from - QPoint(0, 60)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(PatchScrollBar(), &move);
         QTest::mouseRelease(PatchScrollBar(), Qt::LeftButton, {}, from - QPoint(0, 60));
     }},
    {"wheel",
     [] {
         const QPointF at(8, 100);
         QWheelEvent wheel(at, PatchScrollBar()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(PatchScrollBar(), &wheel);
     }},
};

// Each kind of box a user types into, and what typing there leaves unsaved.
const struct {
    const char* box;
    std::function<void()> type;
    // The words that the closing question is expected to name. Synth names and channels are saved
    // apart from the patches, so their boxes expect other words.
    const char* unsaved;
} kTypingWays[] = {
    {"name box",
     [] {
         NameBox()->setFocus();
         QTest::keyClicks(NameBox(), QStringLiteral("LEAD"));
     },
     "the patch set"},
    {"open grid cell", [] { TypeIntoCell(Grid(4), 0, 2, QStringLiteral("12")); }, "the patch set"},
    {"synth name box",
     [] {
         SynthOutBoxes()[2]->setFocus();
         QTest::keyClicks(SynthOutBoxes()[2], QStringLiteral("Drums"));
     },
     "the synth names"},
    {"channel box",
     [] {
         ChanInBoxes()[0]->setFocus();
         QTest::keyClicks(ChanInBoxes()[0], QStringLiteral("3"));
     },
     "the synth names"},
};

// Reads the title given to the window system. QWidget::windowTitle() returns a "[*]" placeholder
// as written, so an asterisk there would not show whether the window is marked as changed.
bool TitleMarked() {
    return Form1->windowHandle()->title().contains(QLatin1Char('*'));
}

// A dialog window of that name that is shown, or null.
QWidget* ShownWindow(const char* name) {
    // Qt lists hidden top-level widgets as well, so a form that exists but is closed must be
    // passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// Types into the main window, runs a command or moves the focus, and checks that the typed text
// reached Patches first or was refused with a message. Each test gets a fresh editor from init();
// Errors() collects messages in place of real boxes unless a test switches the recorder off.
// Grid(n) counts outputs from 1, while chainOutput, patches and rows count from 0. Grid column 0
// holds the patch number, column 1 the channel. Leaving a grid for another control stores its
// rows; a refusal brings the focus back to the cell at fault.
class TypedEditsTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void aNameTypedAndSavedAtOnceIsInTheFileNotTheOldName() {
        QTemporaryDir folder;
        NameBox()->setFocus();
        QTest::keyClicks(NameBox(), QStringLiteral("NEW"));
        const QString path = folder.filePath(QStringLiteral("set.syx"));
        // Sets what the next file dialog answers, so it has to come before the command. The focus
        // stays in the name box up to Ctrl+S, so nothing but the save itself can store the name.
        FileDialog::SetNextFileName(path);
        QTest::keyClick(Form1, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(NameInFile(path), std::string("NEW       "));
        // In memory the name has no padding; the spaces up to ten characters belong to the record
        // in the file.
        QCOMPARE(Patches[0].patchName, std::string("NEW"));
    }

    // The box changes what it is given (upper case, ten characters at most); what it shows
    // is what Save writes.
    void aNameTheBoxChangedWhileTypingIsSavedAsShown() {
        const struct {
            const char* typed;
            const char* saved;
        } cases[] = {
            {"new", "NEW       "},
            {"received all", "RECEIVED A"},
            {"a~b", "AB        "},
        };
        // The editor is not restarted between cases, so selectAll() makes the new text replace the
        // last name. A new folder each time keeps a failed save from being hidden by the file of
        // the case before.
        for (const auto& c : cases) {
            QTemporaryDir folder;
            NameBox()->selectAll();
            NameBox()->setFocus();
            QTest::keyClicks(NameBox(), QString::fromLatin1(c.typed));
            const QString path = folder.filePath(QStringLiteral("set.syx"));
            FileDialog::SetNextFileName(path);
            QTest::keyClick(Form1, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(NameInFile(path), std::string(c.saved));
        }
    }

    void copyTakesAnOpenGridCellAndTheTypedName() {
        TypeIntoCell(Grid(5), 0, 0, QStringLiteral("12"));
        TypeIntoCell(Grid(5), 1, 0, QStringLiteral("3")); // still open
        Command("Copy1")->trigger();
        // Grid(5) is stored as output index 4. The two cells make one entry, and the focus never
        // left the grid, so the channel can only have come in through the command's own store.
        QCOMPARE(ClipboardPatch.chainOutput[0], 4);
        QCOMPARE(ClipboardPatch.chainPatch[0], std::string("12"));
        QCOMPARE(ClipboardPatch.chainChan[0], std::string("3"));
    }

    void aBadCellStopsTheCommandShowsOneErrorAndTakesTheFocus() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("set.syx"));
        TypeIntoCell(Grid(2), 0, 0, QStringLiteral("4x"));
        NameBox()->setFocus(); // the grid's error comes now, and takes the focus back
        QCOMPARE(Errors().size(), 1);
        Errors().clear();
        QCOMPARE(QApplication::focusWidget(), Grid(2)->openEditor());
        // A marker that Copy would overwrite. If it is still there afterwards, the refused command
        // did not go on to its own work.
        ClipboardPatch.patchName = "UNTOUCHED";
        // Each command tries the store again and reports again, hence the two equal messages
        // below. The cell stays bad in between.
        for (QAction* command : {Command("Save1"), Command("Copy1")}) {
            FileDialog::SetNextFileName(path);
            command->trigger();
        }
        QCOMPARE(
            Errors(),
            QStringList(2, QStringLiteral(
                               "Output 2, row 1: the patch number '4x' is not a whole number.")));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(ClipboardPatch.patchName, std::string("UNTOUCHED"));
        QCOMPARE(QApplication::focusWidget(), Grid(2)->openEditor());
        QCOMPARE(Grid(2)->currentCell(), QPoint(0, 0));
    }

    void everyWayOfTheScrollBarStoresTheGridFirst() {
        for (const auto& way : kScrollBarWays) {
            // init() has started an editor already; a restart for each way puts the bar back at
            // patch 0 and empties the patch.
            StopEditor();
            StartEditor();
            TypeIntoCell(Grid(3), 0, 0, QStringLiteral("42"));
            TypeIntoCell(Grid(3), 1, 0, QStringLiteral("7")); // the editor is still open
            way.act();
            // The arrow and the groove need not move equally far, so the test asks only for some
            // move, and then for bar and form to agree: at patch index 1 the value is kPatchCount
            // - 1.
            QVERIFY2(Form1->currentPatch() != 0, way.way);
            QCOMPARE(PatchScrollBar()->value(), kPatchCount - Form1->currentPatch());
            QVERIFY2(Patches[0].chainOutput[0] == 2, way.way);
            QCOMPARE(Patches[0].chainPatch[0], std::string("42"));
            QCOMPARE(Patches[0].chainChan[0], std::string("7"));
            QVERIFY2(Grid(3)->cell(0, 0).isEmpty(), way.way); // the new patch has none
            QVERIFY(Errors().isEmpty());
        }
    }

    void theScrollBarDoesNotLeaveAPatchWhoseGridIsRefused() {
        for (const auto& way : kScrollBarWays) {
            StopEditor();
            StartEditor();
            TypeIntoCell(Grid(3), 0, 0, QStringLiteral("300"));
            TypeIntoCell(Grid(3), 1, 0, QStringLiteral("1"));
            // After the refusal the bar has to agree with the patch still shown: 50 is kPatchCount
            // - 0. A drag sends a press, a move and a release, and must still leave a single
            // message.
            way.act();
            QVERIFY2(Form1->currentPatch() == 0, way.way);
            QCOMPARE(PatchScrollBar()->value(), 50);
            QCOMPARE(Errors(), QStringList{QStringLiteral(
                                   "Output 3, row 1: patch number 300 is outside 0 to 255.")});
            QCOMPARE(Grid(3)->cell(0, 0), QStringLiteral("300"));
        }
    }

    void otherWindowsTakingTheFocusStoreNothing() {
        // "bad" is no number, so an attempt to store it would leave a message in Errors(). Losing
        // the activation must not be taken for leaving the grid, or switching windows halfway
        // through an entry would raise errors.
        TypeIntoCell(Grid(1), 0, 0, QStringLiteral("bad"));
        Command("About")->trigger();
        QTest::qWait(20);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(Errors().isEmpty());
        QVERIFY(!Patches[0].chainEntryInUse(0));
        ActivateMainWindow();
        QCOMPARE(QApplication::focusWidget(), Grid(1)->openEditor());
    }

    void aBadCellAndAnArrowKeyShowOneRealErrorBox() {
        TypeIntoCell(Grid(2), 0, 1, QStringLiteral("x"));
        SetExceptionRecorder({}); // the real box, which takes the focus
        int boxes = 0;
        QTimer closer;
        // A modal box runs its own event loop, and the key press does not return until the box is
        // closed. The timer has to be running beforehand to close it from within that loop,
        // counting as it goes.
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                box->accept();
            }
        });
        closer.start(20);
        PressKey(Qt::Key_Up);
        // Leaves time for a second box: 100 ms is about five ticks of the 20 ms timer, so one that
        // came would be counted.
        QTest::qWait(100);
        closer.stop();
        QCOMPARE(boxes, 1);
        QCOMPARE(Form1->currentPatch(), 0);
        QCOMPARE(Form1->focusWidget(), Grid(2)->openEditor()); // it comes back there
        QCOMPARE(Grid(2)->currentCell(), QPoint(0, 1));        // the key did not move the cell
    }

    void theNameBoxTakesWhatTheDeviceKeeps() {
        auto* hint = NameBox()->findChild<QLabel*>(QStringLiteral("SongNameHint"));
        QVERIFY(hint);
        const struct {
            const char* typed;
            const char* shown;
            // Whether the hint must show. Turning small letters into capitals is no refusal, so
            // "synth 9" leaves it hidden.
            bool refused;
        } cases[] = {
            {"piano split", "PIANO SPLI", true}, // the eleventh character does not fit
            {"a~b%c", "ABC", true},
            {"rock & roll", "ROCK & ROL", true},
            {"x-1 'a' #2!", "X-1 'A' #2", true},
            {"synth 9", "SYNTH 9", false},
        };
        for (const auto& c : cases) {
            NameBox()->clear();
            NameBox()->setFocus();
            // Hidden by hand so that a hint left from the case before cannot pass for this one's.
            hint->hide();
            QTest::keyClicks(NameBox(), QString::fromUtf8(c.typed));
            QCOMPARE(NameBox()->text(), QString::fromLatin1(c.shown));
            QCOMPARE(hint->isVisible(), c.refused); // still there after the last key
            if (c.refused)
                QVERIFY(hint->text().contains(QStringLiteral("A to Z")));
        }
        // Pasted text gets the same treatment.
        NameBox()->clear();
        // The pasted text has eleven characters. Dropping the a umlaut first leaves exactly ten;
        // cutting to ten first would lose the final o and give GRAND PIN.
        QApplication::clipboard()->setText(QStringLiteral("Grand Pi\u00e4no"));
        QTest::keyClick(NameBox(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(NameBox()->text(), QStringLiteral("GRAND PINO"));
        PressKey(Qt::Key_Up);
        QCOMPARE(Patches[0].patchName, std::string("GRAND PINO"));
    }

    void aPaddedNameIsShownWithoutItsPaddingAndSavedPaddedAgain() {
        // The record pads every name with spaces to ten characters.
        PatchSet set;
        set[0].patchName = "A";
        // Ten characters with a space in front and two inside, so there is no padding to strip.
        // The names on either side cover one letter with nine spaces, and nothing but spaces.
        set[1].patchName = " SOLO  PAD";
        set[2].patchName = "";
        const Bytes image = BuildAllPatchesImage(set);
        const QByteArray original(reinterpret_cast<const char*>(image.data()),
                                  static_cast<qsizetype>(image.size()));
        QCOMPARE(DecodeDeviceName(ReadSysExImage(image).records[0].data()),
                 std::string("A         "));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("padded.syx"));
        WriteAll(path, original);
        FileDialog::SetNextFileName(path);
        Command("Open1")->trigger();
        QVERIFY(Errors().isEmpty());
        const char* const shown[] = {"A", " SOLO  PAD", ""}; // spaces within a name stay
        for (int p = 0; p < 3; ++p) {
            PatchScrollBar()->setValue(kPatchCount - p);
            QCOMPARE(NameBox()->text(), QString::fromLatin1(shown[p]));
            QCOMPARE(Patches[size_t(p)].patchName, std::string(shown[p]));
        }
        // Saved unchanged, the file is what it was, byte for byte.
        FileDialog::SetNextFileName(path);
        // The three patches were shown before this save, so the comparison also covers names that
        // passed through the box without being edited.
        Command("Save1")->trigger();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == original);
        file.close();
        // Typing at the end of the name is not refused as an eleventh character.
        PatchScrollBar()->setValue(kPatchCount);
        auto* hint = NameBox()->findChild<QLabel*>(QStringLiteral("SongNameHint"));
        QVERIFY(hint);
        NameBox()->setFocus();
        QTest::keyClick(NameBox(), Qt::Key_End);
        QTest::keyClicks(NameBox(), QStringLiteral("bc"));
        QCOMPARE(NameBox()->text(), QStringLiteral("ABC"));
        QVERIFY(!hint->isVisible());
        FileDialog::SetNextFileName(path);
        Command("Save1")->trigger();
        QCOMPARE(NameInFile(path), std::string("ABC       "));
        QCOMPARE(Patches[0].patchName, std::string("ABC"));
        QVERIFY(Errors().isEmpty());
    }

    void chainEntriesTheDeviceCannotKeepAreRefusedWithTheirPlace() {
        const struct {
            int grid;
            // Counted from 0, while the message counts from 1: row 2 here is "row 3" to the user.
            int row;
            const char* patch;
            const char* channel;
            const char* message;
            // The column that gets the focus back: 0 when the patch number is at fault, 1 when the
            // channel is.
            int focusColumn;
        } cases[] = {
            {4, 2, "256", "1", "Output 4, row 3: patch number 256 is outside 0 to 255.", 0},
            {1, 0, "-1", "1", "Output 1, row 1: patch number -1 is outside 0 to 255.", 0},
            {8, 7, "5", "0", "Output 8, row 8: channel 0 is outside 1 to 16.", 1},
            {2, 1, "5", "17", "Output 2, row 2: channel 17 is outside 1 to 16.", 1},
            {3, 1, "5", "", "Output 3, row 2: the channel is missing.", 1},
        };
        for (const auto& c : cases) {
            StopEditor();
            StartEditor();
            TypeIntoCell(Grid(c.grid), 0, c.row, QString::fromLatin1(c.patch));
            TypeIntoCell(Grid(c.grid), 1, c.row, QString::fromLatin1(c.channel));
            NameBox()->setFocus();
            QCOMPARE(Errors(), QStringList{QString::fromLatin1(c.message)});
            // Nothing of the entry is kept, not even the half that is valid: with patch 5 and
            // channel 17, the 5 is not stored either.
            QVERIFY(Patches[0] == Patch());
            QCOMPARE(QApplication::focusWidget(), Grid(c.grid)->openEditor());
            QCOMPARE(Grid(c.grid)->currentCell(), QPoint(c.focusColumn, c.row));
        }
        // The limits themselves are kept.
        StopEditor();
        StartEditor();
        TypeIntoCell(Grid(1), 0, 0, QStringLiteral("0"));
        TypeIntoCell(Grid(1), 1, 0, QStringLiteral("1"));
        TypeIntoCell(Grid(2), 0, 5, QStringLiteral("255"));
        TypeIntoCell(Grid(2), 1, 5, QStringLiteral("16"));
        NameBox()->setFocus();
        QVERIFY(Errors().isEmpty());
        // Entries are stored one after another, not by row: grid 1 takes slot 0 and row 5 of grid
        // 2 takes slot 1.
        QCOMPARE(Patches[0].chainPatch[1], std::string("255"));
        QCOMPARE(Patches[0].chainChan[1], std::string("16"));
    }

    // Typing is a change: the title marks it with the first character, and closing asks,
    // naming what would be lost.
    void typingMarksTheTitleAtOnceAndClosingAsks() {
        for (const auto& way : kTypingWays) {
            StopEditor();
            StartEditor();
            QVERIFY2(!TitleMarked(), way.box);
            way.type();
            QVERIFY2(TitleMarked(), way.box);
            // The answer has to be set before close() asks. On Cancel the window refuses the close
            // event, so close() returns false and the form stays.
            MessageBox::SetNextAnswer(QMessageBox::Cancel);
            QVERIFY2(!Form1->close(), way.box);
            QCOMPARE(MessageBox::LastQuestion(),
                     QStringLiteral("Save changes to %1 before closing?")
                         .arg(QLatin1String(way.unsaved)));
            QVERIFY(Form1->isVisible());
        }
    }

    // Every command that reads the set finds what was typed in it, through the one store
    // every declared command runs first; the patch list's row too.
    void everyCommandFindsTheTypedEntryInThePatch() {
        const char* commands[] = {"Copy1",
                                  "Save1",
                                  "SaveCurrentPatch1",
                                  "ExportPatchSheet1",
                                  "PatchList1",
                                  "SendThisPatch1",
                                  "SendAllPatches1",
                                  "GetCurrentPatch1",
                                  "GetAllPatches1",
                                  "Cut1",
                                  "Paste1",
                                  "Neweraseall1",
                                  "Open1"};
        for (const char* name : commands) {
            StopEditor();
            StartEditor();
            TypeIntoCell(Grid(6), 0, 1, QStringLiteral("77"));
            TypeIntoCell(Grid(6), 1, 1, QStringLiteral("6")); // still open
            FileDialog::SetNextFileName(QString());           // a dialog is cancelled
            Command(name)->trigger();
            // A command may have opened windows of its own; they are closed so that the next round
            // starts with the main window alone.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != Form1 && w->isVisible())
                    w->close();
            QVERIFY2(Errors().isEmpty(), name);
            // The entry is in the set, as its own step before the command's.
            const QUndoStack* history = Form1->undoStack();
            bool stored = false;
            // The whole history is searched, since the command may have added a step of its own
            // after the store.
            for (int i = 0; i < history->count(); ++i)
                stored = stored || history->text(i) == QStringLiteral("Patch Chain");
            QVERIFY2(stored, name);
            // 5 is the index of output 6. A command that replaced the patch has added one step on
            // top, so one undo must bring the entry back; if both were a single step, that undo
            // would take the entry away as well.
            if (Patches[0].chainOutput[0] == 5) {
                QCOMPARE(Patches[0].chainPatch[0], std::string("77"));
                QCOMPARE(Patches[0].chainChan[0], std::string("6"));
            } else { // the command replaced the patch: undone, the typed entry is back
                Form1->undoStack()->undo();
                QVERIFY2(Patches[0].chainOutput[0] == 5, name);
                QCOMPARE(Patches[0].chainChan[0], std::string("6"));
            }
        }
    }

    // Get stores (or refuses) what was typed before the wait begins, so no dump that
    // arrives is thrown away for a cell.
    void getRefusesABadCellBeforeTheWaitAndNeverDropsADump() {
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {{MidiPort::System::Jack, QStringLiteral("patchbay:out")}};
        TypeIntoCell(Grid(3), 0, 0, QStringLiteral("300"));
        TypeIntoCell(Grid(3), 1, 0, QStringLiteral("1"));
        QTest::keyClick(Form1, Qt::Key_F12);
        QCOMPARE(Errors(), QStringList{QStringLiteral(
                               "Output 3, row 1: patch number 300 is outside 0 to 255.")});
        // Neither window may open: the store comes first, and its refusal ends the command before
        // a port is chosen or a dump awaited.
        QVERIFY(!ShownWindow("MidiPortsForm"));
        QVERIFY(!ShownWindow("DumpWaitForm"));
        QCOMPARE(QApplication::focusWidget(), Grid(3)->openEditor());
        QCOMPARE(Grid(3)->currentCell(), QPoint(0, 0));

        Errors().clear();
        // Typing into the cell again replaces the refused text as a whole, which gives 30 and not
        // 30030.
        QTest::keyClicks(Grid(3)->openEditor(), QStringLiteral("30"));
        QTest::keyClick(Form1, Qt::Key_F12);
        auto* ports = ShownWindow("MidiPortsForm");
        QVERIFY(ports);
        QTest::keyClick(ports->focusWidget(), Qt::Key_Return);
        // The check is repeated while events run, until the window shows or the time is up.
        QTRY_VERIFY(ShownWindow("DumpWaitForm"));
        QCOMPARE(Patches[0].chainPatch[0], std::string("30")); // stored before the wait
        PatchSet incoming;
        incoming[0].patchName = "RECEIVED";
        const Bytes dump = BuildAllPatchesImage(incoming);
        midi->Deliver(QByteArray(reinterpret_cast<const char*>(dump.data()),
                                 static_cast<qsizetype>(dump.size())));
        QTRY_VERIFY(!ShownWindow("DumpWaitForm"));
        QCOMPARE(Patches[0].patchName, std::string("RECEIVED"));
        QVERIFY(Errors().isEmpty());
        Form1->undoStack()->undo(); // the dump, then the typed entry, are steps of their own
        QCOMPARE(Patches[0].chainPatch[0], std::string("30"));
    }

    // "abc" in a cell and a click on a command's button: the button takes no focus from the
    // click, so the command's own store is the only refusal. Recorded, and as real boxes.
    void aBadCellAndAClickOnAButtonShowOneError() {
        for (bool realBox : {false, true}) {
            StopEditor();
            StartEditor();
            TypeIntoCell(Grid(2), 0, 1, QStringLiteral("abc"));
            // Counted only in the second pass, where the recorder is off and the timer closes the
            // boxes. In the first pass messages go to Errors().
            int boxes = 0;
            QTimer closer;
            if (realBox) {
                SetExceptionRecorder({});
                connect(&closer, &QTimer::timeout, [&] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        ++boxes;
                        box->accept();
                    }
                });
                closer.start(20);
            }
            QTest::mouseClick(EditProcButtonA(), Qt::LeftButton);
            // Lets pending events run, so that an error raised late by a change of focus would
            // also be seen.
            QTest::qWait(100);
            closer.stop();
            if (realBox)
                QCOMPARE(boxes, 1);
            else
                QCOMPARE(Errors(),
                         QStringList{QStringLiteral(
                             "Output 2, row 2: the patch number 'abc' is not a whole number.")});
            QVERIFY(!ProcForm->isVisible());
            QCOMPARE(Form1->focusWidget(), Grid(2)->openEditor());
        }
    }

    // An entry begun (a patch number, the channel still empty) does not block Undo of a
    // step that leaves the patch's entries alone, and stays as typed; a step that changes
    // them is refused with the output and row named.
    void anUnfinishedEntryBlocksOnlyTheUndoThatInvolvesIt() {
        TypeIntoCell(Grid(1), 0, 0, QStringLiteral("8"));
        TypeIntoCell(Grid(1), 1, 0, QStringLiteral("4"));
        NameBox()->setFocus(); // stored: a chain step on patch 1
        // From here the history grows, bottom to top: entries of patch 1, routing of patch 2,
        // routing of patch 1. The three undos below meet them in reverse.
        PressKey(Qt::Key_Up);
        QTest::mouseClick(Form1->inputButtons()[2], Qt::LeftButton);
        QTest::mouseClick(Form1->outputButtons()[5], Qt::LeftButton); // a step on patch 2
        PressKey(Qt::Key_Down);
        QTest::mouseClick(Form1->inputButtons()[1], Qt::LeftButton);
        QTest::mouseClick(Form1->outputButtons()[4], Qt::LeftButton); // a step on patch 1
        TypeIntoCell(Grid(3), 0, 1, QStringLiteral("5"));
        // Opens the channel cell and types nothing, so the row has a patch number and no channel
        // when Undo runs.
        TypeIntoCell(Grid(3), 1, 1, QString()); // the channel is next

        Command("Undo1")->trigger(); // the routing of the patch shown
        QVERIFY(Errors().isEmpty());
        QVERIFY(Patches[0].connections.empty());
        QCOMPARE(Grid(3)->cell(0, 1), QStringLiteral("5"));
        Command("Undo1")->trigger(); // the routing of patch 2
        QVERIFY(Errors().isEmpty());
        QVERIFY(Patches[1].connections.empty());
        QCOMPARE(Form1->currentPatch(), 0); // the view stays with what is typed
        QCOMPARE(Grid(3)->cell(0, 1), QStringLiteral("5"));
        QVERIFY(TitleMarked());

        Command("Undo1")->trigger(); // the entries of the patch shown: refused
        QCOMPARE(Errors(), QStringList{QStringLiteral("Output 3, row 2: the channel is missing.")});
        // The refused undo has changed nothing: patch 8 on channel 4, which it would have removed,
        // is still stored.
        QVERIFY(Patches[0].chainEntryInUse(0));
        QCOMPARE(QApplication::focusWidget(), Grid(3)->openEditor());
        QCOMPARE(Grid(3)->currentCell(), QPoint(1, 1));
    }

    void keysHeldWithCtrlAltOrMetaStepNoPatch() {
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            // Counted from 1. Each case starts at index 9, which is patch 10, so 10 means that the
            // key did nothing, 11 a step up and 9 a step down.
            int patch;
        } cases[] = {
            {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, 10},
            {Qt::Key_Up, Qt::ControlModifier, 10},
            {Qt::Key_PageUp, Qt::AltModifier, 10},
            {Qt::Key_PageDown, Qt::MetaModifier, 10},
            {Qt::Key_Up, Qt::KeypadModifier, 11}, // the keypad's arrows are arrows
            {Qt::Key_Down, Qt::ShiftModifier, 9},
        };
        for (const auto& c : cases) {
            Form1->GoToPatch(9);
            // Sent to the window rather than to a widget, so Qt picks the receiver by focus as it
            // does for a real key press.
            QTest::keyClick(Form1->windowHandle(), c.key, c.modifiers);
            QCOMPARE(Form1->currentPatch() + 1, c.patch);
        }
    }

    // The tooltip has to follow both a change of routing and a change of patch. Output 3 loses the
    // note when input 5 is connected to it, and has it again at patch 2, where it is unconnected.
    void anUnconnectedOutputSaysItIsFedFromInputOne() {
        QPushButton* output3 = Form1->outputButtons()[2];
        QVERIFY(output3->toolTip().contains(QStringLiteral("input 1")));
        QTest::mouseClick(Form1->inputButtons()[4], Qt::LeftButton);
        QTest::mouseClick(output3, Qt::LeftButton);
        QCOMPARE(output3->toolTip(), QStringLiteral("Output 3"));
        PressKey(Qt::Key_Up); // patch 2 has no connection
        QVERIFY(output3->toolTip().contains(QStringLiteral("input 1")));
    }
};

QTEST_MAIN(TypedEditsTest)
#include "TypedEditsTest.moc"
