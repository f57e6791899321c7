#pragma once
// The main window's client area: a silver surface under the controls, on which the routing
// lines and the rubber band are painted. What it paints and what a pointer move over it
// does are handed in by the window that owns it.

#include <QWidget>

#include <functional>

class ClientArea : public QWidget {
    Q_OBJECT
  public:
    using Painter = std::function<void(QPainter&)>;
    // Called with the pointer's place when it moves over the bare surface.
    using PointerMoved = std::function<void(QPoint)>;
    ClientArea(Painter paint, PointerMoved pointerMoved, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    Painter paint_;
    PointerMoved pointerMoved_;
};
