// The main window as it opens, its menu, and the About and notice windows.

#include "WindowFixture.h"
#include "app/ClientArea.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "processor/ProcFormCode.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"
#include "toolkit/RadioGroup.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

using namespace Fixture;

// Checks the main window and its About and notice windows by reading widget properties and by
// sending simulated keys, clicks and command triggers. The tests share global state, namely the
// windows, the patch set in Patches and the collected error messages, so Qt Test calls init before
// and cleanup after each test function to start and stop the editor around it. Tests that expect
// no effect copy Patches first and compare it afterwards. The answers to file and message dialogs
// are set in advance, before the command that might ask. The two tests about ending the program
// run the real event loop and check its exit code.
class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void opensOnAnEmptyPatchOne() {
        QCOMPARE(Form1->windowHandle()->title(), QStringLiteral("Quelm Patch Bay Editor"));
        QCOMPARE(Form1->centralWidget()->size(), QSize(733, 484));
        // The current patch is counted from 0 and shown from 1, so index 0 appears as "1" in the
        // number box.
        QCOMPARE(Form1->currentPatch(), 0);
        QCOMPARE(PatchNumber()->text(), QStringLiteral("1"));
        // The scroll bar runs against the patch number: patch 1 sits at the maximum, 50, not at
        // the minimum.
        QCOMPARE(PatchScrollBar()->value(), 50);
        QCOMPARE(PatchScrollBar()->minimum(), 1);
        QCOMPARE(PatchScrollBar()->maximum(), 50);
        QCOMPARE(PatchChangeGroup()->itemIndex(), 2);
        QCOMPARE(PatchChangeGroup()->item(2)->text(), QStringLiteral("None"));
        QVERIFY(NameBox()->text().isEmpty());
        // The boxes are found by the start of their object names, so a box named in another way is
        // not checked here. The failure message gives the name of the box that held text.
        for (QLineEdit* box : Form1->findChildren<QLineEdit*>())
            if (box->objectName().startsWith(QLatin1String("Synth")) ||
                box->objectName().startsWith(QLatin1String("Chan")))
                QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
        // Grids are numbered from 1 but their cells from 0, and cell() takes the column before the
        // row. That makes 8 x 8 x 2 = 128 cells to find empty.
        for (int g = 1; g <= 8; ++g)
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 2; ++column)
                    QVERIFY(Grid(g)->cell(column, row).isEmpty());
        // No lines: the surface is one plain colour.
        const QImage surface = Form1->clientArea()->grab().toImage();
        // QRect's right() and bottom() are the last pixels inside, here 549 and 304, hence the <=
        // in the loops. Steps of 3 give 134 x 20 = 2680 samples. The coordinates are pixels of the
        // grabbed image, so they match the layout at a display scale of 1.
        const QRect wiring(150, 245, 400, 60); // between the input and output rows, no controls
        for (int y = wiring.top(); y <= wiring.bottom(); y += 3)
            for (int x = wiring.left(); x <= wiring.right(); x += 3)
                QCOMPARE(surface.pixelColor(x, y), QColor(0xC0, 0xC0, 0xC0));
        QVERIFY(ProcForm->isHidden());
        QVERIFY(AboutBox->isHidden());
        QVERIFY(SorryForm->isHidden());
    }

    void picturesAndIconAreLoaded() {
        for (const char* name : {"SquarePicture", "BannerPicture", "FrontPanelPicture"}) {
            const QLabel* picture = Control<QLabel>(Form1->centralWidget(), name);
            QVERIFY2(!picture->pixmap().isNull(), name);
        }
        QCOMPARE(Control<QLabel>(Form1->centralWidget(), "BannerPicture")->pixmap().size(),
                 QSize(417, 81));
        QVERIFY(!Form1->windowIcon().isNull());
        // A QIcon made from a file name is not null even if the file cannot be loaded; asking for
        // a 32-pixel picture shows that there is an image behind it.
        QVERIFY(!Form1->windowIcon().pixmap(32).isNull());
        QVERIFY(!Control<QLabel>(AboutBox, "ProgramIcon")->pixmap().isNull());
    }

    // A connection stores the index of its input, so a port's place in these lists is part of the
    // patch data. Numbered ports sit one below their number (index 2 is "Input 3"), while lettered
    // ones have fixed places: input A at 6, input M at 8, outputs A and B at 8 and 9.
    void portListsAreInIndexOrder() {
        QCOMPARE(Form1->inputButtons().size(), size_t{9});
        QCOMPARE(Form1->outputButtons().size(), size_t{10});
        QCOMPARE(Form1->inputButtons()[8]->objectName(), QStringLiteral("InButtonM"));
        QCOMPARE(Form1->inputButtons()[6]->objectName(), QStringLiteral("InButtonA"));
        QCOMPARE(Form1->outputButtons()[9]->objectName(), QStringLiteral("OutButtonB"));
        QCOMPARE(Form1->outputButtons()[8]->geometry(), QRect(608, 280, 17, 17));
        QCOMPARE(SynthOutBoxes()[6]->objectName(), QStringLiteral("SynthOut7"));
        QCOMPARE(ChanInBoxes()[5]->objectName(), QStringLiteral("ChanIn6"));
        QCOMPARE(Form1->inputButtons()[2]->geometry(), QRect(256, 208, 17, 17));
        QCOMPARE(Form1->inputButtons()[2]->toolTip(), QStringLiteral("Input 3"));
        QCOMPARE(Form1->inputButtons()[8]->toolTip(), QStringLiteral("Merge input"));
        QVERIFY(Form1->outputButtons()[8]->toolTip().startsWith(QLatin1String("Output A")));
    }

    void menuCaptionsAndShortcutsWithCtrlShiftForPatchCommandsAndAViewMenu() {
        // A single ampersand marks the access key; the doubled one shows as a plain "&" in the
        // menu bar.
        const QStringList menus = {"&File", "&Edit", "&View", "&Send && Receive", "&Help"};
        const QList<QAction*> bar = Form1->menuBar()->actions();
        // Comparing the sizes first keeps bar[i] below within range, since a failed QCOMPARE
        // leaves the test.
        QCOMPARE(bar.size(), menus.size());
        for (int i = 0; i < menus.size(); ++i)
            QCOMPARE(bar[i]->text(), menus[i]);
        // An empty {} for the shortcut means the command must have none, and a row without a
        // fourth value expects the command to be enabled.
        const struct {
            QAction* item;
            const char* caption;
            QKeySequence shortcut;
            bool enabled = true;
        } items[] = {
            {Command("Neweraseall1"), "&New (erase all)", {}},
            {Command("Open1"), "&Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {Command("Save1"), "&Save All Patches", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {Command("SaveCurrentPatch1"), "Save Current &Patch",
             QKeySequence(Qt::CTRL | Qt::Key_T)},
            {Form1->findChild<QAction*>(QStringLiteral("ExportPatchSheet1")),
             "&Export Patch Sheet...",
             {}},
            {Command("Close1"), "&Close", {}, false}, // no document of its own to close
            {Command("Exit1"), "E&xit", {}},
            {Command("Undo1"), "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), false}, // nothing yet
            {Command("Redo1"), "&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false},
            {Command("Copy1"), "&Copy Patch", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
            {Command("Cut1"), "Cu&t Patch (erase it)",
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)},
            {Command("Paste1"), "&Paste Patch", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
            {Form1->findChild<QAction*>(QStringLiteral("PatchList1")), "&Patch List",
             QKeySequence(Qt::Key_F5)},
            {Command("SendThisPatch1"), "&Send This Patch", QKeySequence(Qt::Key_F9)},
            {Command("SendAllPatches1"), "Send &All Patches", QKeySequence(Qt::Key_F10)},
            {Command("GetCurrentPatch1"), "Get Current &Patch", QKeySequence(Qt::Key_F11)},
            {Command("GetAllPatches1"), "&Get All Patches", QKeySequence(Qt::Key_F12)},
            {Command("Help"), "&Help", {}},
            {Command("About"), "&About", {}},
        };
        for (const auto& i : items) {
            QCOMPARE(i.item->text(), QString::fromLatin1(i.caption));
            QCOMPARE(i.item->shortcut(), i.shortcut);
            QCOMPARE(i.item->isEnabled(), i.enabled);
            QVERIFY(!i.item->isCheckable());
        }
        // shortcut() gives just the first key sequence of an action, which the table has compared
        // with Ctrl+Shift+Z; the second one for Redo has to be looked up in the whole list.
        QVERIFY(Command("Redo1")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    }

    void fileShortcutsRunTheirCommands() {
        const struct {
            QKeyCombination keys;
            QAction* item;
            const char* title;
        } cases[] = {
            {Qt::CTRL | Qt::Key_O, Command("Open1"), "Select a Sysex (Patch set) File"},
            {Qt::CTRL | Qt::Key_S, Command("Save1"),
             "Save to Sysex (Patch set) or Synth Data File"},
            {Qt::CTRL | Qt::Key_T, Command("SaveCurrentPatch1"),
             "Save to Sysex (Patch set) or Synth Data File"},
        };
        for (const auto& c : cases) {
            // A new spy for each case starts from 0, so a count of 1 means this key press ran the
            // command once. Two actions sharing the key would make it ambiguous, and Qt would
            // trigger neither.
            QSignalSpy ran(c.item, &QAction::triggered);
            // Set before the key press, because the command asks for its file name while keyClick
            // is still running.
            FileDialog::SetNextFileName(QString()); // the user cancels the dialog
            QTest::keyClick(Form1, c.keys.key(), c.keys.keyboardModifiers());
            QCOMPARE(ran.count(), 1);
            QCOMPARE(FileDialog::LastSettings().title, QString::fromLatin1(c.title));
        }
        QVERIFY(Errors().isEmpty()); // a cancelled dialog is silent
    }

    // With no MIDI system the notice says what is missing and what to do.
    void withoutMidiSendAndReceiveKeysShowOneNoticeSayingWhatIsMissing() {
        // A name makes the patch set differ from an empty one, so a command that cleared or
        // replaced it would be noticed.
        Patches[0].patchName = "KEEP";
        const PatchSet before = Patches;
        // The notice stays open from one key to the next, so the main window is activated again
        // before each press. F9 comes twice, to cover a command repeated while its own notice is
        // showing.
        for (Qt::Key key : {Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12, Qt::Key_F9}) {
            ActivateMainWindow();
            QTest::keyClick(Form1, key);
            QVERIFY(SorryForm->isVisible());
        }
        QCOMPARE(SorryForm->Label1->text(),
                 QStringLiteral("No MIDI ports found. Connect the patch bay's MIDI interface, "
                                "or start ALSA or a JACK server."));
        QCOMPARE(SorryForm->windowTitle(), QStringLiteral("   : ("));
        // Checking SorryForm alone would miss a second notice, so the visible windows of its type
        // are counted among all top-level ones; each match adds 1.
        int notices = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            notices += qobject_cast<TSorryForm*>(w) && w->isVisible();
        QCOMPARE(notices, 1);
        QVERIFY(Patches == before);
        QTest::mouseClick(SorryForm->CloseButton, Qt::LeftButton);
        QVERIFY(SorryForm->isHidden());
        QVERIFY(Form1->isVisible());
    }

    // The notice belongs to the main window and shows centred over it, moved the least
    // needed where that would leave the screen (the offscreen screen is 800x600).
    void theNoticeShowsOverTheMainWindowAndOnTheScreen() {
        QCOMPARE(SorryForm->parentWidget(), static_cast<QWidget*>(Form1));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const struct {
            QPoint mainAt;
            // False for the window at x = -500: its 733-pixel surface has its middle near x =
            // -134, so a centred notice would hang off the left edge. Moved the least needed, its
            // frame starts exactly at the left edge of the available area.
            bool centred;
        } cases[] = {{{20, 30}, true}, {{60, 80}, true}, {{-500, 40}, false}};
        for (const auto& c : cases) {
            Form1->move(c.mainAt);
            ActivateMainWindow();
            QTest::keyClick(Form1, Qt::Key_F9);
            QVERIFY(SorryForm->isVisible());
            const QRect frame = SorryForm->frameGeometry();
            QVERIFY2(available.contains(frame), "the notice's frame lies off the screen");
            if (c.centred)
                QCOMPARE(frame.center(), Form1->frameGeometry().center());
            else
                QCOMPARE(frame.left(), available.left());
            // Closed after each case, so the next F9 has to show and place the notice anew.
            QTest::mouseClick(SorryForm->CloseButton, Qt::LeftButton);
            QVERIFY(SorryForm->isHidden());
        }
    }

    void aboutIsModelessAndEnterClosesIt() {
        Command("About")->trigger();
        QVERIFY(AboutBox->isVisible());
        QVERIFY(!AboutBox->isModal());
        QCOMPARE(AboutBox->windowTitle(), QStringLiteral("About the Quelm Patch Bay Editor"));
        QCOMPARE(Control<QLabel>(AboutBox, "Version")->text(), QStringLiteral("1.0 alpha"));
        // The main window still takes edits while the box is open.
        ActivateMainWindow();
        // A click on an input and then on an output makes one connection, which shows that the
        // edit reached the patch and not just the buttons.
        QTest::mouseClick(Form1->inputButtons()[0], Qt::LeftButton);
        QTest::mouseClick(Form1->outputButtons()[0], Qt::LeftButton);
        QCOMPARE(Patches[0].connections.size(), size_t{1});
        QVERIFY(AboutBox->isVisible());
        AboutBox->activateWindow();
        // Activation takes effect later, through the window system. Without the wait,
        // focusWidget() could still be a control of the main window and Return would go there.
        QVERIFY(QTest::qWaitForWindowActive(AboutBox));
        // The key goes to whatever has the focus, not to a button chosen by the test, so the box
        // must give the focus to a control from which Return closes it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(AboutBox->isHidden());
    }

    void helpDoesNothingAndCloseIsOff() {
        const PatchSet before = Patches;
        // Help is enabled and must have no visible effect; Close1 is disabled, and trigger() on a
        // disabled action does nothing.
        for (QAction* item : {Command("Help"), Command("Close1")})
            item->trigger();
        QVERIFY(Form1->isVisible());
        QVERIFY(AboutBox->isHidden() && SorryForm->isHidden());
        QVERIFY(Patches == before);
    }

    void exitNowClosesTheWindowAsTheCloseBoxDoes() {
        Command("About")->trigger();
        // A timer of 0 ms fires once exec() is running; triggered before that, Exit would have no
        // event loop to end.
        QTimer::singleShot(0, Form1, [] { Command("Exit1")->trigger(); });
        // If the loop has not ended after 5 seconds, it is ended with code 99, so the comparison
        // with 0 fails instead of the test hanging.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!Form1->isVisible());
    }

    void closingWithoutChangesEndsTheProgramWithoutAQuestion() {
        Command("About")->trigger();
        MessageBox::SetNextAnswer(QMessageBox::Cancel); // would keep it open if asked
        // The precondition of this test: nothing to undo means no changes that closing would have
        // to ask about.
        QVERIFY(!Form1->undoStack()->canUndo());
        // The message loop ends when the main window closes, other windows open or not.
        QTimer::singleShot(0, Form1, [] { Form1->close(); });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
        // Had the question been asked, the Cancel set above would have kept the window open and
        // the 5-second timer would have returned 99.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(Errors().isEmpty());
        // Takes back the unused answer, so that it cannot reply to a question in a later test.
        MessageBox::SetNextAnswer(QMessageBox::NoButton); // the question was not asked
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
