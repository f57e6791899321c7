#pragma once
// The standard open and save dialogs, with a seam so tests choose the file name.

#include <QString>
#include <QStringList>

class QWidget;

struct FileDialogSettings {
    QString title;
    // Windows-style filter list: "Description|pattern|Description|pattern...".
    QString filter;
    QString defaultExtension;
    // Where the dialog opens: a folder, or a file whose folder it shows with the file's name
    // proposed. Empty: where the program was started.
    QString startPath = {};
};

namespace FileDialog {

// The chosen path, or an empty string when the user cancels.
QString GetOpenFileName(QWidget* parent, const FileDialogSettings& settings);
// Does not ask before an existing file is replaced.
QString GetSaveFileName(QWidget* parent, const FileDialogSettings& settings);

// The folder of a file, to open a dialog in; empty for an empty path.
QString FolderOf(const QString& file);

// Qt name filters for a Windows-style filter list; each pattern also matches the name in
// lower case, as files are often named on Linux.
QStringList NameFilters(const QString& filter);

// Tests: the next dialog returns this path (empty = cancelled) without being shown, and
// its settings are kept for LastSettings().
void SetNextFileName(const QString& path);
FileDialogSettings LastSettings();

} // namespace FileDialog
