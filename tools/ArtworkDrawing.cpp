/*
 * Paints the icon, the square picture, the banner and the front panel with QPainter, from shapes,
 * gradients and text alone. The public functions at the end pass straight to the drawing functions
 * above them. Icon and square picture share DrawBadge, and badge and front panel share DrawJack
 * and the panel colours. The window pictures start from Canvas, which lets one set of coordinates
 * serve every pixel ratio. Painter state carries over from one step to the next, so the order of
 * pen, brush and drawing calls matters.
 */
#include "tools/ArtworkDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor kPanelDark(0x23, 0x27, 0x2E);
const QColor kPanelLight(0x4A, 0x52, 0x5E);
const QColor kCable(0xE0, 0x6C, 0x1F);

// Leaves the painter without a pen and with the ring as its brush; callers set both again before
// drawing anything else.
void DrawJack(QPainter& p, QPointF centre, qreal radius) {
    QRadialGradient ring(centre, radius);
    ring.setColorAt(0.0, QColor(0x10, 0x10, 0x10));
    // The same black up to 0.55 and a jump to light metal by 0.6 give the hole a crisp edge: at
    // radius 6 it is about 3.3 wide from the centre.
    ring.setColorAt(0.55, QColor(0x10, 0x10, 0x10));
    ring.setColorAt(0.6, QColor(0xD8, 0xDB, 0xE0));
    ring.setColorAt(0.9, QColor(0x88, 0x8E, 0x96));
    ring.setColorAt(1.0, QColor(0x50, 0x55, 0x5C));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(centre, radius, radius);
}

// The badge, drawn into a square of any size.
void DrawBadge(QPainter& p, qreal s) {
    // Every length below is a fraction of s, so the badge keeps its proportions at 16 pixels as at
    // 256. The area outside the rounded corners is left untouched, so the caller provides the
    // background.
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, s);
    face.setColorAt(0, kPanelLight);
    face.setColorAt(1, kPanelDark);
    p.setPen(QPen(QColor(0x12, 0x14, 0x18), s / 60));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94), s * 0.16, s * 0.16);

    // Two sockets joined by a cable.
    const QPointF in(s * 0.30, s * 0.34);
    const QPointF out(s * 0.70, s * 0.68);
    QPainterPath cable(in);
    // The control points lie straight below the first socket and straight above the second, so the
    // cable leaves downwards, arrives from above and forms an S.
    cable.cubicTo(QPointF(s * 0.30, s * 0.95), QPointF(s * 0.70, s * 0.05), out);
    p.setBrush(Qt::NoBrush);
    // The shadow goes first, wider and slightly offset, so that the cable covers all but its edge.
    p.setPen(QPen(QColor(0, 0, 0, 90), s * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable.translated(s * 0.015, s * 0.02));
    p.setPen(QPen(kCable, s * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    // Drawn after the cable so that the sockets cover its round ends.
    DrawJack(p, in, s * 0.12);
    DrawJack(p, out, s * 0.12);
    // A status lamp.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4C, 0xE0, 0x6A));
    p.drawEllipse(QPointF(s * 0.80, s * 0.20), s * 0.045, s * 0.045);
}

// A picture of the given size in device-independent pixels, with ratio x as many device
// pixels each way; drawing on it uses the device-independent coordinates.
QPixmap Canvas(int width, int height, qreal ratio) {
    // At ratio 2 a 417 x 81 picture holds 834 x 162 pixels while the painter still works in 417 x
    // 81. The new pixels are undefined, so each caller first fills the whole area.
    QPixmap pixmap(qRound(width * ratio), qRound(height * ratio));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    // The badge does not reach the corners, which would otherwise hold undefined pixels.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DrawBadge(p, size);
    return pixmap;
}

QPixmap DrawSquarePicture(qreal ratio) {
    QPixmap pixmap = Canvas(121, 121, ratio);
    pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&pixmap);
    DrawBadge(p, 121);
    return pixmap;
}

QPixmap DrawBanner(qreal ratio) {
    QPixmap pixmap = Canvas(417, 81, ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 417, 81);
    sky.setColorAt(0, QColor(0x0B, 0x2A, 0x5B));
    sky.setColorAt(1, QColor(0x1E, 0x6F, 0xD9));
    p.fillRect(QRect(0, 0, 417, 81), sky);

    // Patch cables sweeping across the banner.
    const QColor cables[] = {kCable, QColor(0xF2, 0xC1, 0x2E), QColor(0x4C, 0xE0, 0x6A),
                             QColor(0xE8, 0x4A, 0x5F)};
    for (int i = 0; i < 4; ++i) {
        // The paths run from x = -10 to 430, past both edges of the 417-wide banner, so their
        // round ends stay out of sight. The starts are 14 apart (y 20 to 62) and the ends 9 apart
        // (y 30 to 57).
        QPainterPath path(QPointF(-10, 20 + 14 * i));
        path.cubicTo(QPointF(140, 95 - 10 * i), QPointF(260, -15 + 12 * i),
                     QPointF(430, 30 + 9 * i));
        QColor c = cables[i];
        // Lets the background and the cables underneath show through where they cross.
        c.setAlpha(150);
        p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
    }

    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(34);
    title.setWeight(QFont::Black);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 110));
    // The shadow, 2 right and 2 down; the white title must follow it to lie on top.
    p.drawText(QRect(2, 2, 417, 56), Qt::AlignCenter, QStringLiteral("QUELM"));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 417, 56), Qt::AlignCenter, QStringLiteral("QUELM"));
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(11);
    sub.setBold(true);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(sub);
    p.setPen(QColor(0xDC, 0xE8, 0xFA));
    p.drawText(QRect(0, 52, 417, 22), Qt::AlignCenter,
               QStringLiteral("9 IN \u00B7 10 OUT \u00B7 2 PROCESSORS \u00B7 50 PATCHES"));
    return pixmap;
}

