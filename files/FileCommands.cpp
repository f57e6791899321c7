// The File menu's Open, Save All Patches and Save Current Patch: SysEx patch-set files and
// synth definition files, chosen by the last three characters of the path.

#include "app/MainForm.h"
#include "editor/PatchSetEdit.h"
#include "files/ChecksumQuestion.h"
#include "files/FileAccess.h"
#include "files/SysExImage.h"
#include "model/IntText.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MessageBox.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QUndoStack>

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

QByteArray ToBytes(const Bytes& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()),
                      static_cast<qsizetype>(image.size()));
}

[[noreturn]] void Refuse(const QString& path, const std::string& reason) {
    throw FileError("\"" + path.toStdString() + "\": " + reason);
}

} // namespace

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

void TForm1::OpenFile(const QString& path) {
    StoreTypedEdits(); // given by a drop or the command line too, not only by Open
    switch (KindOf(path)) {
    case FileKind::SysEx: {
        const QByteArray bytes = ReadFileBytes(path, kAllPatchesImageSize);
        SysExImage image;
        try {
            image = ReadSysExImage(Bytes(bytes.begin(), bytes.end()));
        } catch (const SysExError& e) {
            Refuse(path, e.what());
        }
        if (!image.checksumMatches() &&
            !ConfirmChecksumMismatch(this, image, QLatin1Char('"') + path + QLatin1Char('"'),
                                     QStringLiteral("file")))
            return;
        const QString name = QFileInfo(path).fileName();
        if (image.singlePatch()) {
            LoadSysExImage(image, QStringLiteral("Open ") + name);
            return;
        }
        // An all-patches file becomes the set's file, and the set as it holds it is saved.
        ChangePatchSet(
            QStringLiteral("Open ") + name,
            [&] { ApplySysExImage(image, Patches, currentPatch_, inputButtons_, outputButtons_); },
            path);
        savedSet_ = Patches;
        RefreshView();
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
                this, QStringLiteral("Open ") + QFileInfo(path).fileName(), before, texts));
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
    // The set's own file is proposed, so saving it back is Enter.
    const QString path = FileDialog::GetSaveFileName(this, SaveDialog(setFile_));
    if (path.isEmpty())
        return;
    switch (KindOf(path)) {
    case FileKind::SysEx:
        SaveAllPatchesTo(path);
        return;
    case FileKind::SynthDefinition:
        WriteFileBytes(path, QByteArray::fromStdString(FormatSynthDefinition(SynthBoxTexts())));
        SynthNamesSaved(path);
        return;
    case FileKind::Other:
        Refuse(path, "Save All Patches writes .syx and .dat files.");
    }
}

void TForm1::SaveAllPatchesTo(const QString& path) {
    WriteFileBytes(path, ToBytes(BuildAllPatchesImage(Patches)));
    savedSet_ = Patches;
    SetSetFile(path);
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
               QStringLiteral("syx")});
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
                   QStringLiteral("dat"), FileDialog::FolderOf(setFile_)});
        if (path.isEmpty())
            return;
        if (KindOf(path) != FileKind::SynthDefinition)
            Refuse(path, "The synth names are saved in a synth definition file (.dat).");
    }
    WriteFileBytes(path, QByteArray::fromStdString(FormatSynthDefinition(SynthBoxTexts())));
    SynthNamesSaved(path);
}

void TForm1::SaveCurrentPatch1Click() {
    // Only the folder: one patch written over the set's file would lose the other 49.
    const QString path =
        FileDialog::GetSaveFileName(this, SaveDialog(FileDialog::FolderOf(setFile_)));
    if (path.isEmpty())
        return;
    if (KindOf(path) != FileKind::SysEx)
        Refuse(path, "Save Current Patch writes SysEx files (.syx) only; synth definitions are "
                     "saved with Save All Patches.");
    WriteFileBytes(path, ToBytes(BuildSinglePatchImage(CurrentPatch())));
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
