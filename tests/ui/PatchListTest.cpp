// The Patch List window: every patch as a row, following every change of the set, sorting,
// and going to a patch from a row.

#include "WindowFixture.h"
#include "files/DeviceRecord.h"
#include "files/SysExImage.h"
#include "model/PatchSummary.h"
#include "toolkit/FileDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Fixture;

namespace {

// The values are used as column indexes of the table's model, so their order must match the order
// of its columns.
enum Column { Number, Name, Routing, ProcA, ProcB, Chain };

// Opens the list and returns it once it is the active window. It stops the run with qFatal because
// QVERIFY returns without a value and cannot be used in a function that returns a pointer.
QDialog* OpenList() {
    PressKey(Qt::Key_F5);
    auto* list = Form1->findChild<QDialog*>(QStringLiteral("PatchList"));
    if (!list || !list->isVisible())
        qFatal("F5 did not show the patch list");
    if (!QTest::qWaitForWindowActive(list))
        qFatal("the patch list did not become active");
    return list;
}

QTableView* Table(QDialog* list) {
    return Control<QTableView>(list, "PatchTable");
}

// The text the table shows at a row as the user sees it (after sorting).
QString Cell(QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

// The row on screen that shows the patch with this number.
int RowOf(QTableView* table, int number) {
    // Searches by the text of the number column, since sorting separates a patch's row from its
    // number. It gives -1 when no row matches.
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (Cell(table, row, Number) == QString::number(number))
            return row;
    }
    return -1;
}

void ClickHeader(QTableView* table, int column) {
    QHeaderView* header = table->horizontalHeader();
    // Aims at the middle of the section, away from its edges, where a press would resize the
    // column instead of sorting. The viewport position allows for horizontal scrolling, and the
    // click goes to the viewport because that is the widget receiving the header's mouse events.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// The point is in viewport coordinates, so clicks that use it must be sent to table->viewport()
// and not to the table.
QPoint CellCentre(QTableView* table, int row, int column) {
    return table->visualRect(table->model()->index(row, column)).center();
}

// The main window reports itself active while a window it owns is; wait for the real thing.
void BackToMainWindow() {
    Form1->activateWindow();
    // The cast gives both sides the same type, which the comparison needs, as activeWindow returns
    // a QWidget pointer.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
}

QString ShownPatchNumber() {
    return Control<QLabel>(Form1, "SongNumber")->text();
}

} // namespace

// Tests that fill Patches directly do so before opening the list, or call patchSetChanged
// afterwards, because a plain write to a patch notifies nobody. Tests that work in the main window
// with the list open first make the main window active again.
class PatchListTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void f5ShowsEveryPatchAsARow() {
        Patch& p8 = Patches[7];
        p8.patchName = "BASS";
        // Connect takes the input and then the output, both counted from 0. Input 8 is the merge,
        // shown as "M"; outputs 8 and 9 are A and B.
        Connect(p8, 2, 0); // input 3 into output 1
        Connect(p8, 8, 9); // merge into output B
        p8.chainOutput[0] = 3;
        p8.chainPatch[0] = "12";
        p8.chainChan[0] = "3";
        p8.procB.setDelayRepeats(2);
        Patches[49].patchName = "LAST";
        Patches[49].procA.setProcessingChannel(16);
        auto* name = Control<QLineEdit>(Form1, "SongName");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("FIRST")); // stored when the list opens

