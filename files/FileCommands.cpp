// The File menu's Open, Save All Patches and Save Current Patch: SysEx patch-set files and
// synth definition files, chosen by the last three characters of the path.

#include "app/MainForm.h"
#include "editor/PatchSetEdit.h"
#include "files/ChecksumQuestion.h"
#include "files/FileAccess.h"
#include "files/ReplaceQuestion.h"
#include "files/SysExImage.h"
#include "history/PatchHistory.h"
#include "model/IntText.h"
#include "toolkit/FileDialog.h"
#include "toolkit/FileName.h"
#include "toolkit/MessageBox.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QUndoStack>

#include <algorithm>

namespace {

const QString kFilter = QStringLiteral(
    "Sysex Files (*.SYX)|*.SYX|Synth Definition Data Files (*.DAT)|*.DAT|All Files|*.*");

enum class FileKind { SysEx, SynthDefinition, Other };

FileKind KindOf(const QString& path) {
    const QString ending = path.right(3).toUpper();
    if (ending == QLatin1String("SYX"))
        return FileKind::SysEx;
    if (ending == QLatin1String("DAT"))
        return FileKind::SynthDefinition;
    return FileKind::Other;
}

// The dialogs open where the set's file is (startPath), or where the program was started.
FileDialogSettings OpenDialog(const QString& startPath) {
    return {QStringLiteral("Select a Sysex (Patch set) File"), kFilter, QStringLiteral("syx"),
            startPath};
}

FileDialogSettings SaveDialog(const QString& startPath) {
    return {QStringLiteral("Save to Sysex (Patch set) or Synth Data File"), kFilter,
            QStringLiteral("syx"), startPath};
}

[[noreturn]] void Refuse(const QString& path, const std::string& reason) {
    throw FileError("\"" + FileName::Display(path).toStdString() + "\": " + reason);
}

bool HasSysExHeader(const QByteArray& bytes) {
    return bytes.size() >= qsizetype(kSysExHeaderSize) &&
           std::equal(kSysExHeader, kSysExHeader + kSysExHeaderSize,
                      reinterpret_cast<const uint8_t*>(bytes.constData()));
}

// What an existing file holds, as far as the editor can tell from a look at it ("50
// patches", "one patch", "synth names"); empty when it cannot.
QString WhatFileHolds(const QString& path) {
    QByteArray bytes;
    try {
        bytes = ReadFileBytes(path, kMaxSynthDefinitionFileSize + 1);
    } catch (const FileError&) {
        return {};
    }
    const auto size = static_cast<size_t>(bytes.size());
    if (HasSysExHeader(bytes)) {
        if (size == kSinglePatchImageSize && uint8_t(bytes.back()) == kEndOfExclusive)
            return QStringLiteral("one patch");
        if (size >= kAllPatchesImageSize &&
            uint8_t(bytes[qsizetype(kAllPatchesImageSize) - 1]) == kEndOfExclusive) {
            const QString patches = QStringLiteral("%1 patches").arg(kPatchCount);
            return size == kAllPatchesImageSize ? patches
                                                : patches + QStringLiteral(" and more after them");
        }
        return {};
    }
    if (size <= kMaxSynthDefinitionFileSize &&
        !ParseSynthDefinition(bytes.toStdString()).assignments.empty())
        return QStringLiteral("synth names");
    return {};
}

// The question before the file at path is replaced with what the command writes.
QString ReplaceQuestion(const QString& path, const QString& replacement) {
    const QString holds = WhatFileHolds(path);
    if (holds.isEmpty())
        return FileDialog::ReplaceQuestion(path);
    return QStringLiteral("%1 holds %2; replace it with %3?")
        .arg(FileName::Display(QFileInfo(path).fileName()), holds, replacement);
}

// Read past the dump of a longer file, to count the messages that follow it.
constexpr size_t kMaxFollowingBytesRead = 1024 * 1024;

QString LeftOutText(const QString& path, const SysExImage& image) {
    const qint64 following = FileName::Size(path) - qint64(kAllPatchesImageSize);
    QString what = following == 1 ? QStringLiteral("1 more byte")
                                  : QStringLiteral("%1 more bytes").arg(following);
    if (following == qint64(image.trailingBytes) && image.trailingMessages > 0)
        what += image.trailingMessages == 1
                    ? QStringLiteral(" (1 more SysEx message)")
                    : QStringLiteral(" (%1 more SysEx messages)").arg(image.trailingMessages);
    return QStringLiteral(
               "%1 holds %2 after its dump of the %3 patches. The patches were loaded; what "
               "follows them was left out.\n\nThe file stays as it is: Save All Patches asks "
               "for a file name for the patch set.")
        .arg(FileName::Display(QFileInfo(path).fileName()), what)
        .arg(kPatchCount);
}

// Asks only where the command will write: a name of another kind is refused unwritten.
std::function<QString(const QString&)> AskReplacingWith(const QString& replacement,
                                                        FileKind writes) {
    return [replacement, writes](const QString& path) {
        return KindOf(path) == writes ? ReplaceQuestion(path, replacement) : QString();
    };
}

// The history keeps every dump that passes through a file, with the file's path and name.
void KeepInHistory(Passage passage, const QByteArray& bytes, const QString& path) {
    const QFileInfo file(path);
    PatchHistory::Instance()->Record(passage, bytes, file.absoluteFilePath(), file.fileName());
}

bool SameFile(const QString& a, const QString& b) {
    return FileName::SameFile(a, b);
}

} // namespace

