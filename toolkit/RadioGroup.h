#pragma once
// A captioned group of radio buttons with an item index; -1 means none is selected.
//
// The items share the style's contents area of the group box in equal rows, each item as
// wide as the row, so a click anywhere on a row picks its item. The group is one stop of
// the tab order, at its checked item (the first when none is); the arrow keys move within.

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;

class RadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

    int itemIndex() const { return buttons_.checkedId(); }
    // Runs no handler.
    void setItemIndex(int index);
    QRadioButton* item(int index) const;
    int itemCount() const { return static_cast<int>(buttons_.buttons().size()); }
    // Where the items are laid out: the group box's contents area as the style draws it.
    QRect contentsArea() const;

    // The smallest size in which the caption and every item fit in rows of the height the
    // style asks for.
    QSize minimumSizeHint() const override;
    // Sets the geometry at the given place, grown where the box is too small for its items.
    void place(const QRect& box);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  signals:
    // The user picked an item.
    void clicked(int index);

  private:
    void layOutItems();
    // Only the checked item, or the first, takes the focus by Tab.
    void placeTabStop();

    QButtonGroup buttons_;
};
