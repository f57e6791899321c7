#include "app/ClientArea.h"

#include "toolkit/HandlerGuard.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

ClientArea::ClientArea(Painter paint, PointerMoved pointerMoved, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)), pointerMoved_(std::move(pointerMoved)) {
    setObjectName(QStringLiteral("ClientArea"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(p);
    setMouseTracking(true);
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    Guarded([&] { paint_(canvas); });
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    // Only the bare surface reports pointer moves: not the controls on it, and not places
    // outside it, which a held mouse button would otherwise deliver here too.
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at) || childAt(at))
        return;
    Guarded([&] { pointerMoved_(at); });
}