std::function<QString(const QString&)> AskReplacingWith(const QString& replacement) {
    return [replacement](const QString& path) { return ReplaceQuestion(path, replacement); };
}

bool ConfirmChecksumMismatch(QWidget* parent, const SysExImage& image, const QString& what,
                             const QString& noun) {
    return MessageBox::AskYesNo(
        parent, QStringLiteral("Checksum mismatch"),
        QStringLiteral("The checksum of %1 does not match its contents: expected %2, found %3. "
                       "The %4 may be damaged.\n\nLoad it anyway?")
            .arg(what, QString::fromStdString(HexByte(image.expectedChecksum)),
                 QString::fromStdString(HexByte(image.foundChecksum)), noun));
}

void TForm1::Open1Click() {
    const QString path =
        FileDialog::GetOpenFileName(this, OpenDialog(FileDialog::FolderOf(setFile_)));
    if (!path.isEmpty())
        OpenFile(path);
}

void TForm1::LoadSysExImage(const SysExImage& image) {
    LoadSysExImage(image, image.singlePatch() ? QStringLiteral("Load Patch")
                                              : QStringLiteral("Load All Patches"));
}

void TForm1::LoadSysExImage(const SysExImage& image, const QString& stepText) {
    ChangePatchSet(stepText, [&] {
        ApplySysExImage(image, Patches, currentPatch_, inputButtons_, outputButtons_);
    });
    RefreshView();
}

void TForm1::OpenImage(const SysExImage& image, const QString& stepText) {
    StoreTypedEdits();
    LoadSysExImage(image, stepText);
}

