/*
 * Wraps a horizontal QSlider and keeps its accessible description and optional readout in step
 * with its value. A user's move arrives through the slider's valueChanged signal, while
 * setPosition blocks that signal and refreshes the texts itself. Both paths end in updateReadout,
 * whose flag decides whether the readout may also pop up beside the handle. The captions are child
 * labels outside any layout, so resizeEvent places them.
 */
#include "toolkit/TrackBar.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <utility>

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
    // Connected before the readout, so handlers of changed run first and a value text that depends
    // on what they set is current when the description is rebuilt.
    connect(slider_, &QSlider::valueChanged, this, &TrackBar::changed);
    // Only the user's moves reach here: the editor's own setPosition blocks the signal.
    connect(slider_, &QSlider::valueChanged, this, [this] { updateReadout(true); });
}

void TrackBar::setValueShown(bool shown) {
    valueShown_ = shown;
    updateReadout(false);
}

void TrackBar::setValueText(std::function<QString(int)> text) {
    valueText_ = std::move(text);
    updateDescription();
}

void TrackBar::updateDescription() {
    const QString value =
        valueText_ ? valueText_(slider_->value()) : QString::number(slider_->value());
    const QString name = slider_->accessibleName();
    // Qt reports a changed description itself.
    slider_->setAccessibleDescription(name.isEmpty() ? value : name + QStringLiteral(": ") + value);
}

// Unlike the description, this ignores valueText_ and gives the plain number.
QString TrackBar::readout() const {
    const QString value = QString::number(slider_->value());
    const QString name = slider_->accessibleName();
    return name.isEmpty() ? value : name + QStringLiteral(": ") + value;
}

void TrackBar::updateReadout(bool userMoved) {
    updateDescription();
    if (!valueShown_)
        return;
    slider_->setToolTip(readout());
    if (!userMoved || !slider_->isVisible())
        return;
    // Next to the handle, where the eye is while dragging or pressing keys.
    QStyleOptionSlider option;
    // initFrom copies only general widget state. Without the slider's own fields the style would
    // place the handle for a default range.
    option.initFrom(slider_);
    option.orientation = slider_->orientation();
    option.minimum = slider_->minimum();
    option.maximum = slider_->maximum();
    option.sliderPosition = slider_->sliderPosition();
    option.sliderValue = slider_->value();
    const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &option,
                                                          QStyle::SC_SliderHandle, slider_);
    QToolTip::showText(slider_->mapToGlobal(handle.bottomLeft()), readout(), slider_);
}

int TrackBar::position() const {
    return slider_->value();
}

void TrackBar::setPosition(int value) {
    {
        // Holds back changed and the readout lambda alike; the handle still moves, as QSlider
        // repaints without the signal.
        const QSignalBlocker blocker(slider_);
        slider_->setValue(value); // QSlider clamps to its range
    }
    updateReadout(false);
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
    // The handle's centre travels only this far: with a 10-pixel handle in a 110-pixel width, the
    // minimum sits at 5 and the maximum at 105.
    const int span = width() - handle;
    for (const auto& [value, label] : captions_) {
        const int centre = handle / 2 + QStyle::sliderPositionFromValue(
                                            slider_->minimum(), slider_->maximum(), value, span);
        // Keeps the end captions inside the widget: a 14-pixel label centred at 5 would start at
        // -2 and is moved to 0.
        label->move(std::clamp(centre - label->width() / 2, 0, width() - label->width()),
                    height() - captionHeight);
    }
}
