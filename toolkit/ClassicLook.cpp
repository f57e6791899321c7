/*
 * Measures how well two colours stand apart and supplies the windows' fixed palette. Contrast
 * compares the luminance of both colours, and Legible uses it to search for the smallest change
 * that makes a text readable. Palette does not call either; its colours are constants.
 */
#include "toolkit/ClassicLook.h"

#include <cmath>

namespace {

// Undoes the sRGB curve, turning 0..255 into linear light 0..1; 128 gives about 0.22, not 0.5.
double Channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    // The weights add up to 1, so black gives 0 and white 1.
    return 0.2126 * Channel(colour.red()) + 0.7152 * Channel(colour.green()) +
           0.0722 * Channel(colour.blue());
}

} // namespace

double ClassicLook::Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter colour goes on top, so argument order does not matter. Black and white give 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ClassicLook::Legible(const QColor& text, const QColor& background, double ratio) {
    if (Contrast(text, background) >= ratio)
        return text;
    // Black and white contrast equally with a background of luminance about 0.18, so this picks
    // the stronger one. It reaches at least about 4.56:1, so the default ratio can be met on any
    // background.
    const QColor end = Luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    if (Contrast(end, background) < ratio)
        return end; // the best there is
    const auto blend = [&](double t) {
        const auto mix = [&](int from, int to) { return int(std::lround(from + (to - from) * t)); };
        return QColor(mix(text.red(), end.red()), mix(text.green(), end.green()),
                      mix(text.blue(), end.blue()));
    };
    // Blends towards black or white, the least that reaches the ratio (the contrast grows
    // steadily along the way).
    double enough = 1;
    // Bisection: blend(enough) meets the ratio and blend(tooLittle) misses it throughout. Twelve
    // halvings narrow the gap to 1/4096, finer than one step of a colour channel, and returning
    // enough keeps the result on the passing side.
    double tooLittle = 0;
    for (int i = 0; i < 12; ++i) {
        const double t = (enough + tooLittle) / 2;
        (Contrast(blend(t), background) >= ratio ? enough : tooLittle) = t;
    }
    return blend(enough);
}

QPalette ClassicLook::Palette() {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Disabled text: dimmer than black, still 4.8:1 on silver and 8.8:1 on white.
    const QColor dimmed(0x4A, 0x4A, 0x4A);

    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? dimmed : black;
        p.setColor(group, QPalette::Window, kSilver);
        p.setColor(group, QPalette::WindowText, text);
        // Disabled boxes take the window's silver, so they look closed to typing.
        p.setColor(group, QPalette::Base, disabled ? kSilver : white);
        p.setColor(group, QPalette::AlternateBase, QColor(0xE8, 0xE8, 0xE8));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, QColor(0x5A, 0x5A, 0x5A));
        p.setColor(group, QPalette::Button, kSilver);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, white);
        p.setColor(group, QPalette::Light, white);
        p.setColor(group, QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
        p.setColor(group, QPalette::Mid, QColor(0xA0, 0xA0, 0xA0));
        p.setColor(group, QPalette::Dark, kGreyText);
        p.setColor(group, QPalette::Shadow, QColor(0x40, 0x40, 0x40));
        // Here dimmed serves as the background: white on it has the same 8.8:1 as dimmed text on
        // white.
        p.setColor(group, QPalette::Highlight, disabled ? dimmed : QColor(0x00, 0x00, 0x80));
        p.setColor(group, QPalette::HighlightedText, white);
        p.setColor(group, QPalette::Link, QColor(0x00, 0x00, 0xC0));
        p.setColor(group, QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
        p.setColor(group, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
        p.setColor(group, QPalette::ToolTipText, black);
    }
    return p;
}
