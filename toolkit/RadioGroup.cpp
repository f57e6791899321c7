#include "toolkit/RadioGroup.h"

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace {

// A radio button that takes a click anywhere on its row, not only on its circle and caption.
class RowRadioButton : public QRadioButton {
  public:
    RowRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(this) {
    for (int i = 0; i < items.size(); ++i)
        buttons_.addButton(new RowRadioButton(items[i], this), i);
    connect(&buttons_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
    connect(&buttons_, &QButtonGroup::idToggled, this, &RadioGroup::placeTabStop);
    placeTabStop();
}

void RadioGroup::placeTabStop() {
    const QList<QAbstractButton*> items = buttons_.buttons();
    const int stop = std::max(0, itemIndex());
    // Qt does the same once an item has the focus; before that every item was a stop.
    for (int i = 0; i < items.size(); ++i) {
        const Qt::FocusPolicy policy = items[i]->focusPolicy();
        items[i]->setFocusPolicy(i == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                           : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

void RadioGroup::setItemIndex(int index) {
    if (index < 0 || index >= buttons_.buttons().size()) {
        buttons_.setExclusive(false);
        for (QAbstractButton* b : buttons_.buttons())
            b->setChecked(false);
        buttons_.setExclusive(true);
        placeTabStop();
        return;
    }
    buttons_.button(index)->setChecked(true);
}

QRadioButton* RadioGroup::item(int index) const {
    return static_cast<QRadioButton*>(buttons_.button(index));
}

QRect RadioGroup::contentsArea() const {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
}

QSize RadioGroup::minimumSizeHint() const {
    // What the frame and the caption take around the contents area at the present size.
    const QRect area = contentsArea();
    const QSize frame = size() - area.size();
    QSize items(0, 0);
    for (QAbstractButton* b : buttons_.buttons()) {
        items.setWidth(std::max(items.width(), b->sizeHint().width()));
        items.setHeight(items.height() + b->sizeHint().height());
    }
    // The caption, with as much room at its right as the style leaves at its left.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect caption =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    const int captionWidth = caption.right() + 1 + caption.left();
    return {std::max(frame.width() + items.width(), captionWidth), frame.height() + items.height()};
}

void RadioGroup::place(const QRect& box) {
    setGeometry(box); // first, so the frame around the contents is measured at this size
    setGeometry(QRect(box.topLeft(), box.size().expandedTo(minimumSizeHint())));
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    layOutItems();
}

void RadioGroup::layOutItems() {
    const QList<QAbstractButton*> items = buttons_.buttons();
    if (items.isEmpty())
        return;
    const QRect area = contentsArea();
    const int count = static_cast<int>(items.size());
    // Equal rows that together fill the area; the first rows take any spare pixels.
    const int rowHeight = area.height() / count;
    const int spare = area.height() - rowHeight * count;
    int top = area.top();
    for (int i = 0; i < count; ++i) {
        const int height = rowHeight + (i < spare ? 1 : 0);
        items[i]->setGeometry(area.left(), top, area.width(), height);
        top += height;
    }
}
