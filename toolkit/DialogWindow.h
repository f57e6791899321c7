#pragma once
// What the editor's secondary windows share: a fixed dialog border, modeless showing, and
// not keeping the program alive once the main window is closed.

#include <QSize>
#include <QString>

class QDialog;
class QWidget;

// Object name, caption, fixed client size and the window font ("MS Sans Serif" at the given
// pixel size).
void SetUpDialogWindow(QDialog* dialog, const char* name, const QString& caption, QSize size,
                       int fontPixels);

// Shows the window without a modal loop, or brings it to the front when it is already
// open; a hidden window is first centred on the screen.
void ShowCentredInFront(QWidget* window);
// The same, without moving it.
void ShowInFront(QWidget* window);
