#pragma once
// The windows are laid out in Windows typefaces ("MS Sans Serif", "Arial", "Arial Black",
// "Times New Roman", "Courier New"). Each is drawn in the first installed face of its
// metric-compatible look-alikes, resolved once, so text takes the room the layout expects.

#include <QFont>
#include <QString>

// The installed family drawn for a Windows family; the name itself when it is not one of the
// five or none of its look-alikes is installed.
QString InstalledFamily(const QString& windowsFamily);

// A font in the installed face for a Windows family, at a size in pixels.
QFont Typeface(const QString& windowsFamily, int pixels, QFont::Weight weight = QFont::Normal);

// Makes fonts that name a Windows family anywhere (message boxes, the file dialog) resolve
// to the same look-alikes.
void InstallTypefaceSubstitutes();
