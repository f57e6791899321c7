#include "toolkit/FileDialog.h"

#include "toolkit/FileName.h"
#include "toolkit/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>

#include <optional>

namespace {

std::optional<QString> nextFileName;
FileDialogSettings lastSettings;

// Whether the chosen path may be written: it names no file yet, or the user agrees to
// replace the one there.
bool MayReplace(QWidget* parent, const QString& path, const FileDialogSettings& settings) {
    // Only a regular file is replaced; a device (such as a MIDI interface's) is written.
    if (!FileName::IsRegularFile(path))
        return true;
    const QString question = settings.replaceQuestion ? settings.replaceQuestion(path)
                                                      : FileDialog::ReplaceQuestion(path);
    return question.isEmpty() ||
           MessageBox::AskYesNo(parent, QStringLiteral("Replace File"), question);
}

// The file a name given by the dialog stands for. The dialog shows each byte of a name that
// is not UTF-8 as U+FFFD, both in its listing and in the name it proposes; such a name stands
// for the proposed file (which need not exist yet) or for the listed one.
QString FileOf(const QString& shown, const QString& proposed) {
    if (!proposed.isEmpty() && shown == FileName::Display(proposed))
        return proposed;
    return FileName::ResolveListed(shown);
}

// The file the dialog proposes: the start path when it is not a folder.
QString ProposedFile(const QString& startPath) {
    if (startPath.isEmpty() || FileName::IsFolder(startPath))
        return {};
    return QFileInfo(startPath).absoluteFilePath();
}

// A save dialog asks its own question before a file is replaced, one that can name what the
// file holds, instead of Qt's, and goes on choosing when the answer is No.
class Dialog : public QFileDialog {
  public:
    Dialog(QWidget* parent, const FileDialogSettings& settings)
        : QFileDialog(parent, settings.title), settings_(settings),
          proposed_(ProposedFile(settings.startPath)) {}

    void accept() override {
        const QStringList selected = selectedFiles();
        chosen_ = selected.size() == 1 ? FileOf(selected.front(), proposed_) : QString();
        if (acceptMode() == AcceptOpen && chosen_ != selected.front() &&
            FileName::IsRegularFile(chosen_)) {
            // Qt would look for the file under the bytes of the name it shows, and not find it.
            QDialog::accept();
            return;
        }
        if (acceptMode() == AcceptSave && !chosen_.isEmpty() && !FileName::IsFolder(chosen_)) {
            if (!MayReplace(this, chosen_, settings_))
                return;
            // Answered: Qt's own question would only repeat it.
            setOption(QFileDialog::DontConfirmOverwrite, true);
        }
        QFileDialog::accept();
        setOption(QFileDialog::DontConfirmOverwrite, false);
    }

    // The file chosen, as the system names it.
    QString chosen() const { return chosen_; }

  private:
    FileDialogSettings settings_;
    QString proposed_;
    QString chosen_;
};

QString Run(QWidget* parent, const FileDialogSettings& settings, QFileDialog::AcceptMode mode) {
    lastSettings = settings;
    if (nextFileName) {
        // As the dialog gives it: a name it shows stands for its file as in the real dialog.
        const QString path = FileOf(*nextFileName, ProposedFile(settings.startPath));
        nextFileName.reset();
        if (mode == QFileDialog::AcceptSave && !path.isEmpty() &&
            !MayReplace(parent, path, settings))
            return {};
        return path;
    }
    Dialog dialog(parent, settings);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(FileDialog::NameFilters(settings.filter));
    dialog.setDefaultSuffix(settings.defaultExtension);
    if (!settings.startPath.isEmpty()) {
        const QFileInfo start(settings.startPath);
        const QString proposed = ProposedFile(settings.startPath);
        dialog.setDirectory(proposed.isEmpty() ? start.absoluteFilePath() : start.absolutePath());
        if (!proposed.isEmpty())
            dialog.selectFile(FileName::Display(start.fileName()));
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen();
}

} // namespace

QString FileDialog::GetOpenFileName(QWidget* parent, const FileDialogSettings& settings) {
    return Run(parent, settings, QFileDialog::AcceptOpen);
}

QString FileDialog::GetSaveFileName(QWidget* parent, const FileDialogSettings& settings) {
    return Run(parent, settings, QFileDialog::AcceptSave);
}

QString FileDialog::ReplaceQuestion(const QString& path) {
    return QStringLiteral("%1 already exists. Replace it?")
        .arg(FileName::Display(QFileInfo(path).fileName()));
}

QString FileDialog::FolderOf(const QString& file) {
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QStringList FileDialog::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& p : QStringList(patterns))
            if (p.toLower() != p)
                patterns << p.toLower();
        if (patterns == QStringList{QStringLiteral("*.*")})
            patterns = {QStringLiteral("*")};
        QString description = parts[i];
        const qsizetype bracket = description.indexOf(QLatin1String(" ("));
        if (bracket >= 0)
            description.truncate(bracket);
        filters << description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

void FileDialog::SetNextFileName(const QString& path) {
    nextFileName = path;
}

FileDialogSettings FileDialog::LastSettings() {
    return lastSettings;
}
