#include "app/ClientArea.h"

#include "toolkit/HandlerGuard.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <utility>

ClientArea::ClientArea(LinePainter drawLines, QWidget* parent)
    : QWidget(parent), drawLines_(std::move(drawLines)) {
    setObjectName(QStringLiteral("ClientArea"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(p);
    setMouseTracking(true);
}

void ClientArea::startBand(QPoint anchor) {
    if (!penInverts_) {
        // Every line is drawn with the inverting pen from now on. The whole surface is
        // repainted with it at once, so no line is ever shown partly in the old look and
        // partly in the new one where the rubber band's strips are repainted.
        penInverts_ = true;
        update();
    }
    anchor_ = anchor;
    bandEnd_ = anchor;
    banding_ = true;
}

void ClientArea::endBand() {
    banding_ = false;
    update(BandRegion(bandEnd_)); // erase the rubber band
}

void ClientArea::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatio();
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    const bool resized = surface_.size() != size || surface_.devicePixelRatio() != ratio;
    if (resized) {
        surface_ = QImage(size, QImage::Format_RGB32);
        surface_.setDevicePixelRatio(ratio);
    }
    if (resized || (QRegion(rect()) - event->region()).isEmpty()) {
        surface_.fill(palette().color(QPalette::Window));
        QPainter lines(&surface_);
        lines.setPen(QPen(Qt::black, 1));
        if (penInverts_)
            lines.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        Guarded([&] { drawLines_(lines); });
    }
    QPainter canvas(this);
    canvas.drawImage(QPoint(0, 0), surface_);
    if (banding_ && bandEnd_ != anchor_) {
        canvas.setPen(QPen(Qt::black, 1));
        canvas.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        canvas.drawLine(anchor_, bandEnd_);
    }
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    // Only the bare surface moves the band: not the controls on it, and not places outside
    // it, which a held mouse button would otherwise deliver here too.
    const QPoint at = event->position().toPoint();
    if (!banding_ || !rect().contains(at) || childAt(at))
        return;
    // Only the old and the new band are repainted, never the whole window.
    update(BandRegion(bandEnd_));
    bandEnd_ = at;
    update(BandRegion(bandEnd_));
}

QRegion ClientArea::BandRegion(QPoint end) const {
    // A thin strip along the line: short pieces, each with its own small rectangle, so a
    // diagonal band does not repaint the controls inside its bounding box.
    constexpr int kPiece = 16;
    const int pieces = std::max(
        1, std::max(std::abs(end.x() - anchor_.x()), std::abs(end.y() - anchor_.y())) / kPiece);
    QRegion strip;
    QPoint start = anchor_;
    for (int i = 1; i <= pieces; ++i) {
        const QPoint next = anchor_ + (end - anchor_) * i / pieces;
        // From the smaller and the larger coordinates, not QRect(start, next).normalized():
        // for a piece that runs up or to the left, that normalizes to a rectangle without the
        // rows or columns of both its corners, and the band's pixels there were neither
        // painted nor erased.
        const QPoint topLeft(std::min(start.x(), next.x()), std::min(start.y(), next.y()));
        const QPoint bottomRight(std::max(start.x(), next.x()), std::max(start.y(), next.y()));
        strip += QRect(topLeft, bottomRight).adjusted(-1, -1, 1, 1);
        start = next;
    }
    return strip;
}
