#pragma once
// A horizontal track bar with tick marks and small bold captions printed under chosen
// values. One with no number beside it can show its value: in its tooltip always, and next
// to the handle while the user moves it. Assistive technology is told the value as the
// window shows it, in the slider's description ("Split point 1: G8 (127)"), kept up to date
// as the value changes.

#include <QList>
#include <QWidget>

#include <functional>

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
    void setValueShown(bool shown);
    // How the window shows a value, for the description; the number itself by default.
    void setValueText(std::function<QString(int)> text);
    // Tells the description again, for a value text that depends on more than the position.
    void updateDescription();

  signals:
    // The user moved the track bar.
    void changed(int position);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The value as the tooltip says it: "Delay repeat count: 3".
    QString readout() const;
    void updateReadout(bool userMoved);

    QSlider* slider_;
    bool valueShown_ = false;
    std::function<QString(int)> valueText_;
    QList<QPair<int, QLabel*>> captions_;
};
