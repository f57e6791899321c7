// The hand-painted string grid as a control of its own, and the packed pictures.

#include "toolkit/DialogWindow.h"
#include "toolkit/FileName.h"
#include "toolkit/StringGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

// Exercises the string grid inside a small window, then the plain functions that place a window on
// a screen and turn file names to text and back. The grid tests share a window and three controls,
// built anew before a test or data row and deleted after it, so no text or focus carries over.
// They send key and mouse events, then read the focus, the cells and how often exited was emitted.
// Cells are given as column, then row, both from 0; a QPoint holds the column in x.
class ToolkitTest : public QObject {
    Q_OBJECT

    // A window with an edit box before the grid and one after it, in tab order.
    QWidget* window = nullptr;
    QLineEdit* before = nullptr;
    StringGrid* grid = nullptr;
    QLineEdit* after = nullptr;

    QWidget* Focus() const { return QApplication::focusWidget(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Focus(), static_cast<Qt::Key>(key), modifiers);
    }
    // The receiver is looked up once for the whole text. If the first character moves the focus,
    // the rest still goes to the old widget, so with the editor closed type one character and look
    // again.
    void Type(const QString& text) { QTest::keyClicks(Focus(), text); }

  private slots:
    // Qt Test runs this before a test function, and before each row where it has data. The
    // controls are made in the order before, grid, after, because Qt's default tab order is the
    // order of creation and the Tab tests rely on it.
    void init() {
        window = new QWidget;
        before = new QLineEdit(window);
        before->setGeometry(0, 0, 60, 24);
        grid = new StringGrid(2, 8, window);
        // Eight rows of 16 pixels need 128 and the grid is 81 high, so about five rows show and
        // the arrow key test has something to scroll.
        grid->setGeometry(0, 30, 65, 81);
        grid->setColumnWidth(0, 28);
        grid->setColumnWidth(1, 24);
        grid->setRowHeight(16);
        after = new QLineEdit(window);
        after->setGeometry(0, 120, 60, 24);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    void cleanup() { delete window; }

    void tabWalksTheCellsAndLeavesAfterTheLast() {
        grid->editCell(0, 0);
        Type(QStringLiteral("12"));
        Key(Qt::Key_Tab);
        QCOMPARE(grid->cell(0, 0), QStringLiteral("12"));
        QCOMPARE(grid->currentCell(), QPoint(1, 0));
        QCOMPARE(Focus(), grid->openEditor());

        // Column 1, row 7 is the last cell, so the next Tab has no cell left to go to.
        grid->editCell(1, 7);
        Type(QStringLiteral("3"));
        QSignalSpy exits(grid, &StringGrid::exited);
        QString seenOnExit;
        // Reads the cell inside the signal. A check after the key would pass even if the text were
        // stored after exited was emitted.
        connect(grid, &StringGrid::exited, this, [&] { seenOnExit = grid->cell(1, 7); });
        Key(Qt::Key_Tab);
        QCOMPARE(Focus(), after);
        QCOMPARE(exits.count(), 1);
        QCOMPARE(seenOnExit, QStringLiteral("3")); // the text is in the cell before the event
        QVERIFY(!grid->openEditor());
    }

    void shiftTabFromTheFirstCellGoesToTheControlBefore() {
        grid->editCell(1, 0);
        Key(Qt::Key_Backtab);
        QCOMPARE(grid->currentCell(), QPoint(0, 0));
        // Made after the step from column 1 to column 0, so the count holds the leaving alone.
        QSignalSpy exits(grid, &StringGrid::exited);
        Key(Qt::Key_Backtab);
        QCOMPARE(Focus(), before);
        QCOMPARE(exits.count(), 1);
    }

    void tabbingIntoTheGridOpensTheCurrentCell() {
        before->setFocus();
        Key(Qt::Key_Tab);
        QCOMPARE(Focus(), grid->openEditor());
        QCOMPARE(grid->currentCell(), QPoint(0, 0));
    }

    // Come back by the keyboard, the grid starts at its first row with text, or at the first
    // row, not at the cell last left; a click still goes where it points.
    void theGridIsEnteredAtItsEntry_data() {
        QTest::addColumn<int>("filledRow"); // -1: no text
        // 0 stands for a mouse click instead of a key.
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("entered");
        QTest::newRow("Tab, entry in row 4") << 3 << int(Qt::Key_Tab) << QPoint(0, 3);
        QTest::newRow("Shift+Tab, entry in row 4") << 3 << int(Qt::Key_Backtab) << QPoint(0, 3);
        QTest::newRow("Tab, no entry") << -1 << int(Qt::Key_Tab) << QPoint(0, 0);
        QTest::newRow("Shift+Tab, no entry") << -1 << int(Qt::Key_Backtab) << QPoint(0, 0);
        QTest::newRow("click, entry in row 4") << 3 << 0 << QPoint(1, 5); // in sight
    }
    void theGridIsEnteredAtItsEntry() {
        QFETCH(int, filledRow);
        QFETCH(int, key);
        QFETCH(QPoint, entered);
        if (filledRow >= 0)
            grid->setCell(1, filledRow, QStringLiteral("5")); // any column makes the row an entry
        // Leaves the grid with the current cell at column 1, row 7, far from the expected entry,
        // so a grid that went back to its last cell would fail the keyboard rows.
        grid->editCell(1, 7);
        Key(Qt::Key_Tab); // left at the last cell
        QCOMPARE(Focus(), after);
        // Tab has to come from the box before the grid; Backtab starts from the box after it,
        // where the focus already is.
        if (key == Qt::Key_Tab)
            before->setFocus();
        if (key)
            Key(key);
        else
            QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier,
                              grid->cellGeometry(entered.x(), entered.y()).center());
        QCOMPARE(grid->currentCell(), entered);
        QCOMPARE(Focus(), grid->openEditor());
    }

