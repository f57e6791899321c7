#pragma once
// The editor's pictures as drawing code. The editor itself loads them as PNG resources made
// from this code by render-artwork, so start-up does not pay for drawing them.

#include <QPixmap>

namespace ArtworkDrawing {

QPixmap Icon(int size);  // the program icon, a badge of a jack panel with a cable
QPixmap SquarePicture(); // 121 x 121, on the window's silver
QPixmap Banner();        // 417 x 81
QPixmap FrontPanel();    // 417 x 41, the device's front with its nineteen ports

} // namespace ArtworkDrawing
