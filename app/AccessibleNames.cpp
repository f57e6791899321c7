/*
 * Gives controls their names for screen readers, finding each by its object name; the tables must
 * match the object names the windows set, since a control that is not found is passed over
 * silently. The controls must therefore exist before a naming function runs. Scroll bars take
 * another route: TellItemNumbers marks a bar with a property, and a factory registered with Qt
 * sees the mark and builds an interface reporting the mirrored position.
 */
#include "app/AccessibleNames.h"

#include "toolkit/StringGrid.h"
#include "toolkit/TrackBar.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>

namespace {

// A scroll bar whose top is the highest position but the first item tells the item's
// number, counted from the top, as its value; its range is the same.
class ItemScrollBar : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit ItemScrollBar(QScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    // QAccessibleWidget alone does not offer the value interface, so it is handed out here. The
    // static_cast matters: with two base classes, the value part has an address of its own within
    // the object.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::number(Item());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Item(); }
    // The same mirroring as in Item, which undoes itself: a number read from currentValue and
    // written back leaves the bar where it was.
    void setCurrentValue(const QVariant& value) override {
        Bar()->setValue(Bar()->maximum() + Bar()->minimum() - value.toInt());
    }
    QVariant maximumValue() const override { return Bar()->maximum(); }
    QVariant minimumValue() const override { return Bar()->minimum(); }
    QVariant minimumStepSize() const override { return Bar()->singleStep(); }

  private:
    QScrollBar* Bar() const { return static_cast<QScrollBar*>(widget()); }
    // With a range of 1 to 50, position 50 gives 50 + 1 - 50 = 1 and position 1 gives 50. Adding
    // the minimum keeps the result within the bar's own range.
    int Item() const { return Bar()->maximum() + Bar()->minimum() - Bar()->value(); }
};

const char* const kItemNumberProperty = "accessibleValueIsItemNumber";

// Qt asks with the object's class name, then with those of its base classes, until a factory
// answers. Matching the name first makes the cast valid; null leaves unmarked bars and other
// classes to the usual interfaces.
QAccessibleInterface* ItemScrollBarFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("QScrollBar") && object->property(kItemNumberProperty).toBool())
        return new ItemScrollBar(static_cast<QScrollBar*>(object));
    return nullptr;
}

struct Name {
    const char* control; // object name
    const char* name;
    const char* caption; // object name of the caption made its buddy, or null
};

QWidget* Find(QWidget* window, const QString& name) {
    return window->findChild<QWidget*>(name);
}

void Apply(QWidget* window, const Name& entry) {
    QWidget* control = Find(window, QString::fromLatin1(entry.control));
    if (!control)
        return;
    // A track bar is named on its slider, the part that takes the focus.
    if (auto* bar = qobject_cast<TrackBar*>(control))
        control = bar->slider();
    control->setAccessibleName(QString::fromLatin1(entry.name));
    // For a track bar, control is the slider by now, so the caption's buddy is the slider too. A
    // caption that is missing or not a QLabel leaves just the name set.
    if (entry.caption)
        if (auto* caption = qobject_cast<QLabel*>(Find(window, QString::fromLatin1(entry.caption))))
            caption->setBuddy(control);
}

const Name kProcessorNames[] = {
    {"ChannelTrackBar", "Processing channel", "Label7"},
    {"ShiftFrom", "Shift by or from channel", "ShiftFromLabel"},
    {"ShiftTo", "Shift to channel", "ShiftToLabel"},
    {"DelayAmount", "Delay repeat count", "Label2"},
    {"DelayTime", "Delay time in milliseconds", "DelayTimeLabel"},
    {"DelayTempo", "Delay tempo", "Label5"},
    {"DelayMult", "Delay multiplier", "Label6"},
    {"AlternateChannel", "Alternate echo channel", nullptr},
    {"VelocityOffset", "Velocity offset", "Label39"},
    {"CrossoverThreshold", "Crossover threshold", "Label20"},
    {"CrossoverChannel", "Crossover MIDI channel", "Label19"},
    {"CompanderRatio", "Compander ratio", "Label29"},
    {"CompanderLevel", "Compander level", "Label33"},
    {"Transpose", "Note transposition", "Label62"},
    {"SplitNote1", "Split point 1", "Label41"},
    {"SplitNote2", "Split point 2", "Label42"},
    {"SplitNote3", "Split point 3", "Label43"},
    {"SplitChan1", "Split channel 1", "Label56"},
    {"SplitChan2", "Split channel 2", "Label57"},
    {"SplitChan3", "Split channel 3", "Label58"},
    {"SplitChan4", "Split channel 4", "Label59"},
};

} // namespace

void AccessibleNames::NameMainWindowControls(QWidget* window) {
    for (int n = 1; n <= 8; ++n) {
        // The two-string arg fills %1 and %2 in one pass, then the number fills %3: SynthIn with n
        // = 3 is named "Synth name, input 3".
        const auto name = [&](const char* control, const char* text, const char* side) {
            if (QWidget* w = Find(window, QLatin1String(control) + QString::number(n)))
                w->setAccessibleName(QStringLiteral("%1, %2 %3")
                                         .arg(QLatin1String(text), QLatin1String(side))
                                         .arg(n));
        };
        if (n <= 6) {
            name("SynthIn", "Synth name", "input");
            name("ChanIn", "MIDI channel", "input");
        }
        name("SynthOut", "Synth name", "output");
        name("ChanOut", "MIDI channel", "output");
        name("PatchChain", "Patch chain", "output");
        if (auto* grid =
                qobject_cast<StringGrid*>(Find(window, QStringLiteral("PatchChain%1").arg(n))))
            grid->setColumnNames({QStringLiteral("Patch"), QStringLiteral("Channel")});
    }
    // Port buttons show no text: their tooltip says which port they are.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text().isEmpty() && !button->toolTip().isEmpty())
            button->setAccessibleName(button->toolTip());
    const Name names[] = {
        {"SongName", "Patch name", nullptr},
        {"ScrollBar1", "Patch number", nullptr},
        {"SquarePicture", "Quelm badge", nullptr},
        {"BannerPicture", "Quelm Patch Bay Editor banner", nullptr},
        {"FrontPanelPicture", "Front panel of the patch bay", nullptr},
    };
    for (const Name& entry : names)
        Apply(window, entry);
    // A label is read out by its text, here the number itself. An accessible name would replace
    // that, so the explanation goes into the description.
    if (QWidget* number = Find(window, QStringLiteral("SongNumber")))
        number->setAccessibleDescription(QStringLiteral("Patch number"));
}

void AccessibleNames::TellItemNumbers(QScrollBar* bar) {
    // The static's initialiser runs on the first call only, so the factory is registered once
    // however many bars are marked; the comma expression gives the void call a value.
    static const bool installed = (QAccessible::installFactory(ItemScrollBarFactory), true);
    Q_UNUSED(installed);
    bar->setProperty(kItemNumberProperty, true);
}

void AccessibleNames::NameProcessorControls(QWidget* window) {
    for (const Name& entry : kProcessorNames)
        Apply(window, entry);
}
