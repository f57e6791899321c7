// Routing editor: a selection of two port buttons, in either order, makes a connection
// into the output; a rubber band follows the pointer while the first port is chosen.

#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "model/IntText.h"
#include "toolkit/StringGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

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

QString PortName(const QPushButton* button) {
    return button->property("portName").toString();
}

// A port's name within a sentence: "input 3", "merge input", "output A (processor A)".
QString PortNameInText(const QPushButton* button) {
    QString name = PortName(button);
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return name;
}

// The button a patch feeds an output from: its connection's input, or with none the first
// input, from which the patch bay feeds every output left unconnected.
const QPushButton* SourceOf(const Patch& patch, const QPushButton* output,
                            const PortButtonList& inputs) {
    for (const RoutingConnection& c : patch.connections)
        if (c.outputButton == output)
            return c.inputButton;
    return inputs.empty() ? nullptr : inputs.front();
}

// The first end of a routing selection stays pressed until the selection ends.
void ShowChosen(QPushButton* button, bool chosen) {
    button->setCheckable(chosen);
    button->setChecked(chosen);
}

} // namespace

void TForm1::PortButtonClick(QPushButton* button, int port) {
    if (!routingPending_) {
        pendingButton_ = button;
        pendingPort_ = port;
        clientArea_->startBand(Centre(button));
        routingPending_ = true;
        ShowChosen(button, true);
        return;
    }

    routingPending_ = false;
    clientArea_->endBand();
    ShowChosen(pendingButton_, false);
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

    // The connection is told at the button the focus is on, which says it at once.
    ForgetTold();
    QWidget* focus = QApplication::focusWidget();
    const QString before = focus ? focus->accessibleDescription() : QString();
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
    if (focus && (focus == input || focus == output) && focus->accessibleDescription() == before)
        SetDescription(focus, before, true);
    Repaint();
}

QString TForm1::RoutingDescription(const QPushButton* button) const {
    const Patch& patch = Patches[static_cast<size_t>(currentPatch_)];
    if (Holds(outputButtons_, button)) {
        const bool connected =
            std::any_of(patch.connections.begin(), patch.connections.end(),
                        [button](const RoutingConnection& c) { return c.outputButton == button; });
        const QPushButton* source = SourceOf(patch, button, inputButtons_);
        if (!source)
            return PortName(button);
        return PortName(button) + QStringLiteral(", from ") + PortNameInText(source) +
               (connected ? QString() : QStringLiteral(" (default)"));
    }
    QStringList fed;
    QStringList byDefault;
    for (const QPushButton* output : outputButtons_) {
        if (SourceOf(patch, output, inputButtons_) != button)
            continue;
        const bool connected =
            std::any_of(patch.connections.begin(), patch.connections.end(),
                        [output](const RoutingConnection& c) { return c.outputButton == output; });
        (connected ? fed : byDefault) << PortNameInText(output);
    }
    const auto list = [](const QStringList& names) {
        if (names.size() < 2)
            return names.join(QString());
        return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
               names.back();
    };
    QString text = PortName(button) + QStringLiteral(", feeds ");
    if (fed.isEmpty() && byDefault.isEmpty())
        return text + QStringLiteral("no output");
    text += list(fed);
    if (!byDefault.isEmpty())
        text += (fed.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("by default ") +
                list(byDefault);
    return text;
}

void TForm1::UpdatePortDescriptions() {
    for (const PortButtonList* ports : {&inputButtons_, &outputButtons_}) {
        for (QPushButton* button : *ports) {
            const QString routing = RoutingDescription(button);
            SetDescription(button,
                           button == toldAt_ ? told_ + QStringLiteral(". ") + routing : routing,
                           false);
        }
    }
}

void TForm1::TellAtFocus(const QString& news) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return;
    // In a grid, the current cell is what assistive technology knows as focused.
    if (StringGrid* grid = StringGrid::of(focus)) {
        ForgetTold();
        grid->tell(news);
        return;
    }
    if (toldAt_ != focus) {
        ForgetTold();
        toldAt_ = focus;
        toldBase_ = focus->accessibleDescription();
    }
    told_ = news;
    toldDone_ = false;
    auto* button = qobject_cast<QPushButton*>(focus);
    if (button && (Holds(inputButtons_, button) || Holds(outputButtons_, button))) {
        SetDescription(focus, news + QStringLiteral(". ") + RoutingDescription(button), true);
        return;
    }
    SetDescription(focus, toldBase_.isEmpty() ? news : news + QStringLiteral(". ") + toldBase_,
                   true);
}

void TForm1::TellSaved(const QString& path) {
    TellDone(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()));
}

void TForm1::TellDone(const QString& news) {
    QWidget* focus = QApplication::focusWidget();
    // A dialog (the save dialog, a send's progress, the wait for a dump) had the focus; it
    // comes back to this window a moment after the dialog closed.
    if (focus && focus->window() == this && isActiveWindow()) {
        newsOnReturn_.clear();
        TellAtFocus(news);
        toldDone_ = true;
    } else {
        newsOnReturn_ = news;
    }
}

void TForm1::ForgetTold() {
    QWidget* was = toldAt_;
    toldAt_ = nullptr;
    told_.clear();
    toldDone_ = false;
    if (!was)
        return;
    auto* button = qobject_cast<QPushButton*>(was);
    if (button && (Holds(inputButtons_, button) || Holds(outputButtons_, button)))
        SetDescription(was, RoutingDescription(button), false);
    else
        SetDescription(was, toldBase_, false);
}

void TForm1::SetDescription(QWidget* control, const QString& text, bool tell) {
    if (control->accessibleDescription() != text) {
        control->setAccessibleDescription(text); // reports the change itself
        return;
    }
    if (tell) {
        QAccessibleEvent event(control, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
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
