#pragma once
// The windows' own look: silver surfaces, black text, white boxes, whatever the desktop's
// theme. Every colour role of every group is set, so no text takes a theme's colour while
// its background keeps ours; every text colour keeps at least 4.5:1 contrast with what it
// is drawn on, disabled text included.

#include <QColor>
#include <QPalette>

namespace ClassicLook {

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kGreyText(0x80, 0x80, 0x80);

// The complete palette of every window.
QPalette Palette();

// Contrast ratio of two colours, 1 to 21, as the accessibility guidelines define it.
double Contrast(const QColor& a, const QColor& b);

// The colour itself if it has at least the given contrast with the background; otherwise
// the same hue darkened (on a light background) or lightened until it has.
QColor Legible(const QColor& text, const QColor& background, double ratio = 4.5);

} // namespace ClassicLook
