#pragma once
// The main window's client area: a silver surface under the controls, on which the routing
// lines and the rubber band are painted. The window hands in what draws the lines; the
// surface keeps the rubber band and the pen itself.

#include <QImage>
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
    // The surface without the rubber band, painted whole when the whole surface is repainted
    // (every change of the lines repaints it all); a repaint of the band's strips copies
    // their part from here. Lines drawn anew within a strip would not always cover the same
    // pixels: at a device pixel ratio above 1 a thick line is cut to the painted area before
    // it is rasterized, and a cut line can step a pixel earlier or later than the whole one.
    QImage surface_;
    bool penInverts_ = false;
    bool banding_ = false;
    QPoint anchor_;
    QPoint bandEnd_;
};
