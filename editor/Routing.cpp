// Routing editor: a selection of two port buttons, in either order, makes a connection
// into the output; a rubber band follows the pointer while the first port is chosen.

#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "model/IntText.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// Centre of a button in client coordinates, with truncating division.
QPoint Centre(const QPushButton* button) {
    const QRect g = button->geometry();
    return {g.left() + g.width() / 2, g.top() + g.height() / 2};
}

bool Holds(const std::vector<QPushButton*>& list, const QPushButton* button) {
    return std::find(list.begin(), list.end(), button) != list.end();
}

} // namespace

void TForm1::PortButtonClick(QPushButton* button, int port) {
    if (!routingPending_) {
        pendingButton_ = button;
        pendingPort_ = port;
        const QPoint anchor = Centre(button);
        anchorX_ = anchor.x();
        anchorY_ = anchor.y();
        if (!penInverts_) {
            // Every line is drawn with the inverting pen from now on. The whole surface is
            // repainted with it at once, so no line is ever shown partly in the old look and
            // partly in the new one where the rubber band's strips are repainted.
            penInverts_ = true;
            clientArea_->update();
        }
        bandEndX_ = anchorX_;
        bandEndY_ = anchorY_;
        routingPending_ = true;
        return; // nothing is drawn until the pointer moves
    }

    routingPending_ = false;
    clientArea_->update(BandRegion(bandEndX_, bandEndY_)); // erase the rubber band
    if (button == pendingButton_)
        return;

    QPushButton* input;
    QPushButton* output;
    int inputIndex;
    int outputIndex;
    if (Holds(inputButtons_, pendingButton_)) {
        if (Holds(inputButtons_, button)) {
            Repaint();
            return;
        }
        input = pendingButton_;
        inputIndex = pendingPort_;
        output = button;
        outputIndex = port;
    } else {
        if (Holds(outputButtons_, button)) {
            Repaint();
            return;
        }
        output = pendingButton_;
        outputIndex = pendingPort_;
        input = button;
        inputIndex = port;
    }

    ChangePatchSet(QStringLiteral("Routing"), [&] {
        std::vector<RoutingConnection>& connections = CurrentPatch().connections;
        const auto old =
            std::find_if(connections.begin(), connections.end(),
                         [output](const RoutingConnection& c) { return c.outputButton == output; });
        if (old != connections.end())
            connections.erase(old);
        connections.emplace_back(input, inputIndex, output, outputIndex);
    });
    UpdateOutputTooltips();
    Repaint();
}

void TForm1::FormMouseMove(int x, int y) {
    if (!routingPending_)
        return;
    // Only the old and the new band are repainted, never the whole window.
    clientArea_->update(BandRegion(bandEndX_, bandEndY_));
    bandEndX_ = x;
    bandEndY_ = y;
    clientArea_->update(BandRegion(bandEndX_, bandEndY_));
}

QRegion TForm1::BandRegion(int endX, int endY) const {
    // A thin strip along the line: short pieces, each with its own small rectangle, so a
    // diagonal band does not repaint the controls inside its bounding box.
    constexpr int kPiece = 16;
    const QPoint from(anchorX_, anchorY_);
    const QPoint to(endX, endY);
    const int pieces =
        std::max(1, std::max(std::abs(endX - anchorX_), std::abs(endY - anchorY_)) / kPiece);
    QRegion strip;
    QPoint start = from;
    for (int i = 1; i <= pieces; ++i) {
        const QPoint end = from + (to - from) * i / pieces;
        strip += QRect(start, end).normalized().adjusted(-1, -1, 1, 1);
        start = end;
    }
    return strip;
}

void TForm1::FormPaint(QPainter& canvas) {
    canvas.setPen(QPen(Qt::black, 1));
    if (penInverts_)
        canvas.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    DrawConnections(canvas, CurrentPatch());
    if (routingPending_ && (bandEndX_ != anchorX_ || bandEndY_ != anchorY_))
        canvas.drawLine(anchorX_, anchorY_, bandEndX_, bandEndY_);
    ShowPatchNumber();
}

void TForm1::DrawConnections(QPainter& canvas, const Patch& patch) const {
    for (const RoutingConnection& c : patch.connections)
        if (c.inputButton && c.outputButton)
            canvas.drawLine(Centre(c.inputButton), Centre(c.outputButton));
}

void TForm1::Repaint() {
    // The paint handler sets the patch number too; a caption that changed while painting
    // would cost a second pass over the surface.
    ShowPatchNumber();
    clientArea_->repaint();
}

void TForm1::ShowPatchNumber() {
    SongNumber->setText(QString::fromStdString(IntToStr(currentPatch_ + 1)));
}
