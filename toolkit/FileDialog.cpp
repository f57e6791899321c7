#include "toolkit/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include <optional>

namespace {

std::optional<QString> nextFileName;
FileDialogSettings lastSettings;

QString Run(QWidget* parent, const FileDialogSettings& settings, QFileDialog::AcceptMode mode) {
    lastSettings = settings;
    if (nextFileName) {
        const QString path = *nextFileName;
        nextFileName.reset();
        return path;
    }
    QFileDialog dialog(parent, settings.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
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
