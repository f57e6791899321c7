// The history through the editor: every open, save, send and receive leaves an entry without
// a command, a history that cannot be used says so once while the editor works on, and the
// History window shows, filters, searches, opens, exports, labels and deletes entries.

#include "FileBytes.h"
#include "WindowFixture.h"
#include "files/SysExImage.h"
#include "history/HistoryWindow.h"
#include "history/PatchHistory.h"
#include "midi/MidiSession.h"
#include "toolkit/FileDialog.h"
#include "toolkit/FileName.h"
#include "toolkit/MessageBox.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Fixture;

namespace {

QByteArray ToBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A dump of all patches whose first patch has this name; the others are left empty.
QByteArray AllPatches(const char* firstName) {
    PatchSet set{};
    set[0].patchName = firstName;
    return ToBytes(BuildAllPatchesImage(set));
}

QByteArray OnePatch(const char* name) {
    Patch patch{};
    patch.patchName = name;
    return ToBytes(BuildSinglePatchImage(patch));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Run(const char* command, const QString& path) {
    FileDialog::SetNextFileName(path);
    Command(command)->trigger();
}

// A Send & Receive key as the user presses it, the only port taken when the editor asks.
void PressMidiKey(Qt::Key key) {
    ActivateMainWindow();
    QTest::keyClick(Form1, key);
    if (QDialog* ports = Shown("MidiPortsForm"))
        QTest::keyClick(ports->focusWidget() ? ports->focusWidget() : ports, Qt::Key_Return);
}

QStringList Column(QTableView* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts << table->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder_;
    QString Path(const char* name) const { return folder_->filePath(QString::fromLatin1(name)); }

  private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        PatchHistory::UseDatabase(Path("history.sqlite"));
        StartEditor();
    }
    void cleanup() { StopEditor(); }

    void everyOpenSaveReceiveAndSendLeavesAnEntry() {
        WriteAll(Path("gig.syx"), AllPatches("GIG"));
        WriteAll(Path("solo.syx"), OnePatch("SOLO"));
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->sources = {{MidiPort::System::Jack, QStringLiteral("bay:out")}};
        midi->destinations = {{MidiPort::System::Alsa, QStringLiteral("Bay:in")}};

        Run("Open1", Path("gig.syx"));
        Run("Open1", Path("solo.syx"));
        Run("Save1", Path("saved.syx"));
        Run("SaveCurrentPatch1", Path("one.syx"));
        const QByteArray received = AllPatches("FROM DEVICE");
        PressMidiKey(Qt::Key_F12);
        QTRY_VERIFY(Shown("DumpWaitForm"));
        midi->Deliver(received);
        QTRY_VERIFY(!Shown("DumpWaitForm"));
        const QByteArray sent = ToBytes(BuildAllPatchesImage(Patches));
        // What was received is what the patch bay holds: the send asks first, and is sent.
        MessageBox::SetNextAnswer(QMessageBox::Yes);
        PressMidiKey(Qt::Key_F10);
        QTRY_VERIFY2(!midi->pieces.isEmpty(), qPrintable(Errors().join(QLatin1Char('\n'))));
        QVERIFY(MessageBox::LastQuestion().startsWith(
            QStringLiteral("This changes none of the 50 patches the patch bay held on ")));

        const struct {
            Passage passage;
            QString where;
            QString setName;
            QByteArray bytes;
        } expected[] = {
            // newest first
            {Passage::Sent, "ALSA: Bay:in", "saved.syx", sent},
            {Passage::Received, "JACK: bay:out", "", received},
            {Passage::Saved, Path("one.syx"), "one.syx", ReadAll(Path("one.syx"))},
            {Passage::Saved, Path("saved.syx"), "saved.syx", ReadAll(Path("saved.syx"))},
            {Passage::Opened, Path("solo.syx"), "solo.syx", OnePatch("SOLO")},
            {Passage::Opened, Path("gig.syx"), "gig.syx", AllPatches("GIG")},
        };
        PatchHistory* history = PatchHistory::Instance();
        const std::vector<HistoryEntry> entries = history->Entries();
        QCOMPARE(entries.size(), std::size(expected));
        for (size_t i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].passage, expected[i].passage);
            QCOMPARE(entries[i].where, expected[i].where);
            QCOMPARE(entries[i].setName, expected[i].setName);
            QCOMPARE(history->BytesOf(entries[i].id), std::optional(expected[i].bytes));
        }
        QCOMPARE(history->NewestAllPatches(Passage::Received, QStringLiteral("JACK: bay:out"))->id,
                 entries[1].id);
        QVERIFY(Errors().isEmpty());
        QVERIFY(Told().isEmpty());
    }

    // A send that ends before the MIDI system has the dump whole stays in the history as not
    // sent, cancelled in pieces or failed at the destination: the patch bay did not get it.
    // The same dump sent whole before is an entry of its own, and stays sent.
    void aSendThatDoesNotGoWholeIsKeptAsNotSent_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("failed at the destination") << false;
    }
    void aSendThatDoesNotGoWholeIsKeptAsNotSent() {
        QFETCH(bool, cancel);
        FakeMidiTransport* midi = InstallFakeMidi();
        midi->destinations = {{MidiPort::System::Alsa, QStringLiteral("Bay:in")}};
        const QByteArray dump = ToBytes(BuildAllPatchesImage(Patches));
        PressMidiKey(Qt::Key_F10); // whole, at once
        QTRY_VERIFY(midi->SentBytes() == dump);
        QTRY_VERIFY(!Form1->findChild<MidiSession*>()->Sending());

        midi->pieceSize = 256; // paced: the dump takes over a second to go
        PressMidiKey(Qt::Key_F10);
        QTRY_VERIFY(Shown("SendProgress"));
        if (cancel)
            QTest::mouseClick(Control<QPushButton>(Shown("SendProgress"), "CancelButton"),
                              Qt::LeftButton);
        else
            midi->FailSend(QStringLiteral("ALSA: Bay:in went."));
        QTRY_VERIFY(!Shown("SendProgress"));
        QVERIFY(midi->SentBytes().size() < 2 * dump.size());

        PatchHistory* history = PatchHistory::Instance();
        const std::vector<HistoryEntry> entries = history->Entries();
        QCOMPARE(entries.size(), size_t{2});
        QCOMPARE(entries[0].passage, Passage::NotSent); // newest first
        QCOMPARE(entries[1].passage, Passage::Sent);
        for (const HistoryEntry& entry : entries) {
            QCOMPARE(entry.where, QStringLiteral("ALSA: Bay:in"));
            QCOMPARE(history->BytesOf(entry.id), std::optional(dump));
        }
        QCOMPARE(PassageText(Passage::NotSent), QStringLiteral("Not sent"));
    }

    void aDamagedHistorySaysSoOnceAndTheEditorWorksOn() {
        const QByteArray someonesFile = QByteArray("not a database\n").repeated(300);
        WriteAll(Path("damaged.sqlite"), someonesFile);
        PatchHistory::UseDatabase(Path("damaged.sqlite"));
        WriteAll(Path("gig.syx"), AllPatches("GIG"));

        Run("Open1", Path("gig.syx"));
        QCOMPARE(QString::fromStdString(Patches[0].patchName), QStringLiteral("GIG"));
        QTRY_COMPARE(Told().size(), 1);
        QVERIFY2(Told().first().contains(QStringLiteral("damaged")), qPrintable(Told().first()));
        QVERIFY(Told().first().contains(Path("damaged.sqlite")));

        Run("Save1", Path("saved.syx"));
        Run("Open1", Path("gig.syx"));
        QCOMPARE(ReadAll(Path("saved.syx")), AllPatches("GIG"));
        Command("History1")->trigger();
        QDialog* window = Shown("History");
        QVERIFY(window);
        QCOMPARE(Control<QTableView>(window, "HistoryTable")->model()->rowCount(), 0);
        QVERIFY(Control<QLabel>(window, "HistoryCount")->text().contains(QStringLiteral("cannot")));
        QTest::qWait(50);
        QCOMPARE(Told().size(), 1); // once per run
        QVERIFY(Errors().isEmpty());
        QCOMPARE(ReadAll(Path("damaged.sqlite")), someonesFile);
    }

    void theWindowShowsNewestFirstByKindAndByPatchName() {
        PatchHistory* history = PatchHistory::Instance();
        history->Record(Passage::Opened, AllPatches("GIG MARCH"), QStringLiteral("/a/gig.syx"),
                        QStringLiteral("gig.syx"));
        history->Record(Passage::Received, AllPatches("STUDIO"), QStringLiteral("ALSA: bay"));
        history->Record(Passage::Sent, AllPatches("GIG MARCH"), QStringLiteral("ALSA: bay"));
        history->Record(Passage::Saved, OnePatch("LEAD"), QStringLiteral("/a/lead.syx"),
                        QStringLiteral("lead.syx"));
        QTest::keyClick(Form1, Qt::Key_H, Qt::ControlModifier);
        QDialog* window = Shown("History");
        QVERIFY(window);
        auto* table = Control<QTableView>(window, "HistoryTable");
        auto* kind = Control<QComboBox>(window, "HistoryKind");
        auto* search = Control<QLineEdit>(window, "HistorySearch");
        QCOMPARE(Column(table, 1), QStringList({"Saved", "Sent", "Received", "Opened"}));
        QCOMPARE(Control<QLabel>(window, "HistoryCount")->text(), QStringLiteral("4 entries"));

        const struct {
            const char* kind;
            const char* name;
            QStringList what;
            QStringList where;
        } cases[] = {
            {"All entries", "", {"Saved", "Sent", "Received", "Opened"}, {}},
            {"Received", "", {"Received"}, {"ALSA: bay"}},
            {"All entries", "gig", {"Sent", "Opened"}, {"ALSA: bay", "/a/gig.syx"}},
            {"Opened", "gig m", {"Opened"}, {"/a/gig.syx"}},
            {"Sent", "lead", {}, {}},
            {"All entries", "LEA", {"Saved"}, {"/a/lead.syx"}},
        };
        for (const auto& c : cases) {
            kind->setCurrentText(QString::fromLatin1(c.kind));
            search->clear();
            QTest::keyClicks(search, QString::fromLatin1(c.name));
            QCOMPARE(Column(table, 1), c.what);
            if (!c.where.isEmpty())
                QCOMPARE(Column(table, 2), c.where);
        }
        QCOMPARE(Control<QLabel>(window, "HistoryCount")->text(), QStringLiteral("1 of 4 entries"));

        // What the editor records while the window is open shows at once, on top.
        kind->setCurrentIndex(0);
        search->clear();
        history->Record(Passage::Received, AllPatches("LATER"), QStringLiteral("JACK: x"));
        QTRY_COMPARE(table->model()->rowCount(), 5);
        QCOMPARE(Column(table, 2).first(), QStringLiteral("JACK: x"));

        // Keyboard and screen reader: labelled controls, and buttons that say what they do.
        for (const char* name : {"HistoryKind", "HistorySearch", "HistoryTable"}) {
            QWidget* control = Control<QWidget>(window, name);
            QVERIFY2(
                !QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty(),
                name);
            QVERIFY(control->focusPolicy() & Qt::TabFocus);
        }
        QVERIFY(Errors().isEmpty());
    }

    // A long history shows its newest entries at once and the older ones when they are read,
    // the selection kept; the search then finds the oldest too.
    void aLongHistoryShowsTheNewestFirstAndTheRestWhenRead() {
        PatchHistory* history = PatchHistory::Instance();
        constexpr int kEntries = HistoryWindow::kFirstEntries * 2 + 17;
        history->Record(Passage::Opened, AllPatches("OLDEST"), QStringLiteral("/a/oldest.syx"));
        for (int n = 1; n < kEntries; ++n)
            history->Record(Passage::Received, AllPatches("SAME"),
                            QStringLiteral("JACK: bay %1").arg(n));
        history->Flush();

        QTest::keyClick(Form1, Qt::Key_H, Qt::ControlModifier);
        QDialog* window = Shown("History");
        QVERIFY(window);
        auto* table = Control<QTableView>(window, "HistoryTable");
        auto* count = Control<QLabel>(window, "HistoryCount");
        QCOMPARE(table->model()->rowCount(), HistoryWindow::kFirstEntries);
        QCOMPARE(Column(table, 2).first(), QStringLiteral("JACK: bay %1").arg(kEntries - 1));
        QVERIFY2(count->text().contains(QStringLiteral("reading")), qPrintable(count->text()));
        table->selectRow(7);
        const QString selected = table->model()->index(7, 2).data().toString();

        QTRY_COMPARE(table->model()->rowCount(), kEntries);
        QCOMPARE(count->text(), QStringLiteral("%1 entries").arg(kEntries));
        QCOMPARE(Column(table, 2).last(), QStringLiteral("/a/oldest.syx"));
        const QModelIndexList rows = table->selectionModel()->selectedRows(2);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().data().toString(), selected);

        // Deleting an entry among the older ones selects the one after it once it is shown.
        constexpr int kDeleted = HistoryWindow::kFirstEntries + 40;
        const QString after = table->model()->index(kDeleted + 1, 2).data().toString();
        table->setFocus();
        table->selectRow(kDeleted);
        MessageBox::SetNextAnswer(true);
        QTest::keyClick(table, Qt::Key_Delete);
        QTRY_COMPARE(table->model()->rowCount(), kEntries - 1);
        QCOMPARE(table->selectionModel()->selectedRows(2).first().data().toString(), after);

        QTest::keyClicks(Control<QLineEdit>(window, "HistorySearch"), QStringLiteral("oldest"));
        QCOMPARE(Column(table, 2), QStringList{QStringLiteral("/a/oldest.syx")});
        QVERIFY(Errors().isEmpty());
    }

    // A file whose name is not UTF-8 keeps its bytes in the history, and the window shows its
    // path and name as the title bar shows file names, each kept byte as U+FFFD.
    void pathsShowAsTheEditorShowsFileNames() {
        const QByteArray folder = QFile::encodeName(folder_->path());
        const QByteArray name("gig\xff\xfemarch.syx");
        QVERIFY(WriteBytesAt(folder + '/' + name, AllPatches("GIG")));
        const QString path = FileName::FromBytes(folder + '/' + name);
        Run("Open1", path);
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join(QLatin1Char('\n'))));
        const std::vector<HistoryEntry> entries = PatchHistory::Instance()->Entries();
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(FileName::ToBytes(entries[0].where), folder + '/' + name);
        QCOMPARE(FileName::ToBytes(entries[0].setName), name);

        QTest::keyClick(Form1, Qt::Key_H, Qt::ControlModifier);
        QDialog* window = Shown("History");
        QVERIFY(window);
        auto* table = Control<QTableView>(window, "HistoryTable");
        const QString shownName = QStringLiteral("gig\uFFFD\uFFFDmarch.syx");
        QCOMPARE(Column(table, 2), QStringList{QDir::toNativeSeparators(
                                       QString::fromLocal8Bit(folder) + '/' + shownName)});
        QCOMPARE(Column(table, 3), QStringList{shownName});
        QVERIFY2(Form1->windowTitle().contains(shownName), qPrintable(Form1->windowTitle()));
    }

    // The window opens beside the main window at a size that lies on the screen with its
    // frame, wherever the main window is (the offscreen screen is 800x600).
    void theWindowLiesOnTheScreen() {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        for (const QPoint mainAt : {QPoint(20, 30), QPoint(500, 40), QPoint(-300, 200)}) {
            if (QDialog* open = Shown("History"))
                open->close();
            Form1->move(mainAt);
            ActivateMainWindow();
            QTest::keyClick(Form1, Qt::Key_H, Qt::ControlModifier);
            QDialog* window = Shown("History");
            QVERIFY(window);
            QVERIFY2(available.contains(window->frameGeometry()),
                     qPrintable(QStringLiteral("main window at %1,%2: the History window's frame "
                                               "%3,%4 %5x%6 is not inside %7x%8")
                                    .arg(mainAt.x())
                                    .arg(mainAt.y())
                                    .arg(window->frameGeometry().x())
                                    .arg(window->frameGeometry().y())
                                    .arg(window->frameGeometry().width())
                                    .arg(window->frameGeometry().height())
                                    .arg(available.width())
                                    .arg(available.height())));
        }
    }

    void anEntryOpensAsOneUndoStepExportsLabelsAndDeletes() {
        PatchHistory* history = PatchHistory::Instance();
        const QByteArray gig = AllPatches("GIG MARCH");
        history->Record(Passage::Received, gig, QStringLiteral("ALSA: bay"));
        history->Record(Passage::Opened, OnePatch("SOLO"), QStringLiteral("/a/solo.syx"),
                        QStringLiteral("solo.syx"));
        Patches[0].patchName = "BEFORE";
        Patches[20].patchName = "KEPT";
        Form1->ShowCurrentPatch();
        const PatchSet before = Patches;
        Command("History1")->trigger();
        QDialog* window = Shown("History");
        auto* table = Control<QTableView>(window, "HistoryTable");
        QCOMPARE(table->currentIndex().row(), 0);

        // Open: the received dump replaces the whole set, and one Undo brings it back.
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(Patches[0].patchName), QStringLiteral("GIG MARCH"));
        QCOMPARE(QString::fromStdString(Patches[20].patchName), QString());
        QVERIFY2(Command("Undo1")->text().startsWith(QStringLiteral("&Undo Open Received")),
                 qPrintable(Command("Undo1")->text()));
        Command("Undo1")->trigger();
        QVERIFY(Patches == before);

        // Export writes the entry's bytes, and the file is kept as saved.
        FileDialog::SetNextFileName(Path("exported.syx"));
        QTest::mouseClick(Control<QPushButton>(window, "HistoryExport"), Qt::LeftButton);
        QCOMPARE(ReadAll(Path("exported.syx")), gig);
        QTRY_COMPARE(table->model()->rowCount(), 3);
        QCOMPARE(history->Entries().front().where, Path("exported.syx"));
        QCOMPARE(history->Entries().front().contentId, history->Entries().back().contentId);

        // Label: typed into the entry's own cell, kept in the history. Return ends the typing
        // and opens nothing; an entry recorded meanwhile shows once the typing ends.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        table->selectRow(2);
        QTest::mouseClick(Control<QPushButton>(window, "HistoryLabel"), Qt::LeftButton);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor) && table->isAncestorOf(editor));
        QTest::keyClicks(editor, QStringLiteral("Gig 12 March"));
        history->Record(Passage::Opened, OnePatch("MEANWHILE"), QStringLiteral("/a/meanwhile.syx"));
        history->Flush();
        QTest::qWait(20);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(history->Entries().back().label, QStringLiteral("Gig 12 March"));
        QTRY_COMPARE(table->model()->rowCount(), 4);
        QCOMPARE(Column(table, 5).last(), QStringLiteral("Gig 12 March"));
        QVERIFY(Patches == before);

        // Delete asks first: No keeps the entry, Yes deletes it; the bytes stay for the other
        // entry that has them.
        table->setFocus();
        table->selectRow(3);
        MessageBox::SetNextAnswer(false);
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(history->Entries().size(), size_t(4));
        QVERIFY(MessageBox::LastQuestion().contains(QStringLiteral("Delete the entry Received")));
        MessageBox::SetNextAnswer(true);
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(history->Entries().size(), size_t(3));
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(history->BytesOf(history->Entries()[1].id), std::optional(gig));
        QVERIFY(Errors().isEmpty());
    }
};

QTEST_MAIN(HistoryTest)
#include "HistoryTest.moc"