QPixmap DrawFrontPanel(qreal ratio) {
    QPixmap pixmap = Canvas(417, 41, ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 41);
    face.setColorAt(0, kPanelLight);
    face.setColorAt(1, kPanelDark);
    p.fillRect(QRect(0, 0, 417, 41), face);
    // Rack ears with screws.
    for (int x : {0, 405}) {
        p.fillRect(QRect(x, 0, 12, 41), QColor(0x70, 0x76, 0x80));
        for (int y : {8, 33}) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x30, 0x33, 0x38));
            p.drawEllipse(QPointF(x + 6, y), 2.5, 2.5);
        }
    }
    // Patch display and lamp.
    p.fillRect(QRect(18, 8, 40, 20), QColor(0x11, 0x11, 0x11));
    QFont digits(QStringLiteral("Liberation Mono"));
    digits.setPixelSize(15);
    digits.setBold(true);
    p.setFont(digits);
    p.setPen(QColor(0xFF, 0x40, 0x30));
    p.drawText(QRect(18, 8, 40, 20), Qt::AlignCenter, QStringLiteral("01"));

    QFont tiny(QStringLiteral("Liberation Sans"));
    tiny.setPixelSize(7);
    tiny.setBold(true);
    p.setFont(tiny);
    // Draws one labelled row of ports: heading at the top, sockets 17 apart centred at y = 20, and
    // each name below its socket.
    auto jackRow = [&](int firstX, const QStringList& names, const QString& heading) {
        p.setPen(QColor(0xC8, 0xCE, 0xD6));
        p.drawText(QRect(firstX - 8, 0, 17 * static_cast<int>(names.size()), 9), Qt::AlignLeft,
                   heading);
        for (int i = 0; i < names.size(); ++i) {
            const QPointF centre(firstX + 17 * i, 20);
            DrawJack(p, centre, 6);
            // DrawJack switched the pen off, and without this the names would not appear.
            p.setPen(QColor(0xC8, 0xCE, 0xD6));
            p.drawText(QRectF(centre.x() - 8, 28, 16, 10), Qt::AlignCenter, names[i]);
        }
    };
    jackRow(74, {"1", "2", "3", "4", "5", "6", "A", "B", "M"}, QStringLiteral("MIDI IN"));
    // The ten outputs run from 236 to 236 + 9 * 17 = 389. With a radius of 6 the last ends at 395,
    // just short of the lamp at 398 and the ear at 405.
    jackRow(236, {"1", "2", "3", "4", "5", "6", "7", "8", "A", "B"}, QStringLiteral("MIDI OUT"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4C, 0xE0, 0x6A));
    p.drawEllipse(QPointF(398, 12), 2.5, 2.5);
    return pixmap;
}

} // namespace

QPixmap ArtworkDrawing::Icon(int size) {
    return DrawIcon(size);
}
// Draws from the painter's current origin, fills no background, and leaves its pen, brush and
// antialiasing hint changed.
void ArtworkDrawing::DrawIconOn(QPainter& painter, int size) {
    DrawBadge(painter, size);
}
QPixmap ArtworkDrawing::SquarePicture(qreal ratio) {
    return DrawSquarePicture(ratio);
}
QPixmap ArtworkDrawing::Banner(qreal ratio) {
    return DrawBanner(ratio);
}
QPixmap ArtworkDrawing::FrontPanel(qreal ratio) {
    return DrawFrontPanel(ratio);
}
