// Undo and redo of every change, the set's file and unsaved state in the title, and the
// question before unsaved work is lost.

#include "WindowFixture.h"
#include "files/SysExImage.h"
#include "processor/ProcFormCode.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <functional>

using namespace Fixture;

namespace {

// The whole set as the device file would hold it.
Bytes SetImage() {
    // The image is built afresh from the global Patches on each call, so a value taken before a
    // change stays as it was, and comparing two of them compares the whole set and not just the
    // patch on screen.
    return BuildAllPatchesImage(Patches);
}

// A set in which every patch differs from the empty patch, written as a device file.
QByteArray FilledSetFile(int seed) {
    PatchSet set;
    for (int p = 0; p < kPatchCount; ++p) {
        Patch& patch = set[static_cast<size_t>(p)];
        // The name carries the seed and the patch number counted from 1, so for seed 3 the patch
        // at index 2 is called "SET 3 3", the text several cases look for.
        patch.patchName = "SET " + std::to_string(seed) + " " + std::to_string(p + 1);
        // Each output gets one input, shifted by patch and seed and wrapped at the port count.
        // With seed 3, the patch at index 2 has input index 5 on output index 0 and input index 6
        // on output index 1. Cases that need a new connection must pick a pair outside this
        // pattern.
        for (int o = 0; o < kOutputPortCount; ++o)
            patch.connections.emplace_back(nullptr, (o + p + seed) % kInputPortCount, nullptr, o);
        // One chain entry per patch, in slot 0. For seed 3 and index 2 it holds patch "5" on
        // channel "2" with output index 2, which the window shows in Grid(3), as grids are counted
        // from 1.
        patch.chainPatch[0] = std::to_string(p + seed);
        patch.chainChan[0] = "2";
        patch.chainOutput[0] = p % 8;
        patch.procA.setTranspose(static_cast<int8_t>(seed));
    }
    const Bytes image = BuildAllPatchesImage(set);
    // QByteArray copies the bytes here, so the result stays valid after the local image is gone.
    return QByteArray(reinterpret_cast<const char*>(image.data()),
                      static_cast<qsizetype>(image.size()));
}

void Run(QAction* command, const QString& path = {}) {
    // The name has to be set before the trigger, because the command runs its file dialog inside
    // trigger(). An empty path, the default, stands for a cancelled dialog.
    FileDialog::SetNextFileName(path);
    command->trigger();
}

QString Title() {
    // This reads the title of the native window, where Qt has already turned a "[*]" placeholder
    // into a star or nothing; QWidget::windowTitle() would return the placeholder itself.
    // windowHandle() is null until the native window has been created, so the editor must be
    // started first.
    return Form1->windowHandle()->title();
}

void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Each case drives the running editor through its buttons, keys and menu commands, then checks the
// set's bytes, the undo stack, the title or the files written. Qt Test calls init() before and
// cleanup() after each slot, so a case starts with patch 3 (index 2) of the seed 3 set on screen.
// Dialog and question answers are set in advance, just before the action that will ask for them.
class UndoTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        StartEditor();
        // Several cases close the main window and go on working. Without this, closing the last
        // window would make Qt ask the application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(folder_.isValid());
        // rmdir() removes only an empty folder, so a regular file of that name is left for
        // WriteAll to replace. The result is ignored because there is normally no such folder.
        QDir(folder_.path()).rmdir(QStringLiteral("studio.syx")); // left by a failed case
        WriteAll(folder_.filePath(QStringLiteral("studio.syx")), FilledSetFile(3));
        Run(Command("Open1"), folder_.filePath(QStringLiteral("studio.syx")));
        // Clearing also puts the stack in its clean state, so the set counts as saved when a case
        // begins.
        Form1->undoStack()->clear(); // every case starts from this set, with no history
        PressKey(Qt::Key_Up);
        PressKey(Qt::Key_Up); // on patch 3
    }
    void cleanup() { StopEditor(); }

    // Every row must change the set's bytes as exactly one undo step with the given menu text, and
    // undo and redo must then reproduce the bytes before and after it. The rows share one editor
    // and each ends with its change redone, so a row starts from the set the previous one left and
    // their order matters.
    void everyKindOfChangeIsUndoneAndRedoneByteForByte() {
        const QString single = folder_.filePath(QStringLiteral("one.syx"));
        Patch one;
        one.patchName = "SINGLE";
        const Bytes oneImage = BuildSinglePatchImage(one);
        WriteAll(single, QByteArray(reinterpret_cast<const char*>(oneImage.data()),
                                    static_cast<qsizetype>(oneImage.size())));
        const QString other = folder_.filePath(QStringLiteral("other.syx"));
        WriteAll(other, FilledSetFile(7));

        const struct {
            const char* undoText;
            std::function<void()> change;
        } cases[] = {
            {"&Undo Routing",
             [] {
                 // Routing takes two clicks, first an input and then an output. On patch 3 output
                 // index 1 is fed by input index 6, so input index 8 gives a connection that is
                 // really new.
                 Click(Form1->inputButtons()[8]);
                 Click(Form1->outputButtons()[1]);
             }},
            {"&Undo Patch Name",
             [] {
                 NameBox()->setFocus();
                 NameBox()->selectAll();
                 QTest::keyClicks(NameBox(), QStringLiteral("RENAMED"));
                 // Moving to another patch is what stores the typed name and so creates the step.
                 PressKey(Qt::Key_Up);
             }},
            {"&Undo Patch Chain",
             [] {
                 // Two cells of the same row are filled, yet one undo has to take back both: patch
                 // and channel belong to a single chain step. Moving the focus to the name box
                 // ends the typing in the grid.
                 TypeIntoCell(Grid(8), 0, 0, QStringLiteral("99"));
                 TypeIntoCell(Grid(8), 1, 0, QStringLiteral("9"));
                 NameBox()->setFocus();
             }},
            {"&Undo Paste Patch",
             [] {
                 Command("Copy1")->trigger();
                 // Paste goes to the next patch, since pasting a patch onto itself would change
                 // nothing.
                 PressKey(Qt::Key_Up);
                 Command("Paste1")->trigger();
             }},
            {"&Undo Cut Patch", [] { Command("Cut1")->trigger(); }},
            {"&Undo New (erase all)", [] { Command("Neweraseall1")->trigger(); }},
            {"&Undo Open other.syx", [&] { Run(Command("Open1"), other); }},
            {"&Undo Open one.syx", [&] { Run(Command("Open1"), single); }},
            {"&Undo Processor B",
             [] {
                 Click(EditProcButtonB());
                 QTest::mouseClick(ProcForm->Compander, Qt::LeftButton);
                 QTest::mouseClick(ProcForm->SaveButton, Qt::LeftButton);
                 // The shortcuts sent below belong to the main window and need it to be active,
                 // but the processor editor was the last window used.
                 ActivateMainWindow();
             }},
        };
        for (const auto& c : cases) {
            // With the history emptied, Undo being disabled after a single undo proves that the
            // change made one step and not several.
            Form1->undoStack()->clear();
            const Bytes before = SetImage();
            c.change();
            const Bytes after = SetImage();
            // A change that did nothing would let the undo and redo comparisons below pass without
            // testing anything.
            QVERIFY2(after != before, c.undoText);
            QCOMPARE(Command("Undo1")->text(), QString::fromLatin1(c.undoText));
            QVERIFY(Command("Undo1")->isEnabled());
            QTest::keyClick(Form1, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(SetImage() == before, c.undoText);
            QVERIFY(!Command("Undo1")->isEnabled());
            QTest::keyClick(Form1, Qt::Key_Y, Qt::ControlModifier);
            QVERIFY2(SetImage() == after, c.undoText);
            // The second round goes through the menu command for undo and Ctrl+Shift+Z for redo,
            // the other key for the same action as Ctrl+Y.
            Command("Undo1")->trigger();
            QTest::keyClick(Form1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(SetImage() == after, c.undoText);
            QVERIFY(Errors().isEmpty());
        }
    }

    void openingASynthDefinitionIsUndoneToTheBoxesItChanged() {
        SynthInBoxes()[0]->setText(QStringLiteral("Old Keys"));
        const QString path = folder_.filePath(QStringLiteral("studio.dat"));
        // Ports in the definition are counted from 1 and the boxes from 0, so OUT4 fills index 3.
        // The number after the comma is the channel.
        WriteAll(path, "IN1:Grand,1\r\nOUT4:Drums,10\r\n");
        Run(Command("Open1"), path);
        QCOMPARE(SynthInBoxes()[0]->text(), QStringLiteral("Grand"));
        QCOMPARE(ChanOutBoxes()[3]->text(), QStringLiteral("10"));
        Command("Undo1")->trigger();
        QCOMPARE(SynthInBoxes()[0]->text(), QStringLiteral("Old Keys"));
        QVERIFY(ChanOutBoxes()[3]->text().isEmpty());
        Command("Redo1")->trigger();
        QCOMPARE(SynthOutBoxes()[3]->text(), QStringLiteral("Drums"));
    }

    void undoGoesToThePatchItChangesAndShowsItWhole() {
        Click(Form1->inputButtons()[0]);
        Click(Form1->outputButtons()[7]); // a change on patch 3
        // The window is moved away so that undo has to bring patch 3 back by itself, with its
        // name, number, scroll position and grids.
        for (int i = 0; i < 4; ++i)
            PressKey(Qt::Key_Up); // now on patch 7
        Command("Undo1")->trigger();
        QCOMPARE(Form1->currentPatch(), 2);
        QCOMPARE(PatchScrollBar()->value(), 48);
        QCOMPARE(PatchNumber()->text(), QStringLiteral("3"));
        QCOMPARE(NameBox()->text(), QStringLiteral("SET 3 3"));
        QCOMPARE(Grid(3)->cell(0, 0), QStringLiteral("5")); // entry of patch 3, output 3
        // Undoing brought no store of the patch left on the way.
        QVERIFY(!Form1->undoStack()->canUndo());
        // Pushing any new step onto a QUndoStack drops the steps that could be redone, so a stray
        // store while leaving patch 7 would show up here too.
        QVERIFY(Form1->undoStack()->canRedo());
    }

    void typedTextIsStoredFirstSoUndoTakesBackTheTypingOnly() {
        Click(Form1->inputButtons()[1]);
        Click(Form1->outputButtons()[0]);
        NameBox()->setFocus();
        NameBox()->selectAll();
        QTest::keyClicks(NameBox(), QStringLiteral("TYPED"));
        // Ctrl+Z in the box undoes the typing, which becomes a step of its own.
        QTest::keyClick(NameBox(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(NameBox()->text(), QStringLiteral("SET 3 3"));
        // The typing was stored on top of the routing step and then undone, so the routing change
        // is still in place and is the next to be undone.
        QCOMPARE(Command("Undo1")->text(), QStringLiteral("&Undo Routing"));
        QCOMPARE(Command("Redo1")->text(), QStringLiteral("&Redo Patch Name"));
    }

    void changesThatChangeNothingLeaveNoStep() {
        Click(Form1->inputButtons()[3]);
        Click(Form1->inputButtons()[3]); // the same button ends the selection
        Click(Form1->outputButtons()[2]);
        Click(Form1->outputButtons()[5]); // two outputs end it too
        Grid(3)->editCell(0, 0);
        NameBox()->setFocus();                            // a grid left without typing
        TypeIntoCell(Grid(3), 0, 0, QStringLiteral("5")); // the text it already holds
        NameBox()->setFocus();
        PressKey(Qt::Key_Up); // the name as it was
        // Making a connection the patch already has only moves it in the patch's list.
        Click(Form1->inputButtons()[0]);
        Click(Form1->outputButtons()[0]);
        // The second connection puts the first one further up the patch's list. Making the first
        // again then really moves it, which it would not do if it were already last.
        Click(Form1->inputButtons()[1]);
        Click(Form1->outputButtons()[1]);
        // The connections made so far may have left steps of their own; emptying the history
        // leaves only the repeated connection for the check below.
        Form1->undoStack()->clear();
        Click(Form1->inputButtons()[0]);
        Click(Form1->outputButtons()[0]);
        QVERIFY(!Form1->undoStack()->canUndo());
        Command("Neweraseall1")->trigger();
        // The first erase is a real change and leaves a step, which is dropped so that only
        // commands acting on an already empty set are counted.
        Form1->undoStack()->clear();
        Command("Neweraseall1")->trigger(); // an empty set erased
        Command("Cut1")->trigger();
        QVERIFY(!Form1->undoStack()->canUndo());
    }

    void undoingAProcessorSaveLeavesTheOpenEditorAlone() {
        Click(EditProcButtonA());
        QTest::mouseClick(ProcForm->Compander, Qt::LeftButton);
        QTest::mouseClick(ProcForm->SaveButton, Qt::LeftButton);
        Click(EditProcButtonA());
        // This second change is left unsaved, so it exists only in the editor's working block.
        // Undoing the earlier save must alter the stored patch and leave this block as it is.
        QTest::mouseClick(ProcForm->VelocityCrossover, Qt::LeftButton);
        // A copy by value, taken before the undo, to compare the live block against afterwards.
        const ProcessorBlock working = ProcForm->workingBlock;
        ActivateMainWindow();
        Command("Undo1")->trigger();
        QCOMPARE(Patches[2].procA.companderOn(), 0);
        QVERIFY(ProcForm->isVisible());
        QVERIFY(ProcForm->workingBlock == working);
    }

    void theTitleNamesTheFileAndFollowsTheSavedState() {
        const QString program = QStringLiteral("Quelm Patch Bay Editor");
        const QString dash = QStringLiteral(" \u2014 ");
        QCOMPARE(Title(), QStringLiteral("studio.syx") + dash + program);
        Click(Form1->inputButtons()[2]);
        Click(Form1->outputButtons()[2]);
        QCOMPARE(Title(), QStringLiteral("studio.syx*") + dash + program);
        Run(Command("Save1"), folder_.filePath(QStringLiteral("saved.syx")));
        QCOMPARE(Title(), QStringLiteral("saved.syx") + dash + program);
        Click(Form1->inputButtons()[4]);
        Click(Form1->outputButtons()[2]);
        QCOMPARE(Title(), QStringLiteral("saved.syx*") + dash + program);
        Command("Undo1")->trigger();
        QCOMPARE(Title(), QStringLiteral("saved.syx") + dash + program);
        // The saved state is a position in the history. Going back beyond it makes the set differ
        // from the file again, so the star returns, and the redo below reaches that position and
        // removes it.
        Command("Undo1")->trigger(); // past the save
        QCOMPARE(Title(), QStringLiteral("saved.syx*") + dash + program);
        Command("Redo1")->trigger();
        QCOMPARE(Title(), QStringLiteral("saved.syx") + dash + program);
        // One patch or a synth definition saved does not make the set saved.
        Click(Form1->inputButtons()[5]);
        Click(Form1->outputButtons()[2]);
        Run(Command("SaveCurrentPatch1"), folder_.filePath(QStringLiteral("title-one.syx")));
        // The .dat ending makes the same Save command write the synth names instead of the set.
        Run(Command("Save1"), folder_.filePath(QStringLiteral("title-names.dat")));
        QCOMPARE(Title(), QStringLiteral("saved.syx*") + dash + program);
        Command("Neweraseall1")->trigger();
        // Erasing everything also detaches the set from its file, so only the program name is
        // left. Undo has to restore the file name as well, and with it the star for the connection
        // made before the erase.
        QCOMPARE(Title(), program + QStringLiteral("*"));
        Command("Undo1")->trigger();
        QCOMPARE(Title(), QStringLiteral("saved.syx*") + dash + program);
    }

    void closingAsksAndEachAnswerDoesWhatItSays() {
        const QString setFile = folder_.filePath(QStringLiteral("studio.syx"));
        const QByteArray onDisk = FilledSetFile(3);
        int input = 0;
        auto change = [&input] { // a connection the patch does not have yet
            // The counter rises before use, so the calls connect input index 1, then 2, to output
            // index 9. A repeated pair would leave no step, and closing would then have nothing to
            // ask about.
            Click(Form1->inputButtons()[static_cast<size_t>(++input)]);
            Click(Form1->outputButtons()[9]);
        };

        // Cancel keeps everything as it was.
        change();
        const Bytes changed = SetImage();
        MessageBox::SetNextAnswer(QMessageBox::Cancel);
        QVERIFY(!Form1->close());
        QCOMPARE(MessageBox::LastQuestion(),
                 QStringLiteral("Save changes to the patch set before closing?"));
        QVERIFY(Form1->isVisible());
        QVERIFY(SetImage() == changed);

        // Save into a place that cannot be written keeps the window open with the error.
        Form1->undoStack()->setClean();
        Run(Command("Save1"), folder_.filePath(QStringLiteral("studio.syx")));
        change();
        // A folder under the file's own name makes the write fail whatever the permissions of the
        // user running the test.
        QFile::remove(setFile);
        QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("studio.syx"))); // now a folder
        MessageBox::SetNextAnswer(QMessageBox::Save);
        QVERIFY(!Form1->close());
        QCOMPARE(Errors().size(), 1);
        QVERIFY(Form1->isVisible());
        // With the folder gone the same path can be written again, and the change that failed to
        // save is still pending for the next close.
        QVERIFY(QDir(folder_.path()).rmdir(QStringLiteral("studio.syx")));

        // Save writes the set's own file, without a dialog, and closes.
        MessageBox::SetNextAnswer(QMessageBox::Save);
        // This path cannot be written, so if a dialog were consulted after all, the save would
        // fail and the window would stay open.
        FileDialog::SetNextFileName(QStringLiteral("/nonexistent/not-asked.syx"));
        QVERIFY(Form1->close());
        QFile saved(setFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY(Bytes(bytes.begin(), bytes.end()) == SetImage());
        QVERIFY(bytes != onDisk);
    }

    void closingANewSetAsksForAFileAndDiscardClosesWithoutWriting() {
        Command("Neweraseall1")->trigger();
        Click(Form1->inputButtons()[0]);
        Click(Form1->outputButtons()[0]);
        // Save with no file yet asks where; cancelling that dialog keeps the window open.
        MessageBox::SetNextAnswer(QMessageBox::Save);
        FileDialog::SetNextFileName(QString());
        QVERIFY(!Form1->close());
        QVERIFY(Form1->isVisible());
        const QString path = folder_.filePath(QStringLiteral("new.syx"));
        MessageBox::SetNextAnswer(QMessageBox::Save);
        FileDialog::SetNextFileName(path);
        QVERIFY(Form1->close());
        QVERIFY(QFile::exists(path));

        // close() only hid the window, so the same editor with its set can be shown again and
        // changed.
        Form1->show();
        Click(Form1->inputButtons()[1]);
        Click(Form1->outputButtons()[0]);
        const QDateTime written = QFileInfo(path).lastModified();
        MessageBox::SetNextAnswer(QMessageBox::Discard);
        QVERIFY(Form1->close());
        QCOMPARE(QFileInfo(path).lastModified(), written);
    }

    // The close question names what is unsaved; Save writes each to its own kind of file,
    // asking for a name only where it has none, and the window closes once all is saved.
    void closingNamesWhatIsUnsavedAndSavesEachToItsOwnFile() {
        const QString setFile = folder_.filePath(QStringLiteral("studio.syx"));
        const QString dat = folder_.filePath(QStringLiteral("studio.dat"));
        const struct {
            const char* what;
            bool changeSet;
            bool openDat;         // the synth names come from a file
            bool typeSynth;       // a synth name typed
            const char* newDat;   // the name the dialog gives for the synth names, or null
            const char* question; // null: closing asks nothing
        } cases[] = {
            {"a synth definition opened", false, true, false, nullptr, nullptr},
            {"synth names from their file", false, true, true, nullptr, "the synth names"},
            {"synth names without a file", false, false, true, "rack.dat", "the synth names"},
            {"the set", true, true, false, nullptr, "the patch set"},
            {"both, each with its file", true, true, true, nullptr,
             "the patch set and the synth names"},
            {"both, the names without a file", true, false, true, "names.dat",
             "the patch set and the synth names"},
        };
        // Each row gets a fresh editor and a rewritten studio.syx. The folder itself is kept, so
        // files written by earlier rows are still there.
        for (const auto& c : cases) {
            Restart();
            MessageBox::SetNextAnswer(QMessageBox::Cancel); // stays unasked when nothing is
            // The last question's text is kept to detect silence: if closing asks nothing, it is
            // still the same afterwards. Cancel as the waiting answer would also keep the window
            // open if a question did come up.
            const QString unasked = MessageBox::LastQuestion();
            if (c.openDat) {
                WriteAll(dat, "IN1:Grand,1\r\n");
                Run(Command("Open1"), dat);
            }
            if (c.typeSynth) {
                // The focus stays in the box after typing unless the clicks below move it, so
                // closing has to take in text that is still being edited. Index 1 is the second
                // output, which the file must hold as "OUT2:Bass".
                SynthOutBoxes()[1]->setFocus();
                QTest::keyClicks(SynthOutBoxes()[1], QStringLiteral("Bass"));
            }
            if (c.changeSet) {
                Click(Form1->inputButtons()[4]);
                Click(Form1->outputButtons()[9]);
            }
            const QString named =
                c.newDat ? folder_.filePath(QString::fromLatin1(c.newDat)) : QString();
            if (!c.question) {
                QVERIFY2(Form1->close(), c.what);
                QCOMPARE(MessageBox::LastQuestion(), unasked);
                continue;
            }
            MessageBox::SetNextAnswer(QMessageBox::Save);
            // Where no dialog is expected, the waiting name cannot be written to, so using it by
            // mistake would end in a failed save.
            FileDialog::SetNextFileName(c.newDat ? named
                                                 : QStringLiteral("/nonexistent/not-asked"));
            QVERIFY2(Form1->close(), c.what);
            QCOMPARE(MessageBox::LastQuestion(),
                     QStringLiteral("Save changes to %1 before closing?")
                         .arg(QLatin1String(c.question)));
            QVERIFY2(Errors().isEmpty(), c.what);
            QFile set(setFile);
            QVERIFY(set.open(QIODevice::ReadOnly));
            const QByteArray bytes = set.readAll();
            // This holds for rows that leave the set alone too, because init() wrote the very file
            // the set was opened from.
            QCOMPARE(Bytes(bytes.begin(), bytes.end()) == SetImage(), true);
            if (c.typeSynth) {
                QFile names(c.newDat ? named : dat);
                QVERIFY2(names.open(QIODevice::ReadOnly), c.what);
                QVERIFY2(names.readAll().contains("OUT2:Bass"), c.what);
            }
        }
    }

    // A dialog cancelled for the synth names keeps the window open, the set saved.
    void closingStaysOpenUntilEverythingAskedAboutIsSaved() {
        // Text set by the program counts as unsaved just like typed text. The set has a file and
        // is saved without a dialog, while the names have none, so the cancelled dialog concerns
        // them alone.
        SynthInBoxes()[2]->setText(QStringLiteral("Strings"));
        Click(Form1->inputButtons()[4]);
        Click(Form1->outputButtons()[9]);
        MessageBox::SetNextAnswer(QMessageBox::Save);
        FileDialog::SetNextFileName(QString());
        QVERIFY(!Form1->close());
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form1->setUnsaved());
        QVERIFY(Form1->synthNamesUnsaved());
        QVERIFY(Title().contains(QLatin1Char('*')));
        MessageBox::SetNextAnswer(QMessageBox::Save);
        FileDialog::SetNextFileName(folder_.filePath(QStringLiteral("studio.syx")));
        QVERIFY(!Form1->close()); // a set file where the names' file is asked for is refused
        QCOMPARE(Errors().size(), 1);
        QVERIFY(Errors()[0].contains(QStringLiteral(".dat")));
    }

    // Typed text and the real question box, which takes the focus from the box or the cell
    // typed into: Save stores and writes what was typed, and the window closes.
    void theRealQuestionBoxSavesWhatWasTypedInTheFocusedBox() {
        const struct {
            const char* where;
            std::function<void()> type;
            std::function<bool(const Patch&)> kept;
        } cases[] = {
            {"name box",
             [] {
                 NameBox()->setFocus();
                 NameBox()->selectAll();
                 QTest::keyClicks(NameBox(), QStringLiteral("CLOSING"));
             },
             [](const Patch& p) { return p.patchName == "CLOSING"; }},
            {"grid cell",
             [] {
                 // Patch 3 of the seed 3 set has its only chain entry on output index 2, so typing
                 // into Grid(7) creates a new entry for output index 6.
                 TypeIntoCell(Grid(7), 0, 0, QStringLiteral("91"));
                 TypeIntoCell(Grid(7), 1, 0, QStringLiteral("12"));
             },
             [](const Patch& p) {
                 // The entry is searched for by its output, so the check does not depend on which
                 // slot the editor stored it in.
                 for (size_t n = 0; n < kChainEntryCount; ++n)
                     if (p.chainOutput[n] == 6)
                         return p.chainPatch[n] == "91" && p.chainChan[n] == "12";
                 return false;
             }},
        };
        for (const auto& c : cases) {
            Restart();
            c.type();
            // The star has to appear while the text is still only typed, or closing could pass it
            // by without asking.
            QVERIFY(Title().contains(QLatin1Char('*')));
            QTimer answer;
            // The question box runs its own event loop inside close(), and the timer keeps firing
            // there. Ticks before the box is up find no QMessageBox and do nothing; the first one
            // after it appears presses Save.
            connect(&answer, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Save)->click();
            });
            answer.start(20);
            QVERIFY2(Form1->close(), c.where);
            // Stopped at once, so that it cannot press a button in a box that opens later.
            answer.stop();
            QVERIFY2(Errors().isEmpty(), c.where);
            QFile saved(folder_.filePath(QStringLiteral("studio.syx")));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            const QByteArray bytes = saved.readAll();
            const SysExImage image = ReadSysExImage(Bytes(bytes.begin(), bytes.end()));
            PatchSet inFile;
            // The saved file is decoded into a separate set, so the check reads what reached the
            // disk and not what the editor holds in memory. Index 2 is patch 3, where the typing
            // was done.
            ApplySysExImage(image, inFile, 0, Form1->inputButtons(), Form1->outputButtons());
            QVERIFY2(c.kept(inFile[2]), c.where);
        }
    }

  private:
    // A fresh editor on the set of init(), with no history.
    void Restart() {
        // The running editor has to be stopped first, since init() starts a new one. Qt Test calls
        // init() only once per slot, so a loop over rows must ask for its own fresh start.
        StopEditor();
        init();
    }

    // One folder serves all cases and is deleted with the test object. Files pile up in it from
    // case to case, and only studio.syx is rewritten by init().
    QTemporaryDir folder_;
};

// QTEST_MAIN supplies main() with the application object the widgets need. The .moc file has to be
// included at the end because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