        QDialog* list = OpenList();
        QCOMPARE(list->windowTitle(), QStringLiteral("Patch List"));
        QTableView* table = Table(list);
        QCOMPARE(table->model()->rowCount(), 50);
        QCOMPARE(table->model()->columnCount(), 6);
        const struct {
            int row;
            // A routing entry reads output, colon, input. A star marks the default input, and a
            // space stands in its place otherwise, which keeps the entries aligned: "1:3  2:1*".
            // The last entry gets no such padding, so it ends in "B:M".
            QStringList texts;
        } rows[] = {
            {0, {"1", "FIRST", "1:1* 2:1* 3:1* 4:1* 5:1* 6:1* 7:1* 8:1* A:1* B:1*", "-", "-", ""}},
            {7,
             {"8", "BASS", "1:3  2:1* 3:1* 4:1* 5:1* 6:1* 7:1* 8:1* A:1* B:M", "-", "set",
              "4: 12 ch 3"}},
            {49,
             {"50", "LAST", "1:1* 2:1* 3:1* 4:1* 5:1* 6:1* 7:1* 8:1* A:1* B:1*", "set", "-", ""}},
        };
        for (const auto& r : rows)
            for (int c = 0; c < r.texts.size(); ++c)
                QCOMPARE(Cell(table, r.row, c), r.texts[c]);
        // What a screen reader and the tooltip say of the processor and routing cells.
        const QModelIndex procB = table->model()->index(7, ProcB);
        // Only the repeats were set; the channel and the delay time are the values the processor
        // had already.
        QCOMPARE(procB.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Channel 1; Delay 2 repeats, 0 ms"));
        QVERIFY(table->model()
                    ->index(7, Routing)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(
                        QStringLiteral("output 1 from input 3, output 2 from input 1 (default)")));
        QCOMPARE(table->accessibleName(), QStringLiteral("Patches"));
        // The main window stays usable: the list is modeless.
        QVERIFY(!list->isModal());
        PressKey(Qt::Key_Up);
        QCOMPARE(ShownPatchNumber(), QStringLiteral("2"));
    }

    void followsEveryChangeAtOnce() {
        QTableView* table = Table(OpenList());
        BackToMainWindow();
        // A typed name enters the patch when the user moves on.
        auto* name = Control<QLineEdit>(Form1, "SongName");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("PIANO"));
        // Stores the name in patch 1, which is row 0, and makes patch 2 current. The routing and
        // grid changes that follow therefore show up in row 1.
        PressKey(Qt::Key_Up);
        QCOMPARE(Cell(table, 0, Name), QStringLiteral("PIANO"));
        // Routing enters at once.
        QTest::mouseClick(Control<QPushButton>(Form1, "InButton4"), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(Form1, "OutButton7"), Qt::LeftButton);
        QCOMPARE(Cell(table, 1, Routing),
                 QStringLiteral("1:1* 2:1* 3:1* 4:1* 5:1* 6:1* 7:4  8:1* A:1* B:1*"));
        // Grids when they are left.
        TypeIntoCell(Grid(2), 0, 0, QStringLiteral("40"));
        TypeIntoCell(Grid(2), 1, 0, QStringLiteral("9"));
        // Moving the focus to the name box leaves the grid and so stores its entry. Grid 2, patch
        // 40 and channel 9 read "2: 40 ch 9".
        name->setFocus();
        QCOMPARE(Cell(table, 1, Chain), QStringLiteral("2: 40 ch 9"));
        // Whole-patch commands.
        Form1->findChild<QAction*>(QStringLiteral("Copy1"))->trigger();
        // Patch 2 was copied; moving up makes patch 3 the target of the paste, so the chain entry
        // appears in row 2.
        PressKey(Qt::Key_Up);
        Form1->findChild<QAction*>(QStringLiteral("Paste1"))->trigger();
        QCOMPARE(Cell(table, 2, Chain), QStringLiteral("2: 40 ch 9"));
        Form1->findChild<QAction*>(QStringLiteral("Neweraseall1"))->trigger();
        // Row 0 had its name from typing and row 2 its chain from pasting. Both being blank shows
        // that the command reached patches other than the one on screen.
        QCOMPARE(Cell(table, 0, Name), QString());
        QCOMPARE(Cell(table, 2, Chain), QString());
        // Open.
        QTemporaryDir folder;
        PatchSet set;
        set[30].patchName = "OPENED";
        const Bytes image = BuildAllPatchesImage(set);
        QFile file(folder.filePath(QStringLiteral("set.syx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
        // Closing writes out what QFile still buffers, so the editor opens a complete file.
        file.close();
        // The name has to be set before Open is triggered, since the command asks the dialog for
        // it while it runs.
        FileDialog::SetNextFileName(file.fileName());
        Form1->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
        // Index 30 of the set is row 30, as the table is not sorted. Trimming keeps the check
        // independent of any padding around the name read from the file.
        QCOMPARE(Cell(table, 30, Name).trimmed(), QStringLiteral("OPENED"));
        QVERIFY(Errors().isEmpty());
    }

    void afterCutTheListSaysWhatSaveWrites() {
        // A cut patch has no connections; the record has no "unconnected" and holds input 1
        // for every output, which the list shows as the device's default.
        QTableView* table = Table(OpenList());
        BackToMainWindow();
        // Gives output A an input other than its default first, so that the cut has something
        // visible to reset: "A:5" turns into "A:1*".
        QTest::mouseClick(Control<QPushButton>(Form1, "InButton5"), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(Form1, "OutButtonA"), Qt::LeftButton);
        QCOMPARE(Cell(table, 0, Routing),
                 QStringLiteral("1:1* 2:1* 3:1* 4:1* 5:1* 6:1* 7:1* 8:1* A:5  B:1*"));
        Command("Cut1")->trigger();
        QCOMPARE(Cell(table, 0, Routing),
                 QStringLiteral("1:1* 2:1* 3:1* 4:1* 5:1* 6:1* 7:1* 8:1* A:1* B:1*"));
        const QString tip = table->model()->index(0, Routing).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(QStringLiteral("output 1 from input 1 (default), output 2 from "
                                               "input 1 (default),")),
                 qPrintable(tip));
        QVERIFY(!tip.contains(QStringLiteral("unrouted")));
        // Patch 2 keeps a mix; what the list names is, output by output, what the file holds.
        Connect(Patches[1], 8, 0);
        Connect(Patches[1], 3, 9);
        // The two connections were written straight into the patch, so the list has to be told
        // before it can show them.
        Form1->patchSetChanged();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("cut.syx"));
        FileDialog::SetNextFileName(path);
        Command("Save1")->trigger();
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const SysExImage image = ReadSysExImage(Bytes(bytes.begin(), bytes.end()));
        for (int row = 0; row < 2; ++row) {
            // An entry without a star is followed by two spaces, as in "1:M  2:1*". Skipping empty
            // parts keeps that from yielding an extra entry, which would shift the outputs after
            // it.
            const QStringList entries =
                Cell(table, row, Routing).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QCOMPARE(entries.size(), kOutputPortCount);
            for (int o = 0; o < kOutputPortCount; ++o) {
                // The record holds one input byte for each output, in output order from
                // kRoutingOffset, so output o is found at that offset plus o.
                const uint8_t input = image.records[size_t(row)][kRoutingOffset + size_t(o)];
                // Keeps what follows the colon and drops the star: "1:1*" gives "1" and "B:4"
                // gives "4". The result can then be compared with the name of the input in the
                // saved byte.
                const QString named = entries[o].section(QLatin1Char(':'), 1).remove('*');
                QCOMPARE(named, QString::fromStdString(InputPortName(input)));
            }
        }
        QCOMPARE(Cell(table, 1, Routing),
                 QStringLiteral("1:M  2:1* 3:1* 4:1* 5:1* 6:1* 7:1* 8:1* A:1* B:4"));
    }