void TForm1::OpenFile(const QString& path) {
    StoreTypedEdits(); // given by a drop or the command line too, not only by Open
    switch (KindOf(path)) {
    case FileKind::SysEx: {
        // Beyond the dump, enough to say what follows it in a longer file.
        const QByteArray bytes =
            ReadFileBytes(path, qint64(kAllPatchesImageSize + kMaxFollowingBytesRead));
        SysExImage image;
        try {
            image = ReadSysExImage(Bytes(bytes.begin(), bytes.end()));
        } catch (const SysExError& e) {
            Refuse(path, e.what());
        }
        if (!image.checksumMatches() &&
            !ConfirmChecksumMismatch(this, image,
                                     QLatin1Char('"') + FileName::Display(path) + QLatin1Char('"'),
                                     QStringLiteral("file")))
            return;
        const QString name = FileName::Display(QFileInfo(path).fileName());
        if (image.singlePatch()) {
            LoadSysExImage(image, QStringLiteral("Open ") + name);
            KeepInHistory(Passage::Opened, DumpBytes(image), path);
            return;
        }
        // An all-patches file becomes the set's file, and the set as it holds it is saved. A
        // file that holds more after the dump does not: a save would write the dump alone
        // over what follows, and only the user can tell whether that may go.
        const bool more = image.trailingBytes > 0;
        ChangePatchSet(
            QStringLiteral("Open ") + name,
            [&] { ApplySysExImage(image, Patches, currentPatch_, inputButtons_, outputButtons_); },
            more ? QString() : path);
        savedSet_ = Patches;
        RefreshView();
        KeepInHistory(Passage::Opened, DumpBytes(image), path);
        if (more)
            MessageBox::Tell(this, QStringLiteral("Open"), LeftOutText(path, image));
        return;
    }
    case FileKind::SynthDefinition: {
        // Reading one byte more than the limit tells a file that is too big without
        // reading all of it: a file of another kind can be of any size.
        const QByteArray bytes = ReadFileBytes(path, kMaxSynthDefinitionFileSize + 1);
        if (bytes.size() > kMaxSynthDefinitionFileSize)
            Refuse(path, "This is not a synth definition file: it is larger than 1 MiB, and a "
                         "synth definition file is a few lines of text. Nothing was changed.");
        const SynthDefinitionParse parse = ParseSynthDefinition(bytes.toStdString());
        if (parse.assignments.empty() && !parse.error)
            Refuse(path, "The file holds no synth definition lines (lines such as "
                         "\"IN1:Keyboard,1\" or \"OUT3:Drum Box,10\"). Nothing was changed.");
        const SynthTexts before = SynthBoxTexts();
        SynthTexts texts = before;
        ApplySynthAssignments(parse.assignments, texts);
        SetSynthBoxTexts(texts);
        if (SynthBoxTexts() != before)
            undoStack_->push(new SynthBoxesEdit(
                this, QStringLiteral("Open ") + FileName::Display(QFileInfo(path).fileName()),
                before, texts));
        // The names are saved as far as the file holds them; others the boxes kept are not.
        SynthTexts inFile;
        ApplySynthAssignments(parse.assignments, inFile);
        synthFile_ = path;
        savedSynthTexts_ = inFile;
        UpdateTitle();
        if (parse.error)
            throw FileError(*parse.error);
        return;
    }
    case FileKind::Other:
        Refuse(path, "Open reads .syx and .dat files.");
    }
}

void TForm1::Save1Click() {
    // The set's own file is proposed, so saving it back is Enter; written back, the set's file
    // and the synth names' file are replaced without a question.
    FileDialogSettings settings = SaveDialog(setFile_);
    settings.replaceQuestion = [this](const QString& path) {
        switch (KindOf(path)) {
        case FileKind::SysEx:
            return SameFile(path, setFile_)
                       ? QString()
                       : ReplaceQuestion(path, QStringLiteral("this patch set"));
        case FileKind::SynthDefinition:
            return SameFile(path, synthFile_)
                       ? QString()
                       : ReplaceQuestion(path, QStringLiteral("the synth names"));
        case FileKind::Other:
            break;
        }
        return QString(); // refused unwritten
    };
    const QString path = FileDialog::GetSaveFileName(this, settings);
    if (path.isEmpty())
        return;
    switch (KindOf(path)) {
    case FileKind::SysEx:
        SaveAllPatchesTo(path);
        TellSaved(path);
        return;
    case FileKind::SynthDefinition:
        WriteFileBytes(path, QByteArray::fromStdString(FormatSynthDefinition(SynthBoxTexts())));
        SynthNamesSaved(path);
        TellSaved(path);
        return;
    case FileKind::Other:
        Refuse(path, "Save All Patches writes .syx and .dat files.");
    }
}