    // Ctrl+Tab and Ctrl+Shift+Tab cross the grid from any cell, with or without the editor
    // open, keeping what was typed.
    void ctrlTabLeavesTheGridAtOnce_data() {
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<bool>("editorOpen");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("forward");
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("first cell, editing, Ctrl+Tab")
            << QPoint(0, 0) << true << int(Qt::Key_Tab) << ctrl << true;
        QTest::newRow("middle cell, closed, Ctrl+Tab")
            << QPoint(1, 3) << false << int(Qt::Key_Tab) << ctrl << true;
        // Ctrl+Shift+Tab can arrive as Key_Tab or as Key_Backtab with Shift held, so this row and
        // the next try both forms.
        QTest::newRow("last cell, editing, Ctrl+Shift+Tab")
            << QPoint(1, 7) << true << int(Qt::Key_Tab) << ctrlShift << false;
        QTest::newRow("middle cell, closed, Ctrl+Backtab")
            << QPoint(0, 4) << false << int(Qt::Key_Backtab) << ctrlShift << false;
    }
    void ctrlTabLeavesTheGridAtOnce() {
        QFETCH(QPoint, cell);
        QFETCH(bool, editorOpen);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, forward);
        grid->editCell(cell.x(), cell.y());
        Type(QStringLiteral("42"));
        if (!editorOpen)
            Key(Qt::Key_Return);
        QSignalSpy exits(grid, &StringGrid::exited);
        Key(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Focus(), forward ? after : before);
        QCOMPARE(exits.count(), 1);
        QCOMPARE(grid->cell(cell.x(), cell.y()), QStringLiteral("42"));
        // Leaving does not move the current cell; it is coming back by the keyboard that picks the
        // entry's row.
        QCOMPARE(grid->currentCell(), cell);
    }

    // Escape and Return both close the editor; Escape leaves the stored text alone and Return
    // writes the editor's text. A character typed while the grid has no editor opens one holding
    // just that character, so 40 becomes 7 and not 407.
    void escapeDropsTheEditAndATypedKeyReplacesTheCell() {
        grid->setCell(0, 2, QStringLiteral("40"));
        grid->editCell(0, 2);
        QCOMPARE(grid->openEditor()->text(), QStringLiteral("40"));
        Type(QStringLiteral("99"));
        Key(Qt::Key_Escape);
        QCOMPARE(grid->cell(0, 2), QStringLiteral("40"));
        QCOMPARE(Focus(), grid); // still in the grid, editor closed
        QVERIFY(!grid->openEditor());

        Type(QStringLiteral("7")); // opens the editor with the key in place of the text
        QCOMPARE(grid->openEditor()->text(), QStringLiteral("7"));
        Key(Qt::Key_Return);
        QCOMPARE(grid->cell(0, 2), QStringLiteral("7"));
        QVERIFY(!grid->openEditor());
    }

    void arrowKeysMoveAndScrollTheCurrentCellIntoView() {
        grid->editCell(1, 0);
        for (int i = 0; i < 7; ++i)
            Key(Qt::Key_Down);
        QCOMPARE(grid->currentCell(), QPoint(1, 7));
        QVERIFY(grid->scrollBar()->value() > 0);
        // QRect::bottom() is the last pixel row inside the rectangle, so less than the height
        // means that the editor is not cut off below.
        QVERIFY(grid->openEditor()->geometry().bottom() < grid->height());
        Key(Qt::Key_Down); // stays on the last row
        QCOMPARE(grid->currentCell(), QPoint(1, 7));
        Key(Qt::Key_Up);
        QCOMPARE(grid->currentCell(), QPoint(1, 6));
    }

    // setCell() on the cell being edited replaces the editor's text too; otherwise the commit
    // would write the old 5 over the new 16. commitPendingEdit() stores without leaving: the focus
    // stays within the grid and exited is not emitted.
    void settingTheCellUnderTheEditorShowsTheNewText() {
        grid->editCell(0, 1);
        Type(QStringLiteral("5"));
        QSignalSpy exits(grid, &StringGrid::exited);
        grid->setCell(0, 1, QStringLiteral("16"));
        QCOMPARE(grid->openEditor()->text(), QStringLiteral("16"));
        grid->commitPendingEdit();
        QCOMPARE(grid->cell(0, 1), QStringLiteral("16"));
        QVERIFY(grid->hasFocusWithin());
        QCOMPARE(exits.count(), 0);
    }

    void aClickOpensTheCellUnderThePointer() {
        grid->setCell(1, 2, QStringLiteral("9"));
        // Row 2, column 1: past the 28-pixel first column and two 16-pixel rows.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(35, 2 * 16 + 8));
        QCOMPARE(grid->currentCell(), QPoint(1, 2));
        QCOMPARE(Focus(), grid->openEditor());
        QCOMPARE(grid->openEditor()->text(), QStringLiteral("9"));
    }

    void clickingAnotherControlEndsTheEditOnce() {
        grid->editCell(0, 0);
        Type(QStringLiteral("8"));
        QSignalSpy exits(grid, &StringGrid::exited);
        QString seenOnExit;
        connect(grid, &StringGrid::exited, this, [&] { seenOnExit = grid->cell(0, 0); });
        QTest::mouseClick(after, Qt::LeftButton);
        QCOMPARE(Focus(), after);
        QCOMPARE(exits.count(), 1);
        QCOMPARE(seenOnExit, QStringLiteral("8"));
    }

    void anotherWindowTakingTheFocusDoesNotLeaveTheGridAndComingBackKeepsTheEdit() {
        grid->editCell(0, 3);
        Type(QStringLiteral("21"));
        QSignalSpy exits(grid, &StringGrid::exited);
        // A second top-level window takes the activation away. The editor loses the focus, but
        // nothing else in its own window has gained it, so this is no exit and the typed text
        // stays in the open editor.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(exits.count(), 0);
        QVERIFY(grid->openEditor());
        QCOMPARE(grid->openEditor()->text(), QStringLiteral("21"));

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(Focus(), grid->openEditor()); // back in the cell, not on another control
        QCOMPARE(grid->currentCell(), QPoint(0, 3));
        QCOMPARE(exits.count(), 0);
        QTest::mouseClick(after, Qt::LeftButton); // another control of the same window
        QCOMPARE(exits.count(), 1);
        QCOMPARE(grid->cell(0, 3), QStringLiteral("21"));
    }

    // The notice's frame (447x73 client area at 902,336, with a title bar) on screens of
    // several sizes, some with a panel taking part of the area.
    void aWindowKeepsItsPlaceWhereItFitsAndMovesTheLeastWhereNot_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("placed");
        // The right edge is at 902 + 449 = 1351, so an area 1351 wide is the narrowest that holds
        // it unmoved. In 1350 the left edge goes to 1350 - 449 = 901, and in 1024 by 400 the
        // corner goes to 575 and 400 - 100 = 300.
        const QRect notice(902, 336, 449, 100);
        QTest::newRow("1920x1080 fits") << notice << QRect(0, 0, 1920, 1080) << QPoint(902, 336);
        QTest::newRow("1351 wide just fits")
            << notice << QRect(0, 0, 1351, 768) << QPoint(902, 336);
        QTest::newRow("1350 wide moves by one")
            << notice << QRect(0, 0, 1350, 768) << QPoint(901, 336);
        QTest::newRow("1280x800") << notice << QRect(0, 0, 1280, 800) << QPoint(831, 336);
        QTest::newRow("1024x400 moves left and up")
            << notice << QRect(0, 0, 1024, 400) << QPoint(575, 300);
        QTest::newRow("second screen to the right keeps its place")
            << QRect(2822, 336, 449, 100) << QRect(1920, 0, 1920, 1080) << QPoint(2822, 336);
        QTest::newRow("panel on the left pushes it right")
            << QRect(10, 20, 449, 100) << QRect(48, 0, 1232, 800) << QPoint(48, 20);
        QTest::newRow("panel at the top pushes it down")
            << QRect(902, 5, 449, 100) << QRect(0, 32, 1920, 1048) << QPoint(902, 32);
        // The left and top limits win over the right and bottom ones: aligning the right edge
        // would give 640 - 900 = -260.
        QTest::newRow("larger than the area keeps its top left on it")
            << QRect(100, 100, 900, 700) << QRect(0, 0, 640, 480) << QPoint(0, 0);
    }

    // A name keeps its bytes through the text the editor holds, UTF-8 or not: valid UTF-8
    // reads as Qt reads it, and a person reads each byte of an invalid sequence as U+FFFD.
    void fileNamesKeepTheirBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not UTF-8")
            << QByteArray("bad\xff\xfename.syx") << QStringLiteral("bad\uFFFD\uFFFDname.syx");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xf0\x9f\x8e\xb9.syx")
                               << QStringLiteral("caf\u00E9 \U0001F3B9.syx");
        // C0 AF carries the bits of 2F, a slash, in a longer form than UTF-8 allows. Read
        // leniently, it would become a path separator and lose its two bytes.
        QTest::newRow("overlong slash")
            << QByteArray("a\xc0\xaf") << QStringLiteral("a\uFFFD\uFFFD");
        // ED B2 80 spells U+DC80, a lone surrogate, which UTF-8 forbids. That is also the code
        // unit that keeps a single byte 80, so accepting it would give back one byte in place of
        // three.
        QTest::newRow("encoded surrogate")
            << QByteArray("\xed\xb2\x80.syx") << QStringLiteral("\uFFFD\uFFFD\uFFFD.syx");
        QTest::newRow("cut short") << QByteArray("x\xe2\x82") << QStringLiteral("x\uFFFD\uFFFD");
        QTest::newRow("beyond Unicode")
            << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
        // The literal is split because an e right after \xdf would be read as part of the hex
        // escape.
        QTest::newRow("Latin-1") << QByteArray("Stra\xdf"
                                               "e.dat")
                                 << QStringLiteral("Stra\uFFFDe.dat");
        // U+10080's second half is the code unit that keeps the byte 80.
        QTest::newRow("character before a lone byte")
            << QByteArray("\xf0\x90\x82\x80\x80") << QStringLiteral("\U00010080\uFFFD");
    }
    // ToBytes() must undo FromBytes() exactly, while Display() is for reading only: U+FFFD no
    // longer says which byte it stood for.
    void fileNamesKeepTheirBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString name = FileName::FromBytes(bytes);
        QCOMPARE(FileName::ToBytes(name), bytes);
        QCOMPARE(FileName::Display(name), shown);
        if (QUtf8StringView(bytes).isValidUtf8())
            QCOMPARE(name, QString::fromUtf8(bytes));
        // Percent-encoding carries invalid bytes through the URL, FF as %FF, and FromLocalUrl()
        // has to give the same bytes back.
        const QUrl url = QUrl::fromEncoded("file:///tmp/" + bytes.toPercentEncoding());
        QCOMPARE(FileName::ToBytes(FileName::FromLocalUrl(url)), "/tmp/" + bytes);
    }

    // PlaceInside() returns a corner and no size, so a frame too large for the area is moved, not
    // shrunk.
    void aWindowKeepsItsPlaceWhereItFitsAndMovesTheLeastWhereNot() {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, placed);
        QCOMPARE(PlaceInside(frame, available), placed);
    }
};

QTEST_MAIN(ToolkitTest)
#include "ToolkitTest.moc"
