// Open, Save All Patches and Save Current Patch with real files in a temporary folder.

#include "WindowFixture.h"
#include "files/SysExImage.h"
#include "testsupport/FullPatchSet.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Fixture;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void Run(QAction* command, const QString& path) {
    FileDialog::SetNextFileName(path);
    command->trigger();
}

QByteArray Image(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

QStringList Texts(const std::vector<QLineEdit*>& boxes) {
    QStringList texts;
    for (const QLineEdit* box : boxes)
        texts << box->text();
    return texts;
}

// Takes away the right to create files in a folder, as for a user who may write a file in
// someone else's folder but not add files there. Tests may run as root, whom permission
// bits do not stop, so root acts as the unprivileged user "nobody" (its saved user id
// brings root back) for as long as this lives.
class LockedFolder {
  public:
    LockedFolder(const QString& top, const QString& folder, const QString& file)
        : top_(QFile::encodeName(top)), folder_(QFile::encodeName(folder)) {
        ::chmod(top_.constData(), 0755);
        ::chmod(QFile::encodeName(file).constData(), 0666);
        ::chmod(folder_.constData(), 0555);
        if (::geteuid() == 0)
            unprivileged_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~LockedFolder() {
        if (unprivileged_) {
            [[maybe_unused]] const int uid = ::seteuid(0);
            [[maybe_unused]] const int gid = ::setegid(0);
        }
        ::chmod(folder_.constData(), 0755);
        ::chmod(top_.constData(), 0700);
    }
    // Whether this process is now stopped by the folder's permission bits.
    bool locked() const { return ::geteuid() != 0; }

  private:
    QByteArray top_;
    QByteArray folder_;
    bool unprivileged_ = false;
};

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

    QString Path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

  private slots:
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void dialogsOfferBothFormatsInEitherCase() {
        Run(Command("Open1"), QString());
        const FileDialogSettings open = FileDialog::LastSettings();
        QCOMPARE(open.title, QStringLiteral("Select a Sysex (Patch set) File"));
        QCOMPARE(open.defaultExtension, QStringLiteral("syx"));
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
            Run(Command(command), QString());
            QVERIFY2(FileDialog::LastSettings().startPath.isEmpty(), command);
        }
        const QString set = Path("set.syx");
        Run(Command("Save1"), set);
        const struct {
            const char* command;
            QString startPath;
        } cases[] = {
            {"Save1", set}, // saving the set back is Enter
            {"Open1", folder.path()},
            {"SaveCurrentPatch1", folder.path()}, // one patch never proposed over the set
            {"ExportPatchSheet1", folder.path()},
        };
        for (const auto& c : cases) {
            Run(Command(c.command), QString());
            QCOMPARE(FileDialog::LastSettings().startPath, c.startPath);
        }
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
            DeviceRecord record{};
            EncodePatchRecord(saved[static_cast<size_t>(p)], record.data());
            QCOMPARE(bytes.mid(6 + 83 * p, 83),
                     QByteArray(reinterpret_cast<const char*>(record.data()), 83));
        }
        QCOMPARE(uint8_t(bytes[4156]),
                 DumpChecksum(reinterpret_cast<const uint8_t*>(bytes.constData()) + 6, 4150));
        QCOMPARE(uint8_t(bytes[4157]), uint8_t{0xF7});

        Command("Neweraseall1")->trigger();
        Run(Command("Open1"), Path("set.syx"));
        QVERIFY(Errors().isEmpty());
        for (size_t p = 0; p < kPatchCount; ++p) {
            const Patch& back = Patches[p];
            const Patch& before = saved[p];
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
        PatchScrollBar()->setValue(51 - 17);
        Run(Command("Open1"), Path("solo.SYX"));
        QCOMPARE(Patches[16].patchName, std::string("FROM THREE"));
        QCOMPARE(Patches[16].connections.size(), size_t{10});
        QCOMPARE(Patches[2].patchName, std::string("THREE"));
        QCOMPARE(Form1->currentPatch(), 16);
        QCOMPARE(NameBox()->text(), QStringLiteral("FROM THREE"));
    }

    void aLongerFileIsReadByItsFirst4158Bytes() {
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        QByteArray bytes = Image(BuildAllPatchesImage(Patches));
        bytes.append(QByteArray(842, '\x55'));
        WriteAll(Path("long.syx"), bytes);
        const PatchSet expected = Patches;
        Command("Neweraseall1")->trigger();
        Run(Command("Open1"), Path("long.syx"));
        QVERIFY(Errors().isEmpty());
        QVERIFY(Patches[49].procB == expected[49].procB);
    }

    void filesOfOtherSizesChangeNothingAndSayWhy() {
        for (int size : {90, 92, 0}) {
            Patches[0].patchName = "KEEP";
            QByteArray bytes = Image(BuildSinglePatchImage(Patch()));
            bytes.resize(size, '\0');
            WriteAll(Path("odd.syx"), bytes);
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
        bytes[6 + 83 * 2 + 3] = 50; // a name code outside the character set
        WriteAll(Path("bad.syx"), bytes);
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
        bytes[89] = static_cast<char>(expected ^ 0x10);
        WriteAll(Path("sum.syx"), bytes);
        MessageBox::SetNextAnswer(false);
        Run(Command("Open1"), Path("sum.syx"));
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
        Run(Command("Save1"), Path("mydat"));
        QVERIFY(ReadAll(Path("mydat")).startsWith("IN1:Keys,\r\n"));
        Run(Command("Save1"), Path("song.mid"));
        Run(Command("SaveCurrentPatch1"), Path("song.mid"));
        Run(Command("SaveCurrentPatch1"), Path("studio.dat"));
        WriteAll(Path("tune.mid"), "MThd");
        Run(Command("Open1"), Path("tune.mid"));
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
        QCOMPARE(
            ReadAll(Path("studio.DAT")),
            QByteArray("IN1:Keyboard,1\r\nIN2:,\r\nIN3:,\r\nIN4:,\r\nIN5:,\r\nIN6:,\r\n"
                       "OUT1:Bass Module,2\r\nOUT2:,\r\nOUT3:Drum Box,10\r\nOUT4:,\r\nOUT5:,\r\n"
                       "OUT6:,\r\nOUT7:,\r\nOUT8:,\r\n"));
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
        WriteAll(Path("plain"), "a regular file");
        Run(Command("Save1"), Path("plain/set.syx"));
        QCOMPARE(Errors().size(), 1);
        QVERIFY(Errors()[0].startsWith(
            QStringLiteral("Could not save \"%1\"").arg(Path("plain/set.syx"))));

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
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        Run(Command("Save1"), Path("kept.syx"));
        setrlimit(RLIMIT_FSIZE, &saved);
        QCOMPARE(Errors().size(), 3);
        QVERIFY2(Errors()[2].contains(QStringLiteral("File too large")), qPrintable(Errors()[2]));
        QCOMPARE(ReadAll(Path("kept.syx")), old);
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("kept.syx*")}, QDir::Files),
                 QStringList{QStringLiteral("kept.syx")}); // no temporary file left behind
    }

    void savingIntoALockedFolderNamesTheFolderAndKeepsTheFile() {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("locked")));
        const QString target = Path("locked/set.syx");
        const QByteArray old("the previous patch set");
        WriteAll(target, old);
        Patches = FullPatchSet(Form1->inputButtons(), Form1->outputButtons());
        {
            LockedFolder lock(folder.path(), Path("locked"), target);
            if (!lock.locked()) {
                QTest::qSkip("cannot act as an unprivileged user here", __FILE__, __LINE__);
                return;
            }
            QVERIFY(QFileInfo(target).isWritable()); // the file itself could be written
            Run(Command("Save1"), target);
            QCOMPARE(ReadAll(target), old);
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

    void aSynthDefinitionFarLargerThanAnyIsRefusedAndOneJustBelowIsRead() {
        for (QLineEdit* box : SynthInBoxes())
            box->setText(QStringLiteral("old"));
        // 4 MB without a line feed, ending in a port line that must not be applied.
        WriteAll(Path("huge.dat"), QByteArray(4 * 1024 * 1024, 'x') + "\nIN1:New,1\n");
        Run(Command("Open1"), Path("huge.dat"));
        QCOMPARE(Errors().size(), 1);
        QVERIFY(Errors()[0].contains(Path("huge.dat")));
        QVERIFY(Errors()[0].contains(QStringLiteral("larger than 1 MiB")));
        QCOMPARE(Texts(SynthInBoxes()), QStringList(6, QStringLiteral("old")));

        // Just below the limit, still without a line feed: the port line at the start of
        // the last piece is read.
        WriteAll(Path("long.dat"), QByteArray(240 * 4156, 'x') + "IN2:Tail,9");
        QVERIFY(QFileInfo(Path("long.dat")).size() < 1024 * 1024);
        Run(Command("Open1"), Path("long.dat"));
        QCOMPARE(Errors().size(), 1);
        QCOMPARE(SynthInBoxes()[1]->text(), QStringLiteral("Tail"));
        QCOMPARE(ChanInBoxes()[1]->text(), QStringLiteral("9"));
    }

    void aFileWithoutPortLinesSaysSoAndChangesNothing() {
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
        WriteAll(Path("windows.dat"), "IN1:Synth\xE9,1\r\nOUT2:\x93Pad\x94,2\r\n");
        Run(Command("Open1"), Path("windows.dat"));
        QVERIFY(Errors().isEmpty());
        QCOMPARE(SynthInBoxes()[0]->text(), QStringLiteral("Synth\u00E9"));
        QCOMPARE(SynthOutBoxes()[1]->text(), QStringLiteral("\u201CPad\u201D"));
        Run(Command("Save1"), Path("windows.dat"));
        const QByteArray saved = ReadAll(Path("windows.dat"));
        QVERIFY(saved.startsWith("IN1:Synth\xC3\xA9,1\r\n"));
        QVERIFY(saved.contains("\r\nOUT2:\xE2\x80\x9CPad\xE2\x80\x9D,2\r\n"));
        QVERIFY(!saved.contains("\xEF\xBF\xBD"));
    }

    void unreadableFilesAreReportedNotHung() {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.syx")));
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

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
