#pragma once
// Small helpers for the windows' controls: placing them at fixed positions and setting them
// without running a handler.

#include "toolkit/TrackBar.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>

namespace ControlLayout {

inline QLabel* Label(QWidget* parent, const QString& name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

inline QLabel* WithFont(QLabel* label, const QFont& font) {
    label->setFont(font);
    label->adjustSize();
    return label;
}

// Sizes a label whose text changes for the widest (and tallest) of the texts it can show,
// so none is cut off and the label never grows over its neighbours.
inline void FitWidest(QLabel* label, const QStringList& texts) {
    const QString shown = label->text();
    QSize widest = label->sizeHint();
    for (const QString& text : texts) {
        label->setText(text);
        widest = widest.expandedTo(label->sizeHint());
    }
    label->setText(shown);
    label->setFixedSize(widest);
}

inline QCheckBox* Check(QWidget* parent, const QString& name, const QString& text, int x, int y) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->move(x, y);
    box->adjustSize();
    return box;
}

// Sets a check box as the editor's own code does: no handler runs.
inline void SetChecked(QCheckBox* box, bool checked) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

inline QLineEdit* Edit(QWidget* parent, const QString& name, QRect box) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(box);
    return edit;
}

inline TrackBar* Track(QWidget* parent, const QString& name, int minimum, int maximum, int marks,
                       const QList<int>& captions, QRect box) {
    auto* bar = new TrackBar(minimum, maximum, marks, captions, parent);
    bar->setObjectName(name);
    bar->setGeometry(box);
    return bar;
}

// A thin sunken line between groups.
inline void Bevel(QWidget* parent, QRect box) {
    auto* line = new QFrame(parent);
    line->setFrameShape(box.width() > box.height() ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(box);
}

} // namespace ControlLayout
