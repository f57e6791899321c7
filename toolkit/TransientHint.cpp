/*
 * Shows the control's own tooltip text in a separate tooltip-style window just below it. A
 * single-shot timer hides it, or earlier the event filter does, when the control loses focus or is
 * itself hidden.
 */
#include "toolkit/TransientHint.h"

#include <QEvent>
#include <QTimer>
#include <QToolTip>

TransientHint::TransientHint(QWidget* control)
    : QLabel(control, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), control_(control),
      timer_(new QTimer(this)) {
    setObjectName(control->objectName() + QStringLiteral("Hint"));
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setMargin(4);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    control->installEventFilter(this);
}

void TransientHint::showFor(int milliseconds) {
    setText(control_->toolTip());
    adjustSize();
    move(control_->mapToGlobal(QPoint(0, control_->height() + 2)));
    show();
    // Starting a running timer restarts it, so a repeated hint gets its full time again.
    timer_->start(milliseconds);
}

bool TransientHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        hide();
    return QLabel::eventFilter(watched, event);
}
