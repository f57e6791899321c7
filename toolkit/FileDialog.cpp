#include "toolkit/FileDialog.h"

#include "toolkit/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>

#include <optional>
#include <sys/stat.h>

namespace {

std::optional<QString> nextFileName;
FileDialogSettings lastSettings;

// Whether the chosen path may be written: it names no file yet, or the user agrees to
// replace the one there.
bool MayReplace(QWidget* parent, const QString& path, const FileDialogSettings& settings) {
    // Only a regular file is replaced; a device (such as a MIDI interface's) is written.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return true;
    const QString question = settings.replaceQuestion ? settings.replaceQuestion(path)
                                                      : FileDialog::ReplaceQuestion(path);
    return question.isEmpty() ||
           MessageBox::AskYesNo(parent, QStringLiteral("Replace File"), question);
}

// A save dialog asks its own question before a file is replaced, one that can name what the
// file holds, instead of Qt's, and goes on choosing when the answer is No.
class Dialog : public QFileDialog {
  public:
    Dialog(QWidget* parent, const FileDialogSettings& settings)
        : QFileDialog(parent, settings.title), settings_(settings) {}

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (acceptMode() == AcceptSave && chosen.size() == 1 &&
            !QFileInfo(chosen.front()).isDir()) {
            if (!MayReplace(this, chosen.front(), settings_))
                return;
            // Answered: Qt's own question would only repeat it.
            setOption(QFileDialog::DontConfirmOverwrite, true);
        }
        QFileDialog::accept();
        setOption(QFileDialog::DontConfirmOverwrite, false);
    }

  private:
    FileDialogSettings settings_;
};

QString Run(QWidget* parent, const FileDialogSettings& settings, QFileDialog::AcceptMode mode) {
    lastSettings = settings;
    if (nextFileName) {
        const QString path = *nextFileName;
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
        dialog.setDirectory(start.isDir() ? start.absoluteFilePath() : start.absolutePath());
        if (!start.isDir())
            dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString FileDialog::GetOpenFileName(QWidget* parent, const FileDialogSettings& settings) {
    return Run(parent, settings, QFileDialog::AcceptOpen);
}

QString FileDialog::GetSaveFileName(QWidget* parent, const FileDialogSettings& settings) {
    return Run(parent, settings, QFileDialog::AcceptSave);
}

QString FileDialog::ReplaceQuestion(const QString& path) {
    return QStringLiteral("%1 already exists. Replace it?").arg(QFileInfo(path).fileName());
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
