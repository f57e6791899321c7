// Copy, paste, cut and erase-all of whole patches.

#include "WindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace Fixture;

namespace {

// A patch with something in every member.
Patch FullPatch(const char* name, int seed) {
    // The ten outputs draw on nine inputs, so outputs 0 and 9 share one: with seed 2, output 0
    // comes from input 2, output 7 from input 0 and output 9 from input 2 again.
    Patch p;
    p.patchName = name;
    for (int o = 0; o < 10; ++o)
        Connect(p, (o + seed) % 9, o);
    // The seed as text tells patches of one name apart even where the routing, which repeats every
    // nine seeds, is the same.
    p.chainPatch[0] = std::to_string(seed);
    p.chainChan[0] = "3";
    p.chainOutput[0] = seed % 8;
    p.procA.setTranspose(seed);
    p.procB.setCompanderOn(1);
    return p;
}

} // namespace

class ClipboardTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    // Holds only while the clipboard still has an empty Patch in it, so nothing may be copied
    // before the paste.
    void pasteBeforeAnyCopyEmptiesThePatch() {
        Patches[0] = FullPatch("FULL", 2);
        Command("Paste1")->trigger();
        QVERIFY(Patches[0] == Patch());
        QVERIFY(NameBox()->text().isEmpty());
    }

    void cutLeavesTheCopiedPatchOnTheClipboard() {
        Patches[1] = FullPatch("COPIED", 4);
        // Taken by value before any command runs, so later changes to Patches cannot alter what is
        // expected.
        const Patch copied = Patches[1];
        Form1->GoToPatch(1);
        Command("Copy1")->trigger();
        Form1->GoToPatch(0);
        Patches[0] = FullPatch("CUT", 1);
        Form1->ShowCurrentPatch();
        Command("Cut1")->trigger();
        QVERIFY(Patches[0] == Patch());
        QVERIFY(ClipboardPatch == copied); // not the patch that was cut
        Command("Paste1")->trigger();
        QVERIFY(Patches[0] == copied);
    }

    void pasteRestoresTheRoutingOfTheCopy() {
        Patches[0] = FullPatch("ROUTE", 3);
        const Patch copied = Patches[0];
        Command("Copy1")->trigger();
        // With seed 3, output 2 came from input (2 + 3) % 9 = 5, so joining it to input 8 is a
        // real change for the paste to undo.
        QTest::mouseClick(Form1->inputButtons()[8], Qt::LeftButton);
        QTest::mouseClick(Form1->outputButtons()[2], Qt::LeftButton);
        QVERIFY(Patches[0] != copied);
        Command("Paste1")->trigger();
        QVERIFY(Patches[0] == copied);
        Command("Copy1")->trigger(); // copy and paste in place changes nothing
        Command("Paste1")->trigger();
        QVERIFY(Patches[0] == copied);
    }

    void copyTakesTheTypedNameNotTheOldOne() {
        Patches[0].patchName = "STORED";
        Form1->ShowCurrentPatch();
        // Selecting the old name makes the typing replace it instead of adding to it. The box
        // keeps the focus, so the copy itself has to store the typed text, in the patch as well as
        // on the clipboard.
        NameBox()->selectAll();
        QTest::keyClicks(NameBox(), QStringLiteral("TYPED"));
        Command("Copy1")->trigger();
        QCOMPARE(ClipboardPatch.patchName, std::string("TYPED"));
        QCOMPARE(Patches[0].patchName, std::string("TYPED"));
    }

    void copyEraseAllThenPasteElsewhere() {
        for (int p = 0; p < 50; ++p)
            Patches[static_cast<size_t>(p)] = FullPatch("SOME", p);
        const Patch third = Patches[2];
        // These texts belong to the whole set and not to a patch, so erasing and pasting must both
        // leave them alone.
        SynthInBoxes()[0]->setText(QStringLiteral("Keyboard"));
        ChanOutBoxes()[3]->setText(QStringLiteral("10"));
        Form1->GoToPatch(2);
        Command("Copy1")->trigger();
        Command("Neweraseall1")->trigger();
        QCOMPARE(Form1->currentPatch(), 2); // the same patch number stays shown, now empty
        for (const Patch& p : Patches)
            QVERIFY(p == Patch());
        // Pasting into 6 and not 2 shows that the clipboard outlives the erase and that the paste
        // goes to the current patch; patch 2 has to stay empty.
        Form1->GoToPatch(6);
        Command("Paste1")->trigger();
        for (int p = 0; p < 50; ++p)
            QVERIFY(Patches[static_cast<size_t>(p)] == (p == 6 ? third : Patch()));
        QCOMPARE(SynthInBoxes()[0]->text(), QStringLiteral("Keyboard"));
        QCOMPARE(ChanOutBoxes()[3]->text(), QStringLiteral("10"));
        QCOMPARE(NameBox()->text(), QStringLiteral("SOME"));
    }

    void aPendingSelectionSurvivesAndCompletesOnTheCurrentPatch() {
        // Only the input half of a connection is chosen here; it stays pending until an output is
        // clicked.
        QTest::mouseClick(Form1->inputButtons()[1], Qt::LeftButton);
        for (QAction* command : {Command("Cut1"), Command("Paste1"), Command("Neweraseall1")}) {
            command->trigger();
            QVERIFY(Form1->routingPending());
        }
        QTest::mouseClick(Form1->outputButtons()[3], Qt::LeftButton);
        // Exactly one connection, from input 1, shows that the commands neither dropped the
        // pending input nor left routing of their own.
        QCOMPARE(Patches[0].connections.size(), size_t{1});
        QCOMPARE(Patches[0].connections[0].inputIndex, 1);
    }
};

QTEST_MAIN(ClipboardTest)
#include "ClipboardTest.moc"
