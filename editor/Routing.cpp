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
        clientArea_->startBand(Centre(button));
        routingPending_ = true;
        return;
    }

    routingPending_ = false;
    clientArea_->endBand();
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

void TForm1::FormPaint(QPainter& canvas) {
    DrawConnections(canvas, CurrentPatch());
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

QWidget* TForm1::clientArea() const {
    return clientArea_;
}

QPoint TForm1::routingAnchor() const {
    return clientArea_->anchor();
}

QPoint TForm1::bandEnd() const {
    return clientArea_->bandEnd();
}
