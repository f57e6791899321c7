// Moving between patches, and when the name box and the patch-chain grids enter the patch.

#include "WindowFixture.h"
#include "app/ClientArea.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace Fixture;

namespace {

// Takes the focus from the grid being edited, which is the moment its cells are stored. The short
// wait runs the event loop, so that work queued by the focus change is done before the caller
// checks the patch.
void FocusElsewhere() {
    NameBox()->setFocus();
    QTest::qWait(1);
}

} // namespace

// Qt Test runs each private slot as a test of its own, with init and cleanup around it, so no test
// sees the patches or texts another one left. The tests rely on a started editor showing patch 1
// with blank patches.
class NavigationTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void scrollBarReachesBothEnds() {
        // The bar runs opposite to the patch numbers: the index is 50 minus the value. Value 1
        // gives index 49, shown as "50", and value 50 gives index 0, shown as "1".
        PatchScrollBar()->setValue(1);
        QCOMPARE(Form1->currentPatch(), 49);
        QCOMPARE(PatchNumber()->text(), QStringLiteral("50"));
        PatchScrollBar()->setValue(50);
        QCOMPARE(PatchNumber()->text(), QStringLiteral("1"));
    }

    void keysMoveByOneOrTenAndStopAtTheEnds() {
        const struct {
            int from;
            Qt::Key key;
            int to;
        } cases[] = {{1, Qt::Key_Up, 2},     {45, Qt::Key_PageUp, 50}, {5, Qt::Key_PageDown, 1},
                     {1, Qt::Key_Down, 1},   {50, Qt::Key_Up, 50},     {20, Qt::Key_PageUp, 30},
                     {20, Qt::Key_Down, 19}, {1, Qt::Key_Left, 1}};
        // The table counts patches from 1, as the user does, while GoToPatch and currentPatch
        // count from 0, hence the minus and plus one. A step of ten is cut off at the ends: 45 +
        // 10 stops at 50, and 5 - 10 stops at 1.
        for (const auto& c : cases) {
            Form1->GoToPatch(c.from - 1);
            QCOMPARE(Form1->currentPatch(), c.from - 1);
            FocusElsewhere();
            PressKey(c.key);
            QCOMPARE(Form1->currentPatch() + 1, c.to);
            QCOMPARE(PatchNumber()->text(), QString::number(c.to));
        }
    }

    void aTypedNameEntersThePatchOnlyWhenLeavingIt() {
        NameBox()->setFocus();
        QTest::keyClicks(NameBox(), QStringLiteral("LEAD SYNTH"));
        QVERIFY(Patches[0].patchName.empty());
        PressKey(Qt::Key_Down); // patch 1 is the bottom: nothing moves, nothing is stored
        QVERIFY(Patches[0].patchName.empty());
        PressKey(Qt::Key_Up);
        QCOMPARE(Patches[0].patchName, std::string("LEAD SYNTH"));
        QVERIFY(NameBox()->text().isEmpty()); // patch 2 has no name
        PressKey(Qt::Key_Down);
        QCOMPARE(NameBox()->text(), QStringLiteral("LEAD SYNTH"));
    }

    void gridRowsAreStoredInGridOrderAndShownFromTheTop() {
        // TypeIntoCell takes the column before the row: column 0 is the patch number and column 1
        // its channel. Grids count from 1 but stored outputs from 0, so Grid(4) becomes output 3.
        TypeIntoCell(Grid(4), 0, 3, QStringLiteral("5"));
        TypeIntoCell(Grid(4), 1, 3, QStringLiteral("2"));
        TypeIntoCell(Grid(2), 0, 0, QStringLiteral("007"));
        TypeIntoCell(Grid(2), 1, 0, QStringLiteral("+16"));
        TypeIntoCell(Grid(1), 0, 5, QStringLiteral("$10"));
        TypeIntoCell(Grid(1), 1, 5, QStringLiteral("0x3"));
        TypeIntoCell(Grid(6), 1, 2, QStringLiteral("9")); // no patch text: ignored
        FocusElsewhere();
        QVERIFY(Errors().isEmpty());
        const Patch& p = Patches[0];
        // Entries are packed by grid, not by the order of typing: grid 1 comes first, then 2, then
        // 4. Numbers are stored as plain decimals, so "$10" becomes "16", "0x3" becomes "3", "007"
        // becomes "7" and "+16" loses its sign. Slots without an entry hold "0", "0" and output
        // 255.
        const std::array<std::string, 8> patches = {"16", "7", "5", "0", "0", "0", "0", "0"};
        const std::array<std::string, 8> channels = {"3", "16", "2", "0", "0", "0", "0", "0"};
        const std::array<int32_t, 8> outputs = {0, 1, 3, 255, 255, 255, 255, 255};
        QVERIFY(p.chainPatch == patches);
        QVERIFY(p.chainChan == channels);
        QVERIFY(p.chainOutput == outputs);

        // Leaving the patch and coming back fills the grids from the stored entries. The row typed
        // into is not stored, so row 3 of grid 4 comes back as row 0, and the lone channel in grid
        // 6 is gone.
        PressKey(Qt::Key_Up);
        PressKey(Qt::Key_Down);
        QCOMPARE(Grid(4)->cell(0, 0), QStringLiteral("5"));
        QCOMPARE(Grid(4)->cell(1, 0), QStringLiteral("2"));
        QVERIFY(Grid(4)->cell(0, 3).isEmpty());
        QCOMPARE(Grid(1)->cell(0, 0), QStringLiteral("16"));
        QVERIFY(Grid(6)->cell(1, 2).isEmpty());
    }

    void showingAPatchShowsEachGridFromItsTopRow() {
        Patches[1].chainPatch[0] = "20"; // patch 2: the entry of output 3
        Patches[1].chainChan[0] = "1";
        Patches[1].chainOutput[0] = 2;
        Form1->GoToPatch(1);
        QCOMPARE(Form1->currentPatch(), 1);
        StringGrid* grid = Grid(3);
        // The user scrolls the grid to its last rows and clicks a cell there.
        QScrollBar* bar = grid->scrollBar();
        // Each click lands four pixels above the bar's lower end and scrolls further down; eight
        // are enough to reach the maximum.
        for (int i = 0; i < 8; ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
        QCOMPARE(bar->value(), bar->maximum());
        // If the grid had no room to scroll, the later check for value 0 would pass without
        // proving anything.
        QVERIFY(bar->maximum() > 0);
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellGeometry(0, 7).center());
        QCOMPARE(grid->currentCell(), QPoint(0, 7));
        FocusElsewhere();
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Up); // patch 2 shown again
        QCOMPARE(bar->value(), 0);
        QCOMPARE(grid->currentCell(), QPoint(0, 0));
        QVERIFY(grid->rect().contains(grid->cellGeometry(0, 0)));
        // Tabbing into the grid and typing corrects the first entry, the one in sight.
        grid->setFocus(Qt::TabFocusReason);
        QVERIFY(grid->openEditor());
        QTest::keyClicks(grid->openEditor(), QStringLiteral("9"));
        FocusElsewhere();
        QCOMPARE(grid->cell(0, 0), QStringLiteral("9"));
        // The typed "9" replaces the "20" of the first entry; had the grid still been at row 7, it
        // would have landed there instead.
        QCOMPARE(Patches[1].chainPatch[0], std::string("9"));
    }

    void eightOutputsKeepEightEntriesAndANinthRowIsRefusedNotDropped() {
        // Fills all eight slots with one entry for each output: patches 11 to 18, each on channel
        // 1. Slot 7 therefore holds 10 + 8 = 18 for output index 7.
        for (int g = 1; g <= 8; ++g) {
            TypeIntoCell(Grid(g), 0, 0, QString::number(10 + g));
            TypeIntoCell(Grid(g), 1, 0, QStringLiteral("1"));
        }
        FocusElsewhere();
        QVERIFY(Errors().isEmpty());
        QCOMPARE(Patches[0].chainPatch[7], std::string("18"));
        QCOMPARE(Patches[0].chainOutput[7], 7);
        const Patch stored = Patches[0];
        // Row index 3 is the row 4 named in the message. With the slots full, storing is refused
        // as a whole, so the patch must equal the copy taken before.
        TypeIntoCell(Grid(2), 0, 3, QStringLiteral("19"));
        TypeIntoCell(Grid(2), 1, 3, QStringLiteral("1"));
        FocusElsewhere();
        QCOMPARE(Errors(),
                 QStringList{QStringLiteral("Output 2 keeps one patch-chain entry; clear row 4.")});
        QVERIFY(Patches[0] == stored);
        QCOMPARE(Grid(2)->cell(0, 3), QStringLiteral("19")); // kept for correcting
    }

    void aBadCellShowsTheErrorAndChangesNothingInThePatch() {
        Patches[0].chainPatch[0] = "3";
        Patches[0].chainChan[0] = "1";
        Patches[0].chainOutput[0] = 6;
        // The fields were written straight into the patch, so the window has to be told to show
        // them; stored output 6 appears in grid 7.
        Form1->ShowCurrentPatch();
        const Patch before = Patches[0];
        TypeIntoCell(Grid(1), 0, 0, QStringLiteral("12")); // channel cell left empty
        FocusElsewhere();
        QCOMPARE(Errors(), QStringList{QStringLiteral("Output 1, row 1: the channel is missing.")});
        QVERIFY(Patches[0] == before);
        QCOMPARE(Grid(1)->cell(0, 0), QStringLiteral("12")); // the grid keeps what was typed
    }

    void movingWithAKeyStoresTheFocusedGridFirst() {
        TypeIntoCell(Grid(3), 0, 0, QStringLiteral("42"));
        TypeIntoCell(Grid(3), 1, 0, QStringLiteral("7")); // the editor is still open
        PressKey(Qt::Key_Up);
        QCOMPARE(Form1->currentPatch(), 1);
        QCOMPARE(Patches[0].chainPatch[0], std::string("42"));
        QCOMPARE(Patches[0].chainChan[0], std::string("7"));
        QCOMPARE(Patches[0].chainOutput[0], 2);
        QVERIFY(Grid(3)->cell(0, 0).isEmpty()); // patch 2 shows no entries
        // Leaving the field on patch 2 must not store patch 1's entry there as well.
        FocusElsewhere();
        QVERIFY(Patches[1].chainOutput[0] == kChainEntryUnused);
    }

    void aKeyDoesNotLeaveAPatchWhoseGridCannotBeStored() {
        TypeIntoCell(Grid(3), 0, 0, QStringLiteral("4x"));
        PressKey(Qt::Key_PageUp);
        QCOMPARE(Form1->currentPatch(), 0);
        // The channel is empty too, but the bad patch number is the error reported first. value(0)
        // gives an empty string when there are no errors, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(Errors().value(0),
                 QStringLiteral("Output 3, row 1: the patch number '4x' is not a whole number."));
        QCOMPARE(Grid(3)->cell(0, 0), QStringLiteral("4x"));
    }

    void synthBoxesKeepTheirTextAcrossPatches() {
        SynthInBoxes()[2]->setText(QStringLiteral("Organ"));
        ChanOutBoxes()[7]->setText(QStringLiteral("16"));
        // Five presses already reach patch 50 (11, 21, 31, 41, 50) and the rest stay there. The
        // boxes are then checked on patch 49, which shows that their text does not belong to the
        // patch it was typed on.
        for (int i = 0; i < 12; ++i)
            PressKey(Qt::Key_PageUp);
        PressKey(Qt::Key_Down);
        QCOMPARE(SynthInBoxes()[2]->text(), QStringLiteral("Organ"));
        QCOMPARE(ChanOutBoxes()[7]->text(), QStringLiteral("16"));
    }

    void showingAPatchDrawsItsLines() {
        Connect(Patches[1], 0, 0);
        PressKey(Qt::Key_Up);
        QCOMPARE(OnScreen(Form1->clientArea()).pixelColor(136, 280), QColor(Qt::black));
        PressKey(Qt::Key_Down);
        // Back on patch 1 the same pixel is grey again, so the line of patch 2 was erased and not
        // just drawn over.
        QCOMPARE(OnScreen(Form1->clientArea()).pixelColor(136, 280), QColor(0xC0, 0xC0, 0xC0));
    }
};

QTEST_MAIN(NavigationTest)
#include "NavigationTest.moc"