void TForm1::SaveAllPatchesTo(const QString& path) {
    const QByteArray bytes = DumpBytes(BuildAllPatchesImage(Patches));
    WriteFileBytes(path, bytes);
    savedSet_ = Patches;
    SetSetFile(path);
    KeepInHistory(Passage::Saved, bytes, path);
}

void TForm1::SynthNamesSaved(const QString& path) {
    synthFile_ = path;
    savedSynthTexts_ = SynthBoxTexts();
    UpdateTitle();
}

void TForm1::SaveSetForClose() {
    StoreTypedEdits();
    if (!setFile_.isEmpty()) {
        SaveAllPatchesTo(setFile_);
        return;
    }
    const QString path = FileDialog::GetSaveFileName(
        this, {QStringLiteral("Save the Patch Set"), QStringLiteral("Sysex Files (*.SYX)|*.SYX"),
               QStringLiteral("syx"), QString(),
               AskReplacingWith(QStringLiteral("this patch set"), FileKind::SysEx)});
    if (path.isEmpty())
        return;
    if (KindOf(path) != FileKind::SysEx)
        Refuse(path, "The patch set is saved in a SysEx file (.syx).");
    SaveAllPatchesTo(path);
}

void TForm1::SaveSynthNamesForClose() {
    QString path = synthFile_;
    if (path.isEmpty()) {
        path = FileDialog::GetSaveFileName(
            this, {QStringLiteral("Save the Synth Names"),
                   QStringLiteral("Synth Definition Data Files (*.DAT)|*.DAT"),
                   QStringLiteral("dat"), FileDialog::FolderOf(setFile_),
                   AskReplacingWith(QStringLiteral("the synth names"), FileKind::SynthDefinition)});
        if (path.isEmpty())
            return;
        if (KindOf(path) != FileKind::SynthDefinition)
            Refuse(path, "The synth names are saved in a synth definition file (.dat).");
    }
    WriteFileBytes(path, QByteArray::fromStdString(FormatSynthDefinition(SynthBoxTexts())));
    SynthNamesSaved(path);
}

void TForm1::SaveCurrentPatch1Click() {
    // Only the folder: one patch written over the set's file would lose the other 49, and
    // the question before replacing a file says how many patches it holds.
    FileDialogSettings settings = SaveDialog(FileDialog::FolderOf(setFile_));
    settings.replaceQuestion = AskReplacingWith(QStringLiteral("this one patch"), FileKind::SysEx);
    const QString path = FileDialog::GetSaveFileName(this, settings);
    if (path.isEmpty())
        return;
    if (KindOf(path) != FileKind::SysEx)
        Refuse(path, "Save Current Patch writes SysEx files (.syx) only; synth definitions are "
                     "saved with Save All Patches.");
    const QByteArray bytes = DumpBytes(BuildSinglePatchImage(CurrentPatch()));
    WriteFileBytes(path, bytes);
    KeepInHistory(Passage::Saved, bytes, path);
    TellSaved(path);
}

SynthTexts TForm1::SynthBoxTexts() const {
    SynthTexts texts;
    for (size_t i = 0; i < kSynthInputCount; ++i) {
        texts.synthIn[i] = synthInEdits[i]->text().toStdString();
        texts.chanIn[i] = chanInEdits[i]->text().toStdString();
    }
    for (size_t i = 0; i < kSynthOutputCount; ++i) {
        texts.synthOut[i] = synthOutEdits[i]->text().toStdString();
        texts.chanOut[i] = chanOutEdits[i]->text().toStdString();
    }
    return texts;
}

void TForm1::SetSynthBoxTexts(const SynthTexts& texts) {
    for (size_t i = 0; i < kSynthInputCount; ++i) {
        synthInEdits[i]->setText(QString::fromStdString(texts.synthIn[i]));
        chanInEdits[i]->setText(QString::fromStdString(texts.chanIn[i]));
    }
    for (size_t i = 0; i < kSynthOutputCount; ++i) {
        synthOutEdits[i]->setText(QString::fromStdString(texts.synthOut[i]));
        chanOutEdits[i]->setText(QString::fromStdString(texts.chanOut[i]));
    }
}
