#pragma once
// The main window's client area: a silver surface under the controls, on which the routing
// lines and the rubber band are painted. The window hands in what draws the lines; the
// surface keeps the rubber band and the pen itself.

#include <QPoint>
#include <QWidget>

#include <functional>

class ClientArea : public QWidget {
    Q_OBJECT
  public:
    // Draws the routing lines with the pen it is given.
    using LinePainter = std::function<void(QPainter&)>;
    ClientArea(LinePainter drawLines, QWidget* parent);

    // The rubber band of a routing selection: from the first port's centre to the pointer
    // while it moves over the bare surface. Nothing is drawn until the pointer moves. The
    // first band turns the pen to inverting for every line from then on.
    void startBand(QPoint anchor);
    void endBand();
    bool bandShown() const { return banding_; }
    QPoint anchor() const { return anchor_; }
    QPoint bandEnd() const { return bandEnd_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    // The few pixels a band to end covers.
    QRegion BandRegion(QPoint end) const;

    LinePainter drawLines_;
    bool penInverts_ = false;
    bool banding_ = false;
    QPoint anchor_;
    QPoint bandEnd_;
};
