#include "toolkit/TrackBar.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

TrackBar::TrackBar(int minimum, int maximum, int tickSpacing, const QList<int>& captions,
                   QWidget* parent)
    : QWidget(parent), slider_(new QSlider(Qt::Horizontal, this)) {
    slider_->setRange(minimum, maximum);
    slider_->setSingleStep(1);
    slider_->setPageStep(std::max(1, tickSpacing));
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(tickSpacing);
    QFont small = font();
    small.setPixelSize(9);
    small.setBold(true);
    for (int value : captions) {
        auto* label = new QLabel(QString::number(value), this);
        label->setFont(small);
        label->adjustSize();
        captions_.append({value, label});
    }
    connect(slider_, &QSlider::valueChanged, this, &TrackBar::changed);
}

int TrackBar::position() const {
    return slider_->value();
}

void TrackBar::setPosition(int value) {
    const QSignalBlocker blocker(slider_);
    slider_->setValue(value); // QSlider clamps to its range
}

int TrackBar::minimum() const {
    return slider_->minimum();
}

int TrackBar::maximum() const {
    return slider_->maximum();
}

void TrackBar::resizeEvent(QResizeEvent*) {
    const int captionHeight = captions_.isEmpty() ? 0 : captions_.first().second->height();
    slider_->setGeometry(0, 0, width(), height() - captionHeight);
    QStyleOptionSlider option;
    option.initFrom(slider_);
    option.orientation = Qt::Horizontal;
    const int handle = slider_->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider_);
    const int span = width() - handle;
    for (const auto& [value, label] : captions_) {
        const int centre = handle / 2 + QStyle::sliderPositionFromValue(
                                            slider_->minimum(), slider_->maximum(), value, span);
        label->move(std::clamp(centre - label->width() / 2, 0, width() - label->width()),
                    height() - captionHeight);
    }
}
