// What assistive technology is told about the windows: names of the controls, the
// patch-chain grids as tables; and the patch commands' keys. (What a grid announces is seen
// over AT-SPI in accessibility_tree.py: the offscreen platform sends no announcements.)

#include "WindowFixture.h"
#include "files/SysExImage.h"
#include "midi/MidiSession.h"
#include "processor/ProcFormCode.h"
#include "toolkit/FileDialog.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/TrackBar.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Fixture;

namespace {

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString NameOf(QObject* object) {
    return Accessible(object)->text(QAccessible::Name);
}

QString DescriptionOf(QObject* object) {
    return Accessible(object)->text(QAccessible::Description);
}

QPushButton* Port(const char* name) {
    return Control<QPushButton>(Form1, name);
}

// The visible top-level window of that name, or null.
QDialog* Shown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// A key pressed in a window goes to the control of it that has the focus.
void PressIn(QWidget* window, Qt::Key key) {
    QWidget* control = window->focusWidget();
    QTest::keyClick(control ? control : window, key);
}

// How a send or a get in sendAndGetAreToldWhereTheFocusIs ends.
enum class Ending { Done, Cancelled, Failed };

} // namespace

Q_DECLARE_METATYPE(Ending)

namespace {} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void controlsAreNamedForWhatTheyHold_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        const char* const cases[][2] = {
            {"SynthIn3", "Synth name, input 3"},
            {"ChanIn6", "MIDI channel, input 6"},
            {"SynthOut1", "Synth name, output 1"},
            {"ChanOut8", "MIDI channel, output 8"},
            {"SongName", "Patch name"},
            {"PatchChain2", "Patch chain, output 2"},
            {"InButton3", "Input 3"},
            {"OutButtonA", "Output A (processor A)"},
            {"InButtonM", "Merge input"},
        };
        for (const auto& c : cases)
            QTest::newRow(c[0]) << QString::fromLatin1(c[0]) << QString::fromLatin1(c[1]);
    }
    void controlsAreNamedForWhatTheyHold() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QCOMPARE(NameOf(Form1->findChild<QWidget*>(control)), name);
    }

    void noControlOfEitherWindowIsNameless() {
        ProcForm->EnsureControls();
        for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(ProcForm)}) {
            QList<QWidget*> controls;
            for (QWidget* w : window->findChildren<QWidget*>())
                if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                    qobject_cast<QSlider*>(w) || qobject_cast<StringGrid*>(w))
                    controls << w;
            QVERIFY(controls.size() > 20);
            for (QWidget* w : controls) {
                if (w->objectName().startsWith(QLatin1String("qt_")) ||
                    qobject_cast<StringGrid*>(w->parentWidget()))
                    continue; // Qt's own parts; the grid's in-place editor, named while open
                QVERIFY2(!NameOf(w).isEmpty(), qPrintable(w->objectName() + QLatin1String(" in ") +
                                                          window->objectName()));
            }
        }
    }

    void captionsOfSingleControlsAreTheirBuddies() {
        ProcForm->EnsureControls();
        const auto buddy = [](const char* label) {
            return Control<QLabel>(ProcForm, label)->buddy();
        };
        QCOMPARE(buddy("DelayTimeLabel"), Control<QLineEdit>(ProcForm, "DelayTime"));
        QCOMPARE(buddy("ShiftFromLabel"), Control<QLineEdit>(ProcForm, "ShiftFrom"));
        QCOMPARE(buddy("Label20"), ProcForm->CrossoverThreshold->slider());
    }

    void eachGridIsAnEightByTwoTableOfItsCells() {
        StringGrid* grid = Grid(2);
        grid->setCell(1, 2, QStringLiteral("9"));
        QAccessibleInterface* table = Accessible(grid);
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 8);
        QCOMPARE(cells->columnCount(), 2);
        QCOMPARE(table->childCount(), 16);
        QCOMPARE(cells->columnDescription(0), QStringLiteral("Patch"));
        QCOMPARE(cells->columnDescription(1), QStringLiteral("Channel"));

        QAccessibleInterface* cell = cells->cellAt(2, 1);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("9"));
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 2);
        QCOMPARE(cell->tableCellInterface()->columnIndex(), 1);
        QCOMPARE(table->indexOfChild(cell), 5);
        QCOMPARE(table->child(5), cell); // the same cell each time it is asked for
        QCOMPARE(cell->parent(), table);
        QCOMPARE(cells->cellAt(0, 0)->text(QAccessible::Name), QString());
        QVERIFY(!cells->cellAt(8, 0));
        // A cell is found where it is drawn.
        const QRect box = cell->rect();
        QCOMPARE(table->childAt(box.center().x(), box.center().y()), cell);
    }

    void theCurrentCellIsFocusedAndSelected() {
        StringGrid* grid = Grid(4);
        grid->editCell(1, 3);
        QAccessibleTableInterface* cells = Accessible(grid)->tableInterface();
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 2; ++column) {
                const QAccessible::State state = cells->cellAt(row, column)->state();
                const bool current = row == 3 && column == 1;
                QCOMPARE(bool(state.focused), current);
                QCOMPARE(bool(state.selected), current);
            }
        }
        QCOMPARE(Accessible(grid)->focusChild(), cells->cellAt(3, 1));
        QCOMPARE(grid->openEditor()->accessibleName(),
                 QStringLiteral("Patch chain, output 4, Channel, row 4"));
    }

    // By keys alone: Space on an input, then on an output. The input chosen first is pressed
    // until the selection ends; every port says its routing. (That the change is announced
    // at the focused button is seen over AT-SPI.)
    void routingIsToldAtThePorts() {
        QCOMPARE(DescriptionOf(Port("OutButton4")),
                 QStringLiteral("Output 4, from input 1 (default)"));
        QCOMPARE(DescriptionOf(Port("InButton3")), QStringLiteral("Input 3, feeds no output"));
        for (int round = 0; round < 2; ++round) {
            Port("InButton3")->setFocus();
            PressKey(Qt::Key_Space);
            QVERIFY(Form1->routingPending());
            QVERIFY(Accessible(Port("InButton3"))->state().checkable);
            QVERIFY(Accessible(Port("InButton3"))->state().checked);
            Port("OutButton1")->setFocus();
            PressKey(Qt::Key_Space);
            QVERIFY(!Form1->routingPending());
            QVERIFY(!Accessible(Port("InButton3"))->state().checked);
            QVERIFY(!Port("InButton3")->isCheckable());
            QCOMPARE(DescriptionOf(Port("OutButton1")), QStringLiteral("Output 1, from input 3"));
        }
        QCOMPARE(Patches[0].connections.size(), size_t(1));
        const char* const told[][2] = {
            {"OutButton1", "Output 1, from input 3"},
            {"OutButton4", "Output 4, from input 1 (default)"},
            {"InButton3", "Input 3, feeds output 1"},
            {"InButton2", "Input 2, feeds no output"},
            {"InButton1", "Input 1, feeds by default output 2, output 3, output 4, output 5, "
                          "output 6, output 7, output 8, output A (processor A) and output B "
                          "(processor B)"},
        };
        for (const auto& t : told)
            QCOMPARE(DescriptionOf(Port(t[0])), QString::fromLatin1(t[1]));

        // Output first, then input: told at the input, which now feeds two outputs.
        Port("OutButton4")->setFocus();
        PressKey(Qt::Key_Space);
        QVERIFY(Port("OutButton4")->isChecked());
        Port("InButton3")->setFocus();
        PressKey(Qt::Key_Space);
        QCOMPARE(DescriptionOf(Port("InButton3")),
                 QStringLiteral("Input 3, feeds output 1 and output 4"));
        QVERIFY(!Port("OutButton4")->isChecked());
    }

    // Up and Down step the patches wherever the focus is; the patch is told at the focused
    // control, which keeps the focus; the scroll bar tells the patch number.
    void patchStepIsToldWhereTheFocusIs_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("told");
        QTest::newRow("output") << "OutButton1"
                                << "Patch 2, KBD TEST. Output 1, from input 1 (default)";
        QTest::newRow("input") << "InButton3"
                               << "Patch 2, KBD TEST. Input 3, feeds no output";
        QTest::newRow("merge") << "InButtonM"
                               << "Patch 2, KBD TEST. Merge input, feeds no output";
        QTest::newRow("name box") << "SongName"
                                  << "Patch 2, KBD TEST";
        QTest::newRow("other button") << "EditProcButtonA"
                                      << "Patch 2, KBD TEST";
    }
    void patchStepIsToldWhereTheFocusIs() {
        QFETCH(QString, control);
        QFETCH(QString, told);
        Patches[1].patchName = "KBD TEST";
        auto* focus = Form1->findChild<QWidget*>(control);
        focus->setFocus();
        const QString before = DescriptionOf(focus);
        PressKey(Qt::Key_Up);
        QCOMPARE(Form1->currentPatch(), 1);
        QCOMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(DescriptionOf(focus), told);

        QAccessibleValueInterface* value = Accessible(PatchScrollBar())->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 2);
        QCOMPARE(Accessible(PatchScrollBar())->text(QAccessible::Value), QStringLiteral("2"));
        QCOMPARE(value->minimumValue().toInt(), 1);
        QCOMPARE(value->maximumValue().toInt(), 50);

        PressKey(Qt::Key_PageUp);
        QCOMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(DescriptionOf(focus),
                 told.replace(QStringLiteral("Patch 2, KBD TEST"), QStringLiteral("Patch 12")));
        QCOMPARE(value->currentValue().toInt(), 12);
        PressKey(Qt::Key_Down);
        QCOMPARE(value->currentValue().toInt(), 11);

        // What the focus leaves says what it said before; a value set is the patch shown.
        NameBox()->setFocus();
        if (focus != NameBox())
            QCOMPARE(DescriptionOf(focus), before);
        value->setCurrentValue(5);
        QCOMPARE(Form1->currentPatch(), 4);
    }

    // In a grid the current cell is what has the focus for assistive technology: its
    // description says where it is, and a patch step is told there, also when the patch
    // key moves the cell too; the next move drops the news.
    void patchStepIsToldAtTheCurrentCell() {
        Patches[1].patchName = "KBD TEST";
        StringGrid* grid = Grid(2);
        grid->editCell(0, 3);
        QAccessibleTableInterface* cells = Accessible(grid)->tableInterface();
        const auto described = [&](int row, int column) {
            return cells->cellAt(row, column)->text(QAccessible::Description);
        };
        QCOMPARE(described(3, 0), QStringLiteral("Patch chain, output 2, Patch, row 4"));
        PressKey(Qt::Key_Up); // the next patch, and the row above
        QCOMPARE(Form1->currentPatch(), 1);
        QCOMPARE(grid->currentCell(), QPoint(0, 2));
        QCOMPARE(described(2, 0),
                 QStringLiteral("Patch 2, KBD TEST. Patch chain, output 2, Patch, row 3"));
        QCOMPARE(described(3, 0), QStringLiteral("Patch chain, output 2, Patch, row 4"));
        QCOMPARE(QApplication::focusWidget(), grid->openEditor());
        QCOMPARE(grid->openEditor()->accessibleDescription(), QString());
        QCoreApplication::processEvents();
        PressKey(Qt::Key_Tab);
        QCOMPARE(described(2, 0), QStringLiteral("Patch chain, output 2, Patch, row 3"));
        QCOMPARE(described(2, 1), QStringLiteral("Patch chain, output 2, Channel, row 3"));
        // At the top row the key steps the patch only; the news is told at the same cell.
        grid->editCell(1, 0);
        PressKey(Qt::Key_Up);
        QCOMPARE(grid->currentCell(), QPoint(1, 0));
        QCOMPARE(described(0, 1), QStringLiteral("Patch 3. Patch chain, output 2, Channel, row 1"));
    }

    // The processor editor tells each value as its window shows it, not the track bar's
    // position, and keeps telling it as the value moves; its heading is its description.
    void processorValuesAreToldAsShown() {
        ProcessorBlock& block = Patches[1].procA;
        const int notes[] = {127, 74, 28};
        for (int i = 0; i < 3; ++i)
            block.setSplitNote(notes[i], i);
        block.setCompanderOn(1);
        block.setCompanderRatio(12);
        block.setTranspose(-12);
        block.setDelayRepeats(3); // the velocity offset is in use with the delay
        block.setVelocityOffset(-7);
        Form1->GoToPatch(1);
        Form1->EditProcButtonAClick();
        QCOMPARE(DescriptionOf(ProcForm), QStringLiteral("Editing Processor A, Patch 2"));
        const auto slider = [](const char* name) {
            return Control<TrackBar>(ProcForm, name)->slider();
        };
        const char* const told[][2] = {
            {"SplitNote1", "Split point 1: G8 (127)"},
            {"SplitNote2", "Split point 2: D4 (74)"},
            {"SplitNote3", "Split point 3: E0 (28)"},
            {"CompanderRatio", "Compander ratio: 1:3.00"},
            {"Transpose", "Note transposition: -12"},
            {"VelocityOffset", "Velocity offset: -7"},
            {"CompanderLevel", "Compander level: 0"},
        };
        for (const auto& t : told)
            QCOMPARE(DescriptionOf(slider(t[0])), QString::fromLatin1(t[1]));

        // A key moves the value: the description follows what the window shows.
        struct Move {
            const char* bar;
            Qt::Key key;
            std::function<QString()> shown;
        };
        const Move moves[] = {
            {"SplitNote1", Qt::Key_Left,
             [] {
                 return ProcForm->splitNoteLabels[0]->text() + QLatin1Char(' ') +
                        ProcForm->splitNumLabels[0]->text();
             }},
            {"CompanderRatio", Qt::Key_Left, [] { return ProcForm->CompanderRatioLabel->text(); }},
            {"Transpose", Qt::Key_Right, [] { return ProcForm->Transpose_Label->text(); }},
            {"VelocityOffset", Qt::Key_Right, [] { return QStringLiteral("-6"); }},
        };
        for (const Move& move : moves) {
            QSlider* bar = slider(move.bar);
            const QString before = DescriptionOf(bar);
            bar->setFocus();
            QTest::keyClick(bar, move.key);
            QCOMPARE_NE(DescriptionOf(bar), before);
            QCOMPARE(DescriptionOf(bar),
                     bar->accessibleName() + QStringLiteral(": ") + move.shown());
        }
        QCOMPARE(DescriptionOf(slider("SplitNote1")), QStringLiteral("Split point 1: F#8 (126)"));
        QCOMPARE(DescriptionOf(slider("Transpose")), QStringLiteral("Note transposition: -11"));
        ProcForm->Compander->click(); // off: the ratio shows N/A
        QCOMPARE(DescriptionOf(slider("CompanderRatio")), QStringLiteral("Compander ratio: N/A"));

        // Another hand-off while open retells the heading.
        Form1->GoToPatch(2);
        Form1->EditProcButtonBClick();
        QCOMPARE(DescriptionOf(ProcForm), QStringLiteral("Editing Processor B, Patch 3"));
    }

    // Tab goes in reading order, the patch name first, then row by row: the input boxes,
    // the input and output ports, the processor controls, the output boxes, the grids. The
    // "Patch Change" group is one stop, at its checked item.
    void tabFollowsReadingOrder_data() {
        QTest::addColumn<int>("checked");
        QTest::addColumn<QString>("stop");
        QTest::newRow("None checked") << 2 << "None";
        QTest::newRow("Proc A checked") << 0 << "Proc A";
        QTest::newRow("Proc B checked") << 1 << "Proc B";
        QTest::newRow("none checked") << -1 << "Proc A";
    }
    void tabFollowsReadingOrder() {
        QFETCH(int, checked);
        QFETCH(QString, stop);
        auto* group = Form1->findChild<RadioGroup*>(QStringLiteral("RadioGroup1"));
        group->setItemIndex(checked);
        QStringList expected{QStringLiteral("SongName")};
        const auto add = [&](const char* stem, const QStringList& suffixes) {
            for (const QString& suffix : suffixes)
                expected << QLatin1String(stem) + suffix;
        };
        const QStringList six{"1", "2", "3", "4", "5", "6"};
        const QStringList eight = six + QStringList{"7", "8"};
        add("SynthIn", six);
        add("ChanIn", six);
        add("InButton", six + QStringList{"A", "B", "M"});
        add("OutButton", eight + QStringList{"A", "B"});
        add("EditProcButton", {"A", "B"});
        expected << stop;
        add("SynthOut", eight);
        add("ChanOut", eight);
        expected << QStringLiteral("PatchChain1");

        const auto focusName = [] {
            QWidget* focus = QApplication::focusWidget();
            if (StringGrid* grid = StringGrid::of(focus))
                return grid->objectName();
            auto* item = qobject_cast<QAbstractButton*>(focus);
            return item && item->parentWidget()->objectName() == QLatin1String("RadioGroup1")
                       ? item->text()
                       : focus->objectName();
        };
        NameBox()->setFocus();
        QStringList visited{focusName()};
        while (visited.size() < expected.size()) {
            PressKey(Qt::Key_Tab);
            visited << focusName();
        }
        QCOMPARE(visited, expected);
        // Back into the group from below: at its checked item too.
        Form1->findChild<QWidget*>(QStringLiteral("SynthOut1"))->setFocus();
        QTest::keyClick(Form1->windowHandle(), Qt::Key_Backtab);
        QCOMPARE(focusName(), stop);
    }

    // A save that succeeds is told at the control that has the focus, also when the focus
    // comes back to the window only after the save (as from the real save dialog).
    void aSaveIsToldWhereTheFocusIs_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("focusElsewhere");
        QTest::newRow("set") << "Save1"
                             << "studio.syx" << false;
        QTest::newRow("synth names") << "Save1"
                                     << "studio.dat" << false;
        QTest::newRow("one patch") << "SaveCurrentPatch1"
                                   << "one.syx" << false;
        QTest::newRow("patch sheet") << "ExportPatchSheet1"
                                     << "studio.pdf" << false;
        QTest::newRow("set, focus back later") << "Save1"
                                               << "later.syx" << true;
    }
    void aSaveIsToldWhereTheFocusIs() {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(bool, focusElsewhere);
        QTemporaryDir folder;
        const QString base = QStringLiteral("Output 1, from input 1 (default)");
        Port("OutButton1")->setFocus();
        QWidget other;
        if (focusElsewhere) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        FileDialog::SetNextFileName(folder.filePath(file));
        Command(command.toLatin1().constData())->trigger();
        QVERIFY(QFile::exists(folder.filePath(file)));
        if (focusElsewhere) {
            QCOMPARE(DescriptionOf(Port("OutButton1")), base); // not yet: nobody hears it
            ActivateMainWindow();
            QCOMPARE(QApplication::focusWidget(), Port("OutButton1"));
        }
        QCOMPARE(DescriptionOf(Port("OutButton1")), QStringLiteral("Saved %1. %2").arg(file, base));
        // A cancelled save tells nothing new; the news goes as the focus moves on.
        NameBox()->setFocus();
        QCOMPARE(DescriptionOf(Port("OutButton1")), base);
        const QString nameBoxSays = DescriptionOf(NameBox());
        FileDialog::SetNextFileName(QString());
        Command(command.toLatin1().constData())->trigger();
        QCOMPARE(DescriptionOf(NameBox()), nameBoxSays);
    }

    // How a send or a get ended is told at the control that has the focus, once the focus
    // is back in the window from the dialogs the command opened (the ports, the progress,
    // the wait). A failure says so in its own message box instead.
    void sendAndGetAreToldWhereTheFocusIs_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("jack");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("news");
        const QString alsa = QStringLiteral("ALSA: UM-ONE:UM-ONE MIDI 1");
        const QString jack = QStringLiteral("JACK: patchbay:in");
        const QString source = QStringLiteral("JACK: patchbay:out");
        QTest::newRow("send this patch")
            << int(Qt::Key_F9) << true << Ending::Done << QStringLiteral("Sent patch 1 to ") + jack;
        QTest::newRow("send all patches") << int(Qt::Key_F10) << false << Ending::Done
                                          << QStringLiteral("Sent all patches to ") + alsa;
        // %1: the bytes the MIDI system was handed before the closing F7.
        QTest::newRow("send cancelled")
            << int(Qt::Key_F10) << false << Ending::Cancelled
            << QStringLiteral("Sending all patches to %1 cancelled after %2 of 4158 bytes")
                   .arg(alsa, QStringLiteral("%1"));
        // The JACK server has the whole dump at once: closing the progress stops nothing.
        QTest::newRow("send closed once handed over")
            << int(Qt::Key_F10) << true << Ending::Cancelled
            << QStringLiteral("Sent all patches to ") + jack;
        QTest::newRow("send failed") << int(Qt::Key_F9) << true << Ending::Failed << QString();
        QTest::newRow("get this patch") << int(Qt::Key_F11) << true << Ending::Done
                                        << QStringLiteral("Received patch 1 from ") + source;
        QTest::newRow("get all patches")
            << int(Qt::Key_F12) << true << Ending::Done
            << QStringLiteral("Received all 50 patches from ") + source;
        QTest::newRow("wait cancelled")
            << int(Qt::Key_F12) << true << Ending::Cancelled
            << QStringLiteral("Waiting for a dump from %1 cancelled; nothing changed").arg(source);
    }
    void sendAndGetAreToldWhereTheFocusIs() {
        QFETCH(int, key);
        QFETCH(bool, jack);
        QFETCH(Ending, ending);
        QFETCH(QString, news);
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {
            jack ? MidiPort{MidiPort::System::Jack, QStringLiteral("patchbay:in")}
                 : MidiPort{MidiPort::System::Alsa, QStringLiteral("UM-ONE:UM-ONE MIDI 1")}};
        midi->pieceSize = jack ? 0 : 256;
        midi->sources = {{MidiPort::System::Jack, QStringLiteral("patchbay:out")}};
        if (ending == Ending::Failed)
            midi->sendFailure = QStringLiteral("the port went");
        Patch one;
        one.patchName = "FROM DEV";
        const QByteArray dump = [key, &one] {
            const Bytes image =
                key == Qt::Key_F11 ? BuildSinglePatchImage(one) : BuildAllPatchesImage(PatchSet());
            return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
        }();
        const bool getting = key == Qt::Key_F11 || key == Qt::Key_F12;
        Port("OutButton1")->setFocus();

        QTest::keyClick(Form1, Qt::Key(key));
        QDialog* ports = Shown("MidiPortsForm");
        QVERIFY(ports); // no port chosen yet; the only one is preselected
        PressIn(ports, Qt::Key_Return);
        QTRY_VERIFY(!Shown("MidiPortsForm"));
        if (getting) {
            QTRY_VERIFY(Shown("DumpWaitForm"));
            if (ending == Ending::Cancelled)
                PressIn(Shown("DumpWaitForm"), Qt::Key_Escape);
            else
                midi->Deliver(dump);
            QTRY_VERIFY(!Shown("DumpWaitForm"));
        } else if (ending == Ending::Cancelled) {
            QTRY_VERIFY_WITH_TIMEOUT(Shown("SendProgress"), 2000);
            PressIn(Shown("SendProgress"), Qt::Key_Escape);
            QTRY_VERIFY(!Shown("SendProgress"));
            if (news.contains(QLatin1String("%1")))
                news = news.arg(midi->SentBytes().size() - 1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!MidiSession::Of(Form1)->Sending(), 5000);
        }
        QVERIFY(!MidiSession::Of(Form1)->Sending());
        if (!Form1->isActiveWindow()) // the focus is not back yet: nobody would hear it
            QVERIFY(!DescriptionOf(Port("OutButton1")).contains(QLatin1String("Sent")) &&
                    !DescriptionOf(Port("OutButton1")).contains(QLatin1String("Received")) &&
                    !DescriptionOf(Port("OutButton1")).contains(QLatin1String("cancelled")));
        ActivateMainWindow();
        QCOMPARE(QApplication::focusWidget(), Port("OutButton1"));
        const QString told = DescriptionOf(Port("OutButton1"));
        // The news goes as the focus moves on; what stays is the button's routing, which a
        // dump received may have changed.
        NameBox()->setFocus();
        const QString routing = DescriptionOf(Port("OutButton1"));
        QVERIFY2(routing.startsWith(QLatin1String("Output 1, from input ")), qPrintable(routing));
        if (ending == Ending::Failed) {
            QCOMPARE(Errors().size(), 1); // the message box says what happened
            QCOMPARE(told, routing);
        } else {
            QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('|')));
            QCOMPARE(told, news + QStringLiteral(". ") + routing);
        }
    }

    // News told is not told again once a message box has had the focus: what the box said
    // (an error, here) is the latest word, and "Saved" after it would mislead.
    void aMessageBoxEndsTheNewsTold() {
        QTemporaryDir folder;
        Port("OutButton1")->setFocus();
        FileDialog::SetNextFileName(folder.filePath(QStringLiteral("told.syx")));
        Command("Save1")->trigger();
        const QString base = QStringLiteral("Output 1, from input 1 (default)");
        QCOMPARE(DescriptionOf(Port("OutButton1")), QStringLiteral("Saved told.syx. ") + base);

        // The real error box, which takes the focus; the user closes it with Enter.
        SetExceptionRecorder({});
        QString boxText;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow() || !box->focusWidget())
                return;
            answer.stop();
            boxText = box->text();
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        });
        answer.start(10);
        FileDialog::SetNextFileName(folder.filePath(QStringLiteral("missing.syx")));
        Command("Open1")->trigger();
        SetExceptionRecorder([](const QString& message) { Errors() << message; });
        QVERIFY2(boxText.contains(QLatin1String("missing.syx")), qPrintable(boxText));
        ActivateMainWindow();
        QCOMPARE(QApplication::focusWidget(), Port("OutButton1"));
        QCOMPARE(DescriptionOf(Port("OutButton1")), base);
    }

    // Ctrl+C, X and V stay with the boxes' text; the patch commands take Ctrl+Shift.
    void patchCommandsHaveKeysThatLeaveTextEditingAlone() {
        Patches[0].patchName = "FIRST";
        Form1->ShowCurrentPatch();
        NameBox()->setFocus();
        QTest::keyClick(Form1->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(ClipboardPatch == Patch()); // plain Ctrl+C copied the box's text only
        QTest::keyClick(Form1->windowHandle(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ClipboardPatch.patchName, std::string("FIRST"));

        Form1->GoToPatch(1);
        QTest::keyClick(Form1->windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Patches[1].patchName, std::string("FIRST"));
        QTest::keyClick(Form1->windowHandle(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Patches[1] == Patch());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
