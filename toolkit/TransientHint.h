#pragma once
// A short note shown under a control for a few seconds, in the look of a tooltip. Unlike a
// tooltip it stays while the user goes on typing, so it can say why a key was ignored.

#include <QLabel>

class QTimer;

class TransientHint : public QLabel {
    Q_OBJECT
  public:
    // The hint belongs to the control and hides when the control loses the focus.
    explicit TransientHint(QWidget* control);

    void showFor(int milliseconds);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* control_;
    QTimer* timer_;
};
