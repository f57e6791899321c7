#pragma once
// The question a save dialog asks before an existing file is replaced: it names what the file
// holds when the editor can tell ("studio.syx holds 50 patches; replace it with this one
// patch?"), and otherwise only that the file exists.

#include <QString>

#include <functional>

// For FileDialogSettings::replaceQuestion; replacement says what the command writes ("this
// one patch", "the patch sheet").
std::function<QString(const QString& path)> AskReplacingWith(const QString& replacement);
