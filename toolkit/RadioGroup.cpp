#include "toolkit/RadioGroup.h"

#include <QRadioButton>
#include <QStyle>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(this) {
    for (int i = 0; i < items.size(); ++i)
        buttons_.addButton(new QRadioButton(items[i], this), i);
    connect(&buttons_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

void RadioGroup::setItemIndex(int index) {
    if (index < 0 || index >= buttons_.buttons().size()) {
        buttons_.setExclusive(false);
        for (QAbstractButton* b : buttons_.buttons())
            b->setChecked(false);
        buttons_.setExclusive(true);
        return;
    }
    buttons_.button(index)->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // Items share the height below the caption in equal rows.
    const QList<QAbstractButton*> items = buttons_.buttons();
    if (items.isEmpty())
        return;
    const int top = fontMetrics().height() + 1;
    const int rowHeight = std::max(1, (height() - top - 2) / static_cast<int>(items.size()));
    for (int i = 0; i < items.size(); ++i)
        items[i]->setGeometry(8, top + rowHeight * i, width() - 12, rowHeight);
}

QRadioButton* RadioGroup::item(int index) const {
    return static_cast<QRadioButton*>(buttons_.button(index));
}
