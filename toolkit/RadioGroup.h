#pragma once
// A captioned group of radio buttons with an item index; -1 means none is selected.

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

  protected:
    void resizeEvent(QResizeEvent* event) override;

  signals:
    // The user picked an item.
    void clicked(int index);

  private:
    QButtonGroup buttons_;
};
