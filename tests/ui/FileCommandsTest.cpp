// Open, Save All Patches and Save Current Patch with real files in a temporary folder.

#include "FileBytes.h"
#include "WindowFixture.h"
#include "files/SysExImage.h"
#include "testsupport/FullPatchSet.h"
#include "toolkit/FileDialog.h"
#include "toolkit/FileName.h"
#include "toolkit/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Fixture;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike here. Tests that must prove a file was never made ask QFile::exists instead.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The path has to be set before the trigger, because the command asks for its file name while it
// runs. A null QString plays a cancelled dialog, and the dialog's settings can still be read
// afterwards. Callers check files and messages on the next line, so the command must be done when
// trigger() returns.
void Run(QAction* command, const QString& path) {
    FileDialog::SetNextFileName(path);
    command->trigger();
}

// Copies the bytes, so the result stays valid when the image passed in is a temporary, as in most
// calls below.
QByteArray Image(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Puts a row of boxes into one list, so a single comparison shows that not one of them changed.
QStringList Texts(const std::vector<QLineEdit*>& boxes) {
    QStringList texts;
    for (const QLineEdit* box : boxes)
        texts << box->text();
    return texts;
}

// Tests may run as root, whom permission bits do not stop: while this lives, root acts as
// the unprivileged user "nobody" (its saved user id brings root back).
class Unprivileged {
  public:
    // The group goes first: once the user id is 65534 the process has lost the right to take on a
    // group it does not already hold. A process that is not root changes nothing here, and
    // active() is still true for it.
    Unprivileged() {
        if (::geteuid() == 0)
            unprivileged_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    // Undoes the switch in the opposite order, so root's rights are back before the group is set.
    // A destructor has no way to report a failure, so both results are dropped on purpose.
    ~Unprivileged() {
        if (unprivileged_) {
            [[maybe_unused]] const int uid = ::seteuid(0);
            [[maybe_unused]] const int gid = ::setegid(0);
        }
    }
    // A copy would bring root back when it died, while the first object was still meant to hold
    // the process down.
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
    // Whether this process is now stopped by permission bits.
    bool active() const { return ::geteuid() != 0; }

  private:
    // True only when both ids were really switched, so the destructor leaves a process alone that
    // was not root to begin with.
    bool unprivileged_ = false;
};

// Takes away the right to create files in a folder, as for a user who may write a file in
// someone else's folder but not add files there.
class LockedFolder {
  public:
    // The permissions are set while the process still has its own rights, and only then is the
    // user switched. The top folder becomes 0755 because a QTemporaryDir is closed to other users
    // and "nobody" could not reach the file through it. The file gets 0666 and its folder 0555, so
    // the file can be written but nothing can be created beside it.
    LockedFolder(const QString& top, const QString& folder, const QString& file)
        : top_(QFile::encodeName(top)), folder_(QFile::encodeName(folder)) {
        ::chmod(top_.constData(), 0755);
        ::chmod(QFile::encodeName(file).constData(), 0666);
        ::chmod(folder_.constData(), 0555);
        // Must stay the last step: "nobody" does not own these paths, and a chmod after the switch
        // would be refused.
        user_ = std::make_unique<Unprivileged>();
    }
    ~LockedFolder() {
        // The user comes back before the permissions do, since only the owner or root may change
        // them. The folder needs its write bit again, or the temporary folder could not be emptied
        // after the test.
        user_.reset();
        ::chmod(folder_.constData(), 0755);
        ::chmod(top_.constData(), 0700);
    }
    // Whether this process is now stopped by the folder's permission bits.
    bool locked() const { return user_->active(); }

  private:
    // Both paths are kept already encoded, because the destructor needs them again for its own
    // chmod calls.
    QByteArray top_;
    QByteArray folder_;
    // Held by pointer so that the switch can start after the chmod calls in the constructor and
    // end before those in the destructor, which a plain member would not allow.
    std::unique_ptr<Unprivileged> user_;
};

} // namespace

// Each slot drives the real editor window through its menu commands, then looks at three things:
// the bytes on disk, the patches and boxes in the editor, and the errors, notices and questions
// that were recorded. Qt Test calls init before and cleanup after each slot, also when a check in
// it has failed.
class FileCommandsTest : public QObject {
    Q_OBJECT
    // A fresh folder for each test, so no test finds another's files there.
    std::unique_ptr<QTemporaryDir> folder;

    // The names given here are plain ASCII. A name with bytes that are not UTF-8 cannot pass
    // through this and is built by hand in the full disk test.
    QString Path(const char* name) const { return folder->filePath(QString::fromLatin1(name)); }

  private slots:
    // The folder and the editor are both new for each test, so the patches, the set's file and the
    // recorded messages do not carry over from one slot to the next.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        StartEditor();
    }
    void cleanup() {
        // The editor goes first, while the folder its files lie in still exists; resetting the
        // folder deletes it with all it holds.
        StopEditor();
        folder.reset();
    }

    void dialogsOfferBothFormatsInEitherCase() {
        // The dialog is cancelled, as only the settings it was opened with matter here. The same
        // is done for the save dialog below.
        Run(Command("Open1"), QString());
        const FileDialogSettings open = FileDialog::LastSettings();
        QCOMPARE(open.title, QStringLiteral("Select a Sysex (Patch set) File"));
        QCOMPARE(open.defaultExtension, QStringLiteral("syx"));
        // The patterns spell out both cases of each ending, so a file named in capitals is listed
        // even where names are matched by case.
        QCOMPARE(FileDialog::NameFilters(open.filter),
                 (QStringList{QStringLiteral("Sysex Files (*.SYX *.syx)"),
                              QStringLiteral("Synth Definition Data Files (*.DAT *.dat)"),
                              QStringLiteral("All Files (*)")}));
        Run(Command("SaveCurrentPatch1"), QString());
        QCOMPARE(FileDialog::LastSettings().title,
                 QStringLiteral("Save to Sysex (Patch set) or Synth Data File"));
        QVERIFY(Errors().isEmpty()); // cancelled dialogs say nothing
    }

    void dialogsOpenWhereTheSetsFileIs() {
        // A new set: where the program was started.
        for (const char* command : {"Open1", "Save1", "SaveCurrentPatch1", "ExportPatchSheet1"}) {
            // Cancelling each dialog keeps the set without a file, so every command in the loop is
            // tried in the same state.
            Run(Command(command), QString());
            QVERIFY2(FileDialog::LastSettings().startPath.isEmpty(), command);
        }
        const QString set = Path("set.syx");
        // This save makes set.syx the set's file, and the start paths of all four commands are
        // then derived from it: the file itself, its folder, or its name with another ending.
        Run(Command("Save1"), set);
        const struct {
            const char* command;
            QString startPath;
        } cases[] = {
            {"Save1", set}, // saving the set back is Enter
            {"Open1", folder->path()},
            {"SaveCurrentPatch1", folder->path()},  // one patch never proposed over the set
            {"ExportPatchSheet1", Path("set.pdf")}, // named after the set, beside it
        };
        for (const auto& c : cases) {
            // Cancelled again, so no case changes the set's file for the next one.
            Run(Command(c.command), QString());
            QCOMPARE(FileDialog::LastSettings().startPath, c.startPath);
        }
        QVERIFY(Errors().isEmpty());
    }

    // A save over an existing file asks first, naming what the file holds when the editor can
    // tell; No leaves the file as it was. The set's own file is written back without a word.
    void savingOverAFileAsksFirstNamingWhatItHolds() {
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        Run(Command("Save1"), Path("studio.syx"));
        const QByteArray set = ReadAll(Path("studio.syx"));
        // A file of all patches is 6 header bytes, 50 records of 83 bytes, a checksum and a
        // closing F7: 6 + 4150 + 2 = 4158. A file with one patch is 6 + 83 + 2 = 91, the size
        // checked for one.syx and other.syx in these tests.
        QCOMPARE(set.size(), 4158);
        Run(Command("SaveCurrentPatch1"), Path("one.syx"));
        WriteAll(Path("names.dat"), "IN1:Keyboard,1\r\n");
        WriteAll(Path("other.syx"), "another program's file");
        // The count is taken here and compared after the save, so only a question asked by that
        // save can make the check fail.
        const int asked = MessageBox::QuestionCount();
        Run(Command("Save1"), Path("studio.syx")); // the set's own file
        QCOMPARE(MessageBox::QuestionCount(), asked);
        QCOMPARE(ReadAll(Path("studio.syx")), set);

        const QByteArray single = ReadAll(Path("one.syx"));
        // The question depends on both sides: what the old file holds (50 patches, one patch,
        // synth names, or something the editor cannot read) and what the command is about to
        // write. The unreadable file gets the general wording.
        const struct {
            const char* command;
            const char* file;
            const char* question;
        } cases[] = {
            {"SaveCurrentPatch1", "studio.syx",
             "studio.syx holds 50 patches; replace it with this one patch?"},
            {"ExportPatchSheet1", "studio.syx",
             "studio.syx holds 50 patches; replace it with the patch sheet?"},
            {"Save1", "one.syx", "one.syx holds one patch; replace it with this patch set?"},
            {"Save1", "names.dat", "names.dat holds synth names; replace it with the synth names?"},
            {"SaveCurrentPatch1", "other.syx", "other.syx already exists. Replace it?"},
        };
        // The bytes each file starts with. A case ends with a Yes that overwrites its file, and
        // studio.syx is used twice, so the loop puts the old content back before each case.
        const QMap<QString, QByteArray> contents = {
            {QStringLiteral("studio.syx"), set},
            {QStringLiteral("one.syx"), single},
            {QStringLiteral("names.dat"), "IN1:Keyboard,1\r\n"},
            {QStringLiteral("other.syx"), "another program's file"},
        };
        for (const auto& c : cases) {
            const QString path = Path(c.file);
            const QByteArray before = contents.value(QString::fromLatin1(c.file));
            WriteAll(path, before);
            // Every case runs twice on the same file. After No the bytes must be equal to those
            // before; after Yes they must differ. For names.dat they do differ, since a save
            // writes a line for each port while the old file had only one.
            MessageBox::SetNextAnswer(false);
            Run(Command(c.command), path);
            QCOMPARE(MessageBox::LastQuestion(), QString::fromLatin1(c.question));
            QCOMPARE(ReadAll(path), before);
            MessageBox::SetNextAnswer(true);
            Run(Command(c.command), path);
            QVERIFY2(ReadAll(path) != before, c.file);
            if (QLatin1String(c.command) == QLatin1String("ExportPatchSheet1"))
                QCOMPARE(ReadAll(path).left(5), QByteArray("%PDF-"));
        }
        // The last case wrote one patch over other.syx, so the file now has the size of a single
        // patch image.
        QCOMPARE(ReadAll(Path("other.syx")).size(), 91);
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));
    }

    // The real save dialog asks the same question; No goes back to choosing, Yes saves.
    void theSaveDialogItselfAsksBeforeReplacing() {
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        // Puts a file of 50 patches in place and makes its folder the one where the next dialog
        // opens, so typing the bare name is enough to hit it.
        Run(Command("Save1"), Path("dialog.syx"));
        QStringList questions;
        bool stillOpenAfterNo = false;
        bool answered = false;
        // The dialog is modal and holds the test inside trigger() until it closes, so the typing
        // must be queued beforehand. It then runs in the dialog's own event loop, with QTRY_VERIFY
        // waiting until the dialog is really up.
        QTimer::singleShot(0, Form1, [&] {
            QFileDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("dialog")); // the dialog adds .syx
            MessageBox::SetNextAnswer(false);
            // Return asks to save. With No as the answer the dialog must stay open, which is read
            // at once, before the second Return is answered with Yes and closes it.
            QTest::keyClick(name, Qt::Key_Return);
            questions << MessageBox::LastQuestion();
            stillOpenAfterNo = dialog->isVisible();
            MessageBox::SetNextAnswer(true);
            QTest::keyClick(name, Qt::Key_Return);
            questions << MessageBox::LastQuestion();
            answered = true;
        });
        // Qt's own question, if the dialog asked it instead, would wait for an answer: it is
        // turned down and counted.
        int otherBoxes = 0;
        QTimer watchdog;
        watchdog.setInterval(500);
        // Looks every half second at what is on top. Without it an unexpected box, or a dialog
        // that ignores the Yes, would keep trigger() from returning and the test would hang
        // instead of failing.
        QObject::connect(&watchdog, &QTimer::timeout, Form1, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++otherBoxes;
                box->reject();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                       dialog && answered) {
                dialog->reject(); // left open after both answers
            }
        });
        watchdog.start();
        // Returns only when the dialog has closed. The queued typing and the watchdog both run
        // inside this call, so the locals they hold by reference are still alive.
        Command("SaveCurrentPatch1")->trigger();
        watchdog.stop();
        QCOMPARE(otherBoxes, 0);
        const QString question =
            QStringLiteral("dialog.syx holds 50 patches; replace it with this one patch?");
        // Both questions name dialog.syx although only "dialog" was typed, which shows that the
        // ending is added before the editor looks for an existing file.
        QCOMPARE(questions, QStringList({question, question}));
        QVERIFY(stillOpenAfterNo);
        QCOMPARE(ReadAll(Path("dialog.syx")).size(), 91);
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));
    }

    // A file that holds more after the dump: the dump loads, the user is told what was left
    // out, and the set does not take the file as its own, so no save cuts what follows.
    void aLongerFileLoadsItsDumpAndIsNotTheSetsFile() {
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        const QByteArray dump = Image(BuildAllPatchesImage(Patches));
        // A single patch image of 91 bytes and a message of 6 bytes, which makes the 97 bytes and
        // two messages that the notice must report.
        const QByteArray more =
            Image(BuildSinglePatchImage(Patch())) + QByteArray::fromHex("F07E7F0601F7");
        const QByteArray whole = dump + more; // 97 bytes after the dump, two messages
        WriteAll(Path("longer.syx"), whole);
        WriteAll(Path("exact.syx"), dump);
        // Gives the set a file first, so the empty setFile() checked below shows that opening
        // longer.syx took the old file away and not that there was never one.
        Run(Command("Save1"), Path("earlier.syx")); // the set had a file before
        Command("Neweraseall1")->trigger();

        Run(Command("Open1"), Path("longer.syx"));
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));
        // The patches were erased just before, so an equal image can only come from the dump at
        // the start of the file.
        QCOMPARE(Image(BuildAllPatchesImage(Patches)), dump);
        QCOMPARE(Told().size(), 1);
        QVERIFY2(Told()[0].startsWith(QStringLiteral(
                     "longer.syx holds 97 more bytes (2 more SysEx messages) after its dump of "
                     "the 50 patches.")),
                 qPrintable(Told()[0]));
        QCOMPARE(Form1->setFile(), QString());
        QVERIFY(!Form1->windowTitle().contains(QStringLiteral("longer")));
        QVERIFY(!Form1->setUnsaved()); // the file holds these patches: closing loses nothing

        // Save asks for a name; choosing the file asks before replacing it, and says why.
        Run(Command("Save1"), QString());
        // With no file of its own the set is treated like a new one, and the dialog gets no start
        // path.
        QVERIFY(FileDialog::LastSettings().startPath.isEmpty());
        MessageBox::SetNextAnswer(false);
        Run(Command("Save1"), Path("longer.syx"));
        QCOMPARE(MessageBox::LastQuestion(),
                 QStringLiteral("longer.syx holds 50 patches and more after them; replace it "
                                "with this patch set?"));
        QCOMPARE(ReadAll(Path("longer.syx")), whole);

        // The dump alone is the set's file, as before; nothing is said.
        Run(Command("Open1"), Path("exact.syx"));
        QCOMPARE(Form1->setFile(), Path("exact.syx"));
        // Still one notice, the one from longer.syx: opening the exact dump added none.
        QCOMPARE(Told().size(), 1);
        QVERIFY(Errors().isEmpty());
    }

    void saveAllThenOpenGivesBackEveryPatch() {
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        const PatchSet saved = Patches;
        Run(Command("Save1"), Path("set.syx"));
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));
        const QByteArray bytes = ReadAll(Path("set.syx"));
        QCOMPARE(bytes.size(), 4158);
        QCOMPARE(bytes.left(6), QByteArray::fromHex("F00000070E01"));
        for (int p = 0; p < kPatchCount; ++p) {
            // Encodes each patch on its own and compares it with its place in the file. Record p
            // starts at byte 6 + 83 * p, so the third patch (p = 2) starts at byte 172.
            DeviceRecord record{};
            EncodePatchRecord(saved[static_cast<size_t>(p)], record.data());
            QCOMPARE(bytes.mid(6 + 83 * p, 83),
                     QByteArray(reinterpret_cast<const char*>(record.data()), 83));
        }
        // The checksum covers the 4150 record bytes from byte 6 to byte 4155 and leaves out the
        // header. It stands at byte 4156, followed by the closing F7 at 4157.
        QCOMPARE(uint8_t(bytes[4156]),
                 DumpChecksum(reinterpret_cast<const uint8_t*>(bytes.constData()) + 6, 4150));
        QCOMPARE(uint8_t(bytes[4157]), uint8_t{0xF7});

        // Clears the patches, so that whatever is compared below must have come from the file.
        Command("Neweraseall1")->trigger();
        Run(Command("Open1"), Path("set.syx"));
        QVERIFY(Errors().isEmpty());
        for (size_t p = 0; p < kPatchCount; ++p) {
            const Patch& back = Patches[p];
            const Patch& before = saved[p];
            // Names are compared in their encoded form, because the blanks that pad a name need
            // not come back. The next check then makes sure that a loaded name does not end in
            // one.
            QVERIFY(EncodeDeviceName(back.patchName) == EncodeDeviceName(before.patchName));
            QVERIFY(back.patchName.empty() || back.patchName.back() != ' ');
            QVERIFY(back.connections == before.connections);
            QVERIFY(back.chainPatch == before.chainPatch);
            QVERIFY(back.chainChan == before.chainChan);
            QVERIFY(back.chainOutput == before.chainOutput);
            QVERIFY(back.procA == before.procA);
            QVERIFY(back.procB == before.procB);
        }
        QCOMPARE(NameBox()->text(), QStringLiteral("PATCH 1")); // the view is refreshed
        QCOMPARE(Grid(1)->cell(0, 0), QString::fromStdString(saved[0].chainPatch[0]));
    }

    void saveCurrentPatchOfAnEmptyPatch() {
        // A patch that was never touched is a record of 83 zero bytes. Its checksum is 7F, not 00,
        // so an image of an empty patch is still more than a run of zeros.
        Run(Command("SaveCurrentPatch1"), Path("empty.syx"));
        QCOMPARE(ReadAll(Path("empty.syx")), QByteArray::fromHex("F00000070E01") +
                                                 QByteArray(83, '\0') +
                                                 QByteArray::fromHex("7FF7"));
    }

    void aSinglePatchFileGoesIntoTheCurrentPatchOnly() {
        Patch solo;
        solo.patchName = "FROM THREE";
        WriteAll(Path("solo.SYX"), Image(BuildSinglePatchImage(solo)));
        Patches[2].patchName = "THREE";
        // The scroll bar counts downwards: value v shows patch 51 - v. So 51 - 17 = 34 brings up
        // patch 17, which is index 16 in Patches.
        PatchScrollBar()->setValue(51 - 17);
        Run(Command("Open1"), Path("solo.SYX"));
        QCOMPARE(Patches[16].patchName, std::string("FROM THREE"));
        // Only the name was set before the image was built, yet the patch read back has its ten
        // connection entries.
        QCOMPARE(Patches[16].connections.size(), size_t{10});
        QCOMPARE(Patches[2].patchName, std::string("THREE"));
        QCOMPARE(Form1->currentPatch(), 16);
        QCOMPARE(NameBox()->text(), QStringLiteral("FROM THREE"));
    }

    void aLongerFileIsReadByItsFirst4158Bytes() {
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        QByteArray bytes = Image(BuildAllPatchesImage(Patches));
        // Adds 842 bytes to the 4158 of the dump, 5000 in all. The filler does not begin with F0,
        // so what follows the dump is not even a SysEx message.
        bytes.append(QByteArray(842, '\x55'));
        WriteAll(Path("long.syx"), bytes);
        const PatchSet expected = Patches;
        Command("Neweraseall1")->trigger();
        Run(Command("Open1"), Path("long.syx"));
        QVERIFY(Errors().isEmpty());
        // The last patch is checked, as it lies closest to the filler and would be the first to
        // suffer if the end of the dump were misplaced.
        QVERIFY(Patches[49].procB == expected[49].procB);
    }

    void filesOfOtherSizesChangeNothingAndSayWhy() {
        // One byte too few, one too many, and an empty file. A single patch must be exactly 91
        // bytes; the leniency towards longer files holds only for a dump of all patches.
        for (int size : {90, 92, 0}) {
            Patches[0].patchName = "KEEP";
            QByteArray bytes = Image(BuildSinglePatchImage(Patch()));
            bytes.resize(size, '\0');
            WriteAll(Path("odd.syx"), bytes);
            // Emptied in each round, so that exactly one new error can be demanded every time.
            Errors().clear();
            Run(Command("Open1"), Path("odd.syx"));
            QCOMPARE(Patches[0].patchName, std::string("KEEP"));
            QCOMPARE(Errors().size(), 1);
            QVERIFY(Errors()[0].contains(Path("odd.syx")));
            QVERIFY(Errors()[0].contains(QStringLiteral("The file is %1 bytes long").arg(size)));
            QVERIFY(Errors()[0].contains(QStringLiteral("91 bytes")));
            QVERIFY(Errors()[0].contains(QStringLiteral("4158 bytes")));
        }
    }

    void aRefusedImageSaysWhatIsWrong() {
        QByteArray bytes = Image(BuildAllPatchesImage(PatchSet()));
        // Byte 6 + 83 * 2 + 3 = 175 is the fourth byte of the third record. The message counts
        // records from 1 and bytes from 0, hence "Record 3, byte 175". The checksum is not brought
        // up to date, yet the error must name the bad character.
        bytes[6 + 83 * 2 + 3] = 50; // a name code outside the character set
        WriteAll(Path("bad.syx"), bytes);
        // The name sits in the slot that the bad record would have filled, so a partly applied
        // file would show here.
        Patches[2].patchName = "KEEP";
        Run(Command("Open1"), Path("bad.syx"));
        QCOMPARE(Errors().size(), 1);
        QVERIFY(Errors()[0].contains(QStringLiteral(
            "Record 3, byte 175 of the file: name character code: expected 0 to 41, found 50.")));
        QCOMPARE(Patches[2].patchName, std::string("KEEP"));
    }

    void aChecksumMismatchAsksWithHexMarkedValuesAndNoKeepsThePatches() {
        Patch p;
        p.patchName = "DAMAGED";
        QByteArray bytes = Image(BuildSinglePatchImage(p));
        const auto expected = static_cast<uint8_t>(bytes[89]);
        // Byte 89 is the checksum, right after the header and the one record (6 + 83). Flipping a
        // single bit makes it differ from the right value whatever that is: 7F, for example, would
        // become 6F. The record itself stays intact, so answering Yes can still load it.
        bytes[89] = static_cast<char>(expected ^ 0x10);
        WriteAll(Path("sum.syx"), bytes);
        MessageBox::SetNextAnswer(false);
        Run(Command("Open1"), Path("sum.syx"));
        // The question shows each value as two capital hex digits, so a 5 has to be looked for as
        // "05".
        const QString found = QString::number(expected ^ 0x10, 16).toUpper().rightJustified(2, '0');
        const QString wanted = QString::number(expected, 16).toUpper().rightJustified(2, '0');
        QVERIFY(MessageBox::LastQuestion().contains(
            QStringLiteral("expected %1h, found %2h").arg(wanted, found)));
        QVERIFY(Patches[0].patchName.empty());
        MessageBox::SetNextAnswer(true);
        Run(Command("Open1"), Path("sum.syx"));
        QCOMPARE(Patches[0].patchName, std::string("DAMAGED"));
        QVERIFY(Errors().isEmpty());
    }

    void theFormatIsChosenByTheLastThreeCharacters() {
        Patches[0].patchName = "X";
        Run(Command("Save1"), Path("song.Syx"));
        QCOMPARE(ReadAll(Path("song.Syx")).size(), 4158);
        SynthInBoxes()[0]->setText(QStringLiteral("Keys"));
        // The name has no dot at all: the last three characters alone make this a synth definition
        // file. The channel box is empty, and the comma before it is written all the same.
        Run(Command("Save1"), Path("mydat"));
        QVERIFY(ReadAll(Path("mydat")).startsWith("IN1:Keys,\r\n"));
        Run(Command("Save1"), Path("song.mid"));
        Run(Command("SaveCurrentPatch1"), Path("song.mid"));
        Run(Command("SaveCurrentPatch1"), Path("studio.dat"));
        WriteAll(Path("tune.mid"), "MThd");
        Run(Command("Open1"), Path("tune.mid"));
        // A refused save must not leave so much as an empty file behind. The four errors below
        // come in the order of the commands: two saves to song.mid, one to studio.dat, and the
        // Open.
        QVERIFY(!QFile::exists(Path("song.mid")));
        QVERIFY(!QFile::exists(Path("studio.dat")));
        QCOMPARE(Errors().size(), 4);
        QVERIFY(
            Errors()[0].contains(QStringLiteral("Save All Patches writes .syx and .dat files")));
        QVERIFY(Errors()[1].contains(QStringLiteral("writes SysEx files (.syx) only")));
        QVERIFY(Errors()[2].contains(QStringLiteral("studio.dat")));
        QVERIFY(Errors()[3].contains(QStringLiteral("Open reads .syx and .dat files")));
    }

    void synthDefinitionWorkedExample() {
        SynthInBoxes()[0]->setText(QStringLiteral("Keyboard"));
        ChanInBoxes()[0]->setText(QStringLiteral("1"));
        SynthOutBoxes()[0]->setText(QStringLiteral("Bass Module"));
        ChanOutBoxes()[0]->setText(QStringLiteral("2"));
        SynthOutBoxes()[2]->setText(QStringLiteral("Drum Box"));
        ChanOutBoxes()[2]->setText(QStringLiteral("10"));
        Run(Command("Save1"), Path("studio.DAT"));
        // All 6 inputs and 8 outputs get a line, with empty boxes leaving just the colon and the
        // comma, and every line ends in CR LF.
        QCOMPARE(
            ReadAll(Path("studio.DAT")),
            QByteArray("IN1:Keyboard,1\r\nIN2:,\r\nIN3:,\r\nIN4:,\r\nIN5:,\r\nIN6:,\r\n"
                       "OUT1:Bass Module,2\r\nOUT2:,\r\nOUT3:Drum Box,10\r\nOUT4:,\r\nOUT5:,\r\n"
                       "OUT6:,\r\nOUT7:,\r\nOUT8:,\r\n"));
        // Fills the boxes the file has no name for as well. OUT2 must come back empty, which shows
        // that a line without a name clears its box.
        for (QLineEdit* box : SynthOutBoxes())
            box->setText(QStringLiteral("changed"));
        Run(Command("Open1"), Path("studio.DAT"));
        QCOMPARE(SynthOutBoxes()[0]->text(), QStringLiteral("Bass Module"));
        QCOMPARE(SynthOutBoxes()[1]->text(), QString());
        QCOMPARE(ChanOutBoxes()[2]->text(), QStringLiteral("10"));
        QVERIFY(Errors().isEmpty());
    }

    void handWrittenSynthDefinitionAndTheConversionError() {
        for (QLineEdit* box : SynthInBoxes())
            box->setText(QStringLiteral("old"));
        // Puts several rules in one file: comments and blank lines are skipped, ports may come in
        // any order, lines may end in a bare LF, and the last comma separates the channel, so
        // "Drum Box, Kit A" keeps its own. INPUT starts like a port name, but the P stands where
        // the number should be; reading stops there, and the lines already read stay applied.
        WriteAll(Path("rack.dat"), "// rack in the studio\nOUT3:Drum Box, Kit "
                                   "A,10\n\nIN2:Organ,3\nINPUT:x,1\nIN3:Never,4\n");
        Run(Command("Open1"), Path("rack.dat"));
        QCOMPARE(SynthOutBoxes()[2]->text(), QStringLiteral("Drum Box, Kit A"));
        QCOMPARE(ChanOutBoxes()[2]->text(), QStringLiteral("10"));
        QCOMPARE(SynthInBoxes()[1]->text(), QStringLiteral("Organ"));
        QCOMPARE(SynthInBoxes()[2]->text(), QStringLiteral("old")); // reading stopped
        QCOMPARE(Errors(), QStringList{QStringLiteral("'P' is not a valid integer value")});
    }

    void failedSavesReportAndLeaveTheOldFile() {
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        // A regular file used as if it were a folder, so the path below it can never be created.
        WriteAll(Path("plain"), "a regular file");
        Run(Command("Save1"), Path("plain/set.syx"));
        QCOMPARE(Errors().size(), 1);
        QVERIFY(Errors()[0].startsWith(
            QStringLiteral("Could not save \"%1\"").arg(Path("plain/set.syx"))));

        // The device /dev/full can be opened, but every write to it fails as on a full disk.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), Path("full.syx")));
        Run(Command("SaveCurrentPatch1"), Path("full.syx"));
        QCOMPARE(Errors().size(), 2);
        QVERIFY2(Errors()[1].contains(QStringLiteral("No space left on device")),
                 qPrintable(Errors()[1]));

        // A write that fails midway: the file-size limit is below the image.
        const QByteArray old("the previous patch set");
        WriteAll(Path("kept.syx"), old);
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error the editor can report.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // 1000 bytes lie between nothing and the 4158 of the image, so the write gets started and
        // then fails. Only the soft limit is lowered, so it can be raised again afterwards.
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        MessageBox::SetNextAnswer(true); // replace the file
        Run(Command("Save1"), Path("kept.syx"));
        // Lifted before any check, because a failing check leaves the test at once and the limit
        // would stay for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        QCOMPARE(Errors().size(), 3);
        QVERIFY2(Errors()[2].contains(QStringLiteral("File too large")), qPrintable(Errors()[2]));
        QCOMPARE(ReadAll(Path("kept.syx")), old);
        QCOMPARE(QDir(folder->path()).entryList({QStringLiteral("kept.syx*")}, QDir::Files),
                 QStringList{QStringLiteral("kept.syx")}); // no temporary file left behind
    }

    void savingIntoALockedFolderNamesTheFolderAndKeepsTheFile() {
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("locked")));
        const QString target = Path("locked/set.syx");
        const QByteArray old("the previous patch set");
        WriteAll(target, old);
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        {
            // The inner block sets how long the lock lasts: root and the permissions are back at
            // its end, and also when the test is skipped from within.
            LockedFolder lock(folder->path(), Path("locked"), target);
            if (!lock.locked()) {
                QTest::qSkip("cannot act as an unprivileged user here", __FILE__, __LINE__);
                return;
            }
            QVERIFY(QFileInfo(target).isWritable()); // the file itself could be written
            MessageBox::SetNextAnswer(true);         // replace it
            Run(Command("Save1"), target);
            QCOMPARE(ReadAll(target), old);
            // Hidden files are listed too, so a temporary copy with a leading dot would not go
            // unnoticed.
            QCOMPARE(QDir(Path("locked")).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("set.syx")});
        }
        QCOMPARE(Errors().size(), 1);
        const QString folderName = QFileInfo(Path("locked")).absoluteFilePath();
        QVERIFY2(Errors()[0].contains(
                     QStringLiteral("the folder \"%1\" does not allow creating the new copy")
                         .arg(folderName)),
                 qPrintable(Errors()[0]));
        QVERIFY(Errors()[0].contains(QStringLiteral("The file was left as it was.")));
    }

    // A full disk: the save fails with the system's reason, naming the file readably, and
    // the old file stays whole with no copy left beside it. The name is not UTF-8, so its
    // bytes reach the system unchanged along the whole save.
    void aFullDiskLeavesTheOldFileWhole() {
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("disk")));
        const QByteArray disk = QFile::encodeName(Path("disk"));
        if (::mount("quelm-test", disk.constData(), "tmpfs", 0, "size=64k") != 0) {
            QTest::qSkip("cannot mount a small file system here", __FILE__, __LINE__);
            return;
        }
        // A guard that unmounts when the test is left, by whatever way, so the temporary folder
        // can be deleted afterwards. It points into the bytes of disk, which must therefore
        // outlive it. MNT_DETACH lets the unmount succeed even if something there is still open.
        const std::unique_ptr<const char, void (*)(const char*)> unmount(
            disk.constData(), [](const char* at) { ::umount2(at, MNT_DETACH); });
        const QByteArray name = disk + "/full\xff.syx";
        const QByteArray old("the previous patch set");
        // Written before the space is used up, so the old file is complete when the save is tried.
        QVERIFY(WriteBytesAt(name, old));
        {
            // Takes the rest of the space.
            QFile filler(QFile::decodeName(disk + "/filler"));
            // Unbuffered, so each write goes straight to the system and its result tells whether
            // the block still fitted. The loop ends at the first that does not, after 16 blocks at
            // most on 64k.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
        }
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        MessageBox::SetNextAnswer(true); // replace the file
        Run(Command("Save1"), FileName::FromBytes(name));
        QCOMPARE(Errors().size(), 1);
        // The byte FF cannot be shown as text, so the message carries the replacement character in
        // its place, while the file itself is still found under its real bytes.
        QVERIFY2(Errors()[0].startsWith(QStringLiteral("Could not save \"%1/full\uFFFD.syx\"")
                                            .arg(QFile::decodeName(disk))),
                 qPrintable(Errors()[0]));
        QVERIFY2(Errors()[0].contains(QStringLiteral("No space left on device")),
                 qPrintable(Errors()[0]));
        QCOMPARE(ReadBytesAt(name), old);
        // The list is sorted by bytes and must hold these two names only, so any temporary copy
        // would make it longer.
        QCOMPARE(EntriesOf(disk), QList<QByteArray>({"filler", "full\xff.syx"}));
    }

    // A save puts a whole new copy in the file's place and leaves the file as it was in every
    // other way: its permissions stay, a link to it stays a link to it, and a file its owner
    // made read-only is not replaced.
    void aSaveReplacesOnlyTheContent() {
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        const QByteArray old("the previous patch set");
        const QByteArray saved = Image(BuildAllPatchesImage(Patches));

        WriteAll(Path("shared.syx"), old);
        // 0640 is not what a new file usually gets, so finding it again after the save shows that
        // it was carried over to the new copy.
        QVERIFY(::chmod(QFile::encodeName(Path("shared.syx")).constData(), 0640) == 0);
        MessageBox::SetNextAnswer(true);
        Run(Command("Save1"), Path("shared.syx"));
        QCOMPARE(ReadAll(Path("shared.syx")), saved);
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(Path("shared.syx")).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));

        WriteAll(Path("real.syx"), old);
        QVERIFY(QFile::link(Path("real.syx"), Path("link.syx")));
        MessageBox::SetNextAnswer(true);
        Run(Command("Save1"), Path("link.syx"));
        // Had the save replaced the path it was given, link.syx would now be a regular file and
        // real.syx would still hold the old bytes.
        QCOMPARE(QFileInfo(Path("link.syx")).symLinkTarget(), Path("real.syx"));
        QCOMPARE(ReadAll(Path("real.syx")), saved);
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));

        WriteAll(Path("protected.syx"), old);
        QVERIFY(::chmod(QFile::encodeName(Path("protected.syx")).constData(), 0444) == 0);
        // Opens the folder to everyone, so that "nobody" could create a copy there. The refusal
        // can then only come from the read-only file itself.
        QVERIFY(::chmod(QFile::encodeName(folder->path()).constData(), 0777) == 0);
        {
            Unprivileged user;
            if (!user.active()) {
                QTest::qSkip("cannot act as an unprivileged user here", __FILE__, __LINE__);
                return;
            }
            MessageBox::SetNextAnswer(true);
            Run(Command("Save1"), Path("protected.syx"));
        }
        // Done after the inner block, when the process is the folder's owner again.
        QVERIFY(::chmod(QFile::encodeName(folder->path()).constData(), 0700) == 0);
        QCOMPARE(ReadAll(Path("protected.syx")), old);
        QCOMPARE(Errors().size(), 1);
        QVERIFY2(Errors()[0].startsWith(
                     QStringLiteral("Could not save \"%1\"").arg(Path("protected.syx"))),
                 qPrintable(Errors()[0]));
        QVERIFY2(Errors()[0].contains(QStringLiteral("Permission denied")),
                 qPrintable(Errors()[0]));
    }

    void aSynthDefinitionFarLargerThanAnyIsRefusedAndOneJustBelowIsRead() {
        for (QLineEdit* box : SynthInBoxes())
            box->setText(QStringLiteral("old"));
        // 4 MB without a line feed, ending in a port line that must not be applied.
        WriteAll(Path("huge.dat"), QByteArray(4 * 1024 * 1024, 'x') + "\nIN1:New,1\n");
        Run(Command("Open1"), Path("huge.dat"));
        QCOMPARE(Errors().size(), 1);
        QVERIFY(Errors()[0].contains(Path("huge.dat")));
        QVERIFY(Errors()[0].contains(QStringLiteral("larger than 1 MiB")));
        // All six inputs are compared: neither the port line after the 4 MB nor any part of the
        // rest may reach a box.
        QCOMPARE(Texts(SynthInBoxes()), QStringList(6, QStringLiteral("old")));

        // Just below the limit, still without a line feed: the port line at the start of
        // the last piece is read.
        WriteAll(Path("long.dat"), QByteArray(240 * 4156, 'x') + "IN2:Tail,9");
        QVERIFY(QFileInfo(Path("long.dat")).size() < 1024 * 1024);
        Run(Command("Open1"), Path("long.dat"));
        // Still the one error from the huge file; this one added none.
        QCOMPARE(Errors().size(), 1);
        QCOMPARE(SynthInBoxes()[1]->text(), QStringLiteral("Tail"));
        QCOMPARE(ChanInBoxes()[1]->text(), QStringLiteral("9"));
    }

    void aFileWithoutPortLinesSaysSoAndChangesNothing() {
        // The third case needs its length of 19 given, since a plain literal would end at its
        // first zero byte and be the empty case again. The last has lines that only look right:
        // there are just six inputs, so no IN7, and OUT1 lacks its comma.
        const QByteArray cases[] = {
            QByteArray(),
            QByteArray("// only a comment\r\n\r\n"),
            QByteArray("\x00\x01\x02\x03 TEXTURE BLOCK\n", 19),
            QByteArray("IN7:No such port,1\nOUT1 without a comma\n"),
        };
        for (const QByteArray& bytes : cases) {
            for (QLineEdit* box : SynthOutBoxes())
                box->setText(QStringLiteral("old"));
            WriteAll(Path("other.dat"), bytes);
            Errors().clear();
            Run(Command("Open1"), Path("other.dat"));
            QCOMPARE(Errors().size(), 1);
            QVERIFY(Errors()[0].contains(Path("other.dat")));
            QVERIFY2(Errors()[0].contains(QStringLiteral("holds no synth definition lines")),
                     qPrintable(Errors()[0]));
            QCOMPARE(Texts(SynthOutBoxes()), QStringList(8, QStringLiteral("old")));
        }
    }

    void anAnsiSynthDefinitionKeepsItsCharactersAndIsSavedAsUtf8() {
        // E9, 93 and 94 are an accented e and two curly quotes in Windows-1252, but not valid
        // UTF-8 where they stand, so the file has to be read in the older encoding.
        WriteAll(Path("windows.dat"), "IN1:Synth\xE9,1\r\nOUT2:\x93Pad\x94,2\r\n");
        Run(Command("Open1"), Path("windows.dat"));
        QVERIFY(Errors().isEmpty());
        QCOMPARE(SynthInBoxes()[0]->text(), QStringLiteral("Synth\u00E9"));
        QCOMPARE(SynthOutBoxes()[1]->text(), QStringLiteral("\u201CPad\u201D"));
        Run(Command("Save1"), Path("windows.dat"));
        const QByteArray saved = ReadAll(Path("windows.dat"));
        QVERIFY(saved.startsWith("IN1:Synth\xC3\xA9,1\r\n"));
        QVERIFY(saved.contains("\r\nOUT2:\xE2\x80\x9CPad\xE2\x80\x9D,2\r\n"));
        // EF BF BD is the replacement character in UTF-8; finding it would mean that a character
        // was lost on the way in.
        QVERIFY(!saved.contains("\xEF\xBF\xBD"));
    }

    void unreadableFilesAreReportedNotHung() {
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder.syx")));
        // Opening a pipe for reading normally waits until somebody writes to it, and nobody does
        // here. The editor must find out what it is without waiting, or this test would not end.
        QVERIFY(::mkfifo(QFile::encodeName(Path("pipe.syx")).constData(), 0600) == 0);
        Run(Command("Open1"), Path("folder.syx"));
        Run(Command("Open1"), Path("pipe.syx"));
        Run(Command("Open1"), Path("vanished.syx"));
        QCOMPARE(Errors().size(), 3);
        QVERIFY(Errors()[0].contains(QStringLiteral("not a regular file")));
        QVERIFY(Errors()[1].contains(QStringLiteral("not a regular file")));
        QVERIFY(Errors()[2].startsWith(
            QStringLiteral("Could not open \"%1\"").arg(Path("vanished.syx"))));
        QVERIFY(Errors()[2].contains(QStringLiteral("No such file")));
    }
};

// Makes the QApplication that the window needs and runs the slots. The class is declared in a
// source file, so its generated moc code has to be included below it.
QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