    void sortsByAnyColumn() {
        Patches[4].patchName = "ZITHER";
        Patches[9].patchName = "ACCORDION";
        Patches[2].patchName = "banjo";
        Patches[6].procA.setTranspose(3);
        QTableView* table = Table(OpenList());
        // The first click on a column sorts it ascending. The 47 patches without a name come
        // first, which leaves the three named ones in rows 47 to 49. Case is ignored: by character
        // code "banjo" would come after "ZITHER".
        ClickHeader(table, Name);
        const QStringList ascending = {Cell(table, 47, Name), Cell(table, 48, Name),
                                       Cell(table, 49, Name)};
        QCOMPARE(ascending, (QStringList{"ACCORDION", "banjo", "ZITHER"}));
        ClickHeader(table, Name);
        QCOMPARE(Cell(table, 0, Name), QStringLiteral("ZITHER"));
        ClickHeader(table, ProcA);
        ClickHeader(table, ProcA); // descending: the set processor first
        QCOMPARE(Cell(table, 0, Number), QStringLiteral("7"));
        ClickHeader(table, Number);
        // The numbers must sort as numbers; as text, 10 would come straight after 1.
        for (int row = 0; row < 50; ++row)
            QCOMPARE(Cell(table, row, Number), QString::number(row + 1));
        ClickHeader(table, Number);
        QCOMPARE(Cell(table, 0, Number), QStringLiteral("50"));

        // A patch renamed in the main window moves to its sorted place at once.
        ClickHeader(table, Name);
        // Coming from another column, the first click sorts ascending and the second descending,
        // giving ZITHER, banjo, ACCORDION and then the blanks.
        ClickHeader(table, Name);
        QCOMPARE(Cell(table, 2, Name), QStringLiteral("ACCORDION")); // descending
        BackToMainWindow();
        auto* name = Control<QLineEdit>(Form1, "SongName");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("AARDVARK"));
        // Moving on stores the name in patch 1 while the list is sorted by name. Descending,
        // AARDVARK belongs right after ACCORDION, in row 3.
        PressKey(Qt::Key_Up);
        QCOMPARE(Cell(table, 3, Name), QStringLiteral("AARDVARK"));
        QCOMPARE(Cell(table, 3, Number), QStringLiteral("1"));
    }

    void enterOrDoubleClickGoesToThePatch() {
        Patches[11].patchName = "TWELVE";
        QDialog* list = OpenList();
        QTableView* table = Table(list);
        ClickHeader(table, Name); // rows no longer in patch order
        // The blank names sort first, so patch 12 is now in the last row and not in row 11. Going
        // to the patch of the same row number would end up at the wrong one.
        const int row = RowOf(table, 12);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellCentre(table, row, Name));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(ShownPatchNumber(), QStringLiteral("12"));
        QCOMPARE(Control<QLineEdit>(Form1, "SongName")->text(), QStringLiteral("TWELVE"));
        const QPoint at = CellCentre(table, RowOf(table, 30), Number);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at); // a double click's first
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(ShownPatchNumber(), QStringLiteral("30"));
        // Going to a patch leaves the list open, so the user can go on to another.
        QVERIFY(list->isVisible());
    }

    void goingFromTheListStoresWhatWasTyped() {
        QDialog* list = OpenList();
        BackToMainWindow();
        auto* name = Control<QLineEdit>(Form1, "SongName");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("TYPED"));
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTableView* table = Table(list);
        table->setFocus();
        // Makes the row current without a mouse click, so the key alone has to bring the editor to
        // patch 5.
        table->setCurrentIndex(table->model()->index(RowOf(table, 5), Name));
        // Key_Enter is the key on the number pad and differs from the Key_Return used in the other
        // tests; both have to go to the patch.
        QTest::keyClick(table, Qt::Key_Enter);
        QCOMPARE(ShownPatchNumber(), QStringLiteral("5"));
        // The name must land in patch 1, where it was typed, and not in patch 5, which is shown by
        // now.
        QCOMPARE(Patches[0].patchName, std::string("TYPED"));
        QCOMPARE(Cell(table, RowOf(table, 1), Name), QStringLiteral("TYPED"));
    }

    void typedGridEntriesAreStoredBeforeTheListGoesElsewhere() {
        QDialog* list = OpenList();
        BackToMainWindow();
        TypeIntoCell(Grid(3), 0, 0, QStringLiteral("77"));
        TypeIntoCell(Grid(3), 1, 0, QStringLiteral("5")); // the cell's editor is still open
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTableView* table = Table(list);
        table->setCurrentIndex(table->model()->index(RowOf(table, 9), Name));
        // Before patch 9 is shown, the text in the open cell editor has to reach the grid and the
        // grid has to reach patch 1. If the channel "5" were lost on the way, the entry would be
        // incomplete.
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(ShownPatchNumber(), QStringLiteral("9"));
        QVERIFY(Errors().isEmpty());
        // Grid 3 is stored as output index 2, in the first slot because no other grid has an
        // entry.
        QCOMPARE(Patches[0].chainOutput[0], 2);
        QCOMPARE(Patches[0].chainPatch[0], std::string("77"));
        QCOMPARE(Patches[0].chainChan[0], std::string("5"));
    }

    void escapeClosesTheListAndF5BringsItBack() {
        QDialog* list = OpenList();
        QTest::keyClick(Table(list), Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        // F5 is pressed in the main window, so that window has to be active again before the list
        // is asked for.
        BackToMainWindow();
        // The same dialog comes back: closing only hides it, and a second F5 does not build
        // another one.
        QCOMPARE(OpenList(), list);
    }
};

// Supplies a main function that creates the application object before the tests run. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PatchListTest)
#include "PatchListTest.moc"
