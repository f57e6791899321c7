#include "app/ClientArea.h"

#include "app/MainForm.h"
#include "toolkit/HandlerGuard.h"

#include <QMouseEvent>
#include <QPainter>

ClientArea::ClientArea(TForm1* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName(QStringLiteral("ClientArea"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(p);
    setMouseTracking(true);
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    Guarded([&] { form_->FormPaint(canvas); });
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    // Only the bare surface reports pointer moves: not the controls on it, and not places
    // outside it, which a held mouse button would otherwise deliver here too.
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at) || childAt(at))
        return;
    Guarded([&] { form_->FormMouseMove(at.x(), at.y()); });
}
