#pragma once
// What the editor's secondary windows share: a fixed dialog border, modeless showing, and
// not keeping the program alive once the main window is closed.

#include <QPoint>
#include <QRect>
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
// Shows a hidden window with its frame at its designed place where that fits on the screen,
// or moved the least needed onto the screen's available area where it does not; an open
// window is only brought to the front.
void ShowAtInFront(QWidget* window, QPoint designed);

// Shows a hidden window with its frame centred over the frame of the window it is about,
// moved the least needed onto the screen's available area; an open window is only brought
// to the front.
void ShowOverInFront(QWidget* window, const QWidget* about);

// Where a window frame goes so that it lies inside the available area: unchanged where it
// already does, otherwise moved the least needed. A frame larger than the area keeps its
// top left corner on the area.
QPoint PlaceInside(const QRect& frame, const QRect& available);
