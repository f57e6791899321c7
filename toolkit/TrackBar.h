#pragma once
// A horizontal track bar with tick marks and small bold captions printed under chosen
// values.

#include <QList>
#include <QWidget>

class QLabel;
class QSlider;

class TrackBar : public QWidget {
    Q_OBJECT
  public:
    TrackBar(int minimum, int maximum, int tickSpacing, const QList<int>& captions,
             QWidget* parent);

    int position() const;
    // Clamps to the range and runs no handler.
    void setPosition(int value);
    int minimum() const;
    int maximum() const;
    QSlider* slider() const { return slider_; }

  signals:
    // The user moved the track bar.
    void changed(int position);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QSlider* slider_;
    QList<QPair<int, QLabel*>> captions_;
};
