#pragma once
// The standard open and save dialogs, with a seam so tests choose the file name.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct FileDialogSettings {
    QString title;
    // Windows-style filter list: "Description|pattern|Description|pattern...".
    QString filter;
    QString defaultExtension;
    // Where the dialog opens: a folder, or a file whose folder it shows with the file's name
    // proposed. Empty: where the program was started.
    QString startPath = {};
    // Save dialogs ask before an existing file is replaced. This gives the question for the
    // chosen path, naming what the file holds where the command knows; an empty question
    // replaces the file without asking (a command writing back its own file). Unset: the
    // plain question.
    std::function<QString(const QString& path)> replaceQuestion = {};
};

namespace FileDialog {

// The chosen path, or an empty string when the user cancels.
QString GetOpenFileName(QWidget* parent, const FileDialogSettings& settings);
// Asks before an existing file is replaced (see replaceQuestion); No keeps the dialog open
// to choose another name.
QString GetSaveFileName(QWidget* parent, const FileDialogSettings& settings);

// The plain question before the file at path is replaced.
QString ReplaceQuestion(const QString& path);

// The folder of a file, to open a dialog in; empty for an empty path.
QString FolderOf(const QString& file);

// Qt name filters for a Windows-style filter list; each pattern also matches the name in
// lower case, as files are often named on Linux.
QStringList NameFilters(const QString& filter);

// Tests: the next dialog returns this path (empty = cancelled) without being shown, and
// its settings are kept for LastSettings(). A save dialog still asks before replacing a
// file; No cancels it then.
void SetNextFileName(const QString& path);
FileDialogSettings LastSettings();

} // namespace FileDialog
