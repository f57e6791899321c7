#pragma once
// The editor's pictures as drawing code. The editor itself loads them as PNG resources made
// from this code by render-artwork, so start-up does not pay for drawing them.

#include <QPixmap>

class QPainter;

namespace ArtworkDrawing {

QPixmap Icon(int size); // the program icon, a badge of a jack panel with a cable
// The icon drawn on any painter (an SVG generator too), in a square of the given size.
void DrawIconOn(QPainter& painter, int size);
// The window's pictures at their size in device-independent pixels, drawn with ratio x as
// many pixels each way for high-density screens.
QPixmap SquarePicture(qreal ratio = 1); // 121 x 121, on the window's silver
QPixmap Banner(qreal ratio = 1);        // 417 x 81
QPixmap FrontPanel(qreal ratio = 1);    // 417 x 41, the device's front with its nineteen ports

} // namespace ArtworkDrawing
