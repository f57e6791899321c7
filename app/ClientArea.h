#pragma once
// The main window's client area: a silver surface under the controls, on which the routing
// lines and the rubber band are painted.

#include <QWidget>

class TForm1;

class ClientArea : public QWidget {
    Q_OBJECT
  public:
    ClientArea(TForm1* form, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    TForm1* form_;
};
