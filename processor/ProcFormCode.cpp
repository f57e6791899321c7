// The processor editor window: its life cycle, the hand-off from the main window, loading
// and storing the working copy, the logo timer, and the channel, shift and delay groups.

#include "processor/ProcFormCode.h"

#include "app/AccessibleNames.h"
#include "app/MainForm.h"
#include "model/IntText.h"
#include "toolkit/ClassicLook.h"
#include "toolkit/ControlLayout.h"
#include "toolkit/DialogWindow.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/RadioGroup.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace ControlLayout;

// The button handlers of the main form use this pointer without a test, so it must be set before
// either button can be clicked.
TProcForm* ProcForm = nullptr;
int32_t logoTick = 0;

namespace {

// Both background roles are set because labels paint with Window and edit boxes with Base; one
// function can then serve both. A label fills its background only with autoFillBackground on.
void SetLook(QWidget* widget, bool active) {
    QPalette p = widget->palette();
    const QColor colour = active ? TProcForm::ActiveLook() : TProcForm::InactiveLook();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    // The grey of a setting not in use leaves room for no dimmer text than black (5.3:1), so
    // a disabled box still shows its value legibly; the grey itself says it is not in use.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
            p.setColor(group, role, ClassicLook::Legible(p.color(group, role), colour, 7.0));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// A box whose setting is in use is enabled with the active look; otherwise it is disabled
// with the inactive look.
void SetBoxInUse(QLineEdit* box, bool inUse) {
    box->setEnabled(inUse);
    SetLook(box, inUse);
}

QString Text(int value) {
    return QString::fromStdString(IntToStr(value));
}

} // namespace

// Returns a copy, so the editor can change its block freely without touching the patch until
// StoreBlock writes it back. Any number other than 1 selects processor B, here and in StoreBlock,
// and the two must agree.
ProcessorBlock ProcessorBlockOf(const Patch& patch, int processorNumber) {
    return processorNumber == 1 ? patch.procA : patch.procB;
}

void StoreBlock(Patch& patch, int processorNumber, const ProcessorBlock& block) {
    (processorNumber == 1 ? patch.procA : patch.procB) = block;
}

// Read from the application palette at each call, so the look is that of the palette in force when
// a control is refreshed.
QColor TProcForm::ActiveLook() {
    return QApplication::palette().color(QPalette::Button);
}

QColor TProcForm::InactiveLook() {
    return QColor(0x80, 0x80, 0x80);
}

// Only the window frame and the timer are made here. The control pointers stay unset until
// EnsureControls runs, so code that can run earlier, such as the timer's, must allow for that.
TProcForm::TProcForm(QWidget* owner) : QDialog(owner) {
    SetUpDialogWindow(this, "ProcForm", QStringLiteral("Processor Editor Form"), {670, 570}, 11);

    // The logo timer ticks from start-up on; the controls are built at their first use.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, Guard([this] { Timer1Timer(); }));
    Timer1->start();
}

void TProcForm::EnsureControls() {
    // QuitButton doubles as the mark that the controls are built. It is set in the first build
    // step, which matters because LoadBlock below calls this method again: that inner call returns
    // here instead of recursing without end.
    if (QuitButton)
        return;
    BuildHeaderAndButtons();
    BuildShiftGroup();
    BuildDelayGroup();
    BuildFilterGroup();
    BuildCrossoverAndCompander();
    BuildTranspositionAndSplits();
    Bevel(this, {8, 52, 654, 2});
    Bevel(this, {246, 58, 2, 170});
    Bevel(this, {8, 232, 654, 2});
    Bevel(this, {8, 434, 654, 2});
    Bevel(this, {8, 534, 654, 2});
    AccessibleNames::NameProcessorControls(this);
    // Track bars with no number beside them show their value as they move.
    for (TrackBar* bar : {ChannelTrackBar, DelayAmount, AlternateChannel, VelocityOffset,
                          CrossoverThreshold, CrossoverChannel, CompanderRatio, CompanderLevel})
        bar->setValueShown(true);
    for (TrackBar* bar : splitChannels)
        bar->setValueShown(true);
    DescribeValuesAsShown();

    SetLogoColour();
    // The controls show the working copy, all zero until the first hand-off.
    LoadBlock(workingBlock);
    // Handlers are connected after the first LoadBlock, so filling the new controls cannot run
    // them and write back into the working block.
    ConnectHandlers();
    ConnectGroupHandlers();
}

void TProcForm::BuildHeaderAndButtons() {
    QFont header = font();
    header.setPixelSize(20);
    header.setBold(true);
    Label1 = WithFont(Label(this, "Label1", QStringLiteral("Editing Processor"), 16, 12), header);
    WhichProcessor = WithFont(
        Label(this, "WhichProcessor", QStringLiteral("B"), Label1->geometry().right() + 8, 12),
        header);
    // The label is made with "B" and also fitted for "A", so that it need not move or be cut off
    // when the letter changes. The patch label next to it is placed from the fitted right edge,
    // hence the order of these steps.
    FitWidest(WhichProcessor, {QStringLiteral("A")});
    EditedPatchLabel = WithFont(Label(this, "EditedPatchLabel", QStringLiteral("Patch 1"),
                                      WhichProcessor->geometry().right() + 16, 12),
                                header);
    // Two digits are enough for kPatchCount = 50; a count of 100 or more would need a wider sample
    // text here.
    FitWidest(EditedPatchLabel, {QStringLiteral("Patch 50")});

    Label(this, "Label7", QStringLiteral("Processing Channel:"), 338, 20);
    ChannelOmni = Check(this, "ChannelOmni", QStringLiteral("Omni"), 448, 18);
    ChannelTrackBar = Track(this, "ChannelTrackBar", 1, 16, 1, {1, 8, 16}, {504, 6, 156, 40});

    RevertButton = new QPushButton(QStringLiteral("Revert!"), this);
    RevertButton->setObjectName(QStringLiteral("RevertButton"));
    RevertButton->setGeometry(16, 540, 100, 25);
    QuitButton = new QPushButton(QStringLiteral("Quit w/o Saving"), this);
    QuitButton->setObjectName(QStringLiteral("QuitButton"));
    QuitButton->setGeometry(285, 540, 100, 25);
    // The doubled ampersand shows one "&"; a single one would mark a shortcut key.
    SaveButton = new QPushButton(QStringLiteral("Save && Close"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setGeometry(554, 540, 100, 25);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit box
    // would then click one of them, possibly closing the window in the middle of an entry.
    for (QPushButton* b : {RevertButton, QuitButton, SaveButton})
        b->setAutoDefault(false);
}

void TProcForm::BuildShiftGroup() {
    ShiftEnabled = Check(this, "ShiftEnabled", QStringLiteral("Shift Enabled"), 16, 62);
    // The order of the items is part of the data format: the item index, 0 or 1, is stored as
    // shiftReassign and read back as the selection. DelayMode and DelayDivisor are tied to
    // delayNoteTempo and delayTriplets in the same way.
    ShiftMode = new RadioGroup(QStringLiteral("Shift Mode"),
                               {QStringLiteral("Offset"), QStringLiteral("Reassign")}, this);
    ShiftMode->setObjectName(QStringLiteral("ShiftMode"));
    ShiftMode->place({16, 86, 110, 58});
    ShiftLabel = Label(this, "ShiftLabel", QStringLiteral("Shift"), 140, 88);
    ShiftLabel->setFixedWidth(44);
    ShiftFromLabel = Label(this, "ShiftFromLabel", QStringLiteral("(unused)"), 140, 114);
    // The label starts as "(unused)" but ShowShift later gives it these other texts, so room is
    // made for the widest of them.
    FitWidest(ShiftFromLabel, {QStringLiteral("By"), QStringLiteral("From")});
    ShiftFrom = Edit(this, "ShiftFrom", {196, 110, 40, 22});
    ShiftToLabel = Label(this, "ShiftToLabel", QStringLiteral("(unused)"), 140, 142);
    FitWidest(ShiftToLabel, {QStringLiteral("To")});
    ShiftTo = Edit(this, "ShiftTo", {196, 138, 40, 22});
}

void TProcForm::BuildDelayGroup() {
    Label(this, "Label2", QStringLiteral("Delay Repeat"), 260, 60);
    Label(this, "Label11", QStringLiteral("Count (0==OFF)"), 260, 74);
    // Position 0 is the off switch for the whole delay group; positions 1 to 7 are the number of
    // repeats.
    DelayAmount = Track(this, "DelayAmount", 0, 7, 1, {0, 7}, {256, 90, 136, 40});
    DelayMode =
        new RadioGroup(QStringLiteral("DelayMode"),
                       {QStringLiteral("Milliseconds"), QStringLiteral("Note/Tempo ")}, this);
    DelayMode->setObjectName(QStringLiteral("DelayMode"));
    DelayMode->place({402, 58, 120, 56});
    DelayDivisor = new RadioGroup(QStringLiteral("DelayDivisor"),
                                  {QStringLiteral("16ths"), QStringLiteral("16th Triplets")}, this);
    DelayDivisor->setObjectName(QStringLiteral("DelayDivisor"));
    DelayDivisor->place({532, 58, 128, 56});
    Label(this, "DelayTimeLabel", QStringLiteral("Delay Time (ms)"), 402, 118);
    DelayTime = Edit(this, "DelayTime", {402, 132, 84, 22});
    Label(this, "Label5", QStringLiteral("Delay Tempo"), 494, 118);
    DelayTempo = Edit(this, "DelayTempo", {494, 132, 76, 22});
    Label(this, "Label6", QStringLiteral("Delay Multiplier"), 578, 118);
    DelayMult = Edit(this, "DelayMult", {578, 132, 82, 22});
    for (QLineEdit* box : {DelayTime, DelayTempo, DelayMult})
        box->setText(QStringLiteral("0"));

    AlternateChannelEnable = Check(this, "AlternateChannelEnable",
                                   QStringLiteral("Use Alternate Echo Channel"), 260, 166);
    AlternateChannel = Track(this, "AlternateChannel", 1, 16, 1, {1, 8, 16}, {256, 186, 196, 40});
    Label(this, "Label39", QStringLiteral("Velocity Offset"), 470, 166);
    VelocityOffset = Track(this, "VelocityOffset", -64, 63, 8, {-64, 0, 63}, {466, 186, 196, 40});
}

void TProcForm::ConnectHandlers() {
    // QCheckBox::clicked comes only from a user's click, not from setChecked, so showing a block
    // does not run the click handlers of the check boxes.
    connect(ChannelOmni, &QCheckBox::clicked, this, Guard([this](bool c) { ChannelOmniClick(c); }));
    connect(ChannelTrackBar, &TrackBar::changed, this,
            Guard([this](int p) { ChannelTrackBarChange(p); }));
    connect(ShiftEnabled, &QCheckBox::clicked, this,
            Guard([this](bool c) { ShiftEnabledClick(c); }));
    connect(ShiftMode, &RadioGroup::clicked, this, Guard([this](int i) { ShiftModeClick(i); }));
    // textEdited is not raised by setText. That lets ShowShift fill the box and TypedShiftEntry
    // replace its text without calling this handler again; textChanged would do so.
    connect(ShiftFrom, &QLineEdit::textEdited, this, Guard([this] { ShiftFromChange(); }));
    connect(ShiftTo, &QLineEdit::textEdited, this, Guard([this] { ShiftToChange(); }));
    connect(DelayAmount, &TrackBar::changed, this, Guard([this](int p) { DelayAmountChange(p); }));
    connect(DelayMode, &RadioGroup::clicked, this, Guard([this](int i) { DelayModeClick(i); }));
    // The divisor and the delay boxes are taken in by Save & Close (StoreDelayBoxes).
    connect(AlternateChannelEnable, &QCheckBox::clicked, this,
            Guard([this](bool c) { AlternateChannelEnableClick(c); }));
    connect(AlternateChannel, &TrackBar::changed, this,
            Guard([this](int p) { AlternateChannelChange(p); }));
    connect(VelocityOffset, &TrackBar::changed, this,
            Guard([this](int p) { VelocityOffsetChange(p); }));
    connect(SaveButton, &QPushButton::clicked, this, Guard([this] { SaveButtonClick(); }));
    connect(RevertButton, &QPushButton::clicked, this, Guard([this] { RevertButtonClick(); }));
    connect(QuitButton, &QPushButton::clicked, this, Guard([this] { QuitButtonClick(); }));
}

// Makes the given block the working copy and refreshes all groups from it. The controls must exist
// first, as the Show methods use them without a test. ShowDelay leaves the texts of the three
// delay boxes alone, so they are set here; that is also why typed text survives a change of mode
// or repeat count.
void TProcForm::LoadBlock(const ProcessorBlock& block) {
    EnsureControls();
    workingBlock = block;
    ShowChannel();
    ShowDelay();
    ShowShift();
    ShowFilters();
    ShowCrossover();
    ShowCompander();
    ShowTransposition();
    ShowSplits();
    // All three boxes show the block's own bytes, each read its own way, whatever the mode:
    // a box of the other mode never keeps a value from an earlier block.
    DelayTime->setText(Text(workingBlock.delayTime()));
    DelayTempo->setText(Text(workingBlock.delayTempo()));
    DelayMult->setText(Text(workingBlock.delayMultiplier()));
}

// Starts an edit. The patch index is remembered now, so Save and Revert keep to this patch even if
// another one is selected in the main window meanwhile. The number must be set before FormShow,
// which takes the letter from it. A hand-off to an open window replaces the working copy.
void TProcForm::HandOff(int number) {
    editedPatch = Form1->currentPatch();
    LoadBlock(ProcessorBlockOf(Patches[static_cast<size_t>(editedPatch)], number));
    processorNumber = number;
    FormShow(); // the letter is set on every hand-off, also when the window is already open
    ShowCentredInFront(this);
}

void TForm1::EditProcButtonAClick() {
    ProcForm->HandOff(1);
}

void TForm1::EditProcButtonBClick() {
    ProcForm->HandOff(2);
}

// The write goes through ChangePatchSet under a name for the change instead of straight into
// Patches. The lambda captures the parameters by reference, so it is valid only during this call.
void TForm1::StoreProcessorBlock(int patchIndex, int processorNumber, const ProcessorBlock& block) {
    ChangePatchSet(
        processorNumber == 1 ? QStringLiteral("Processor A") : QStringLiteral("Processor B"),
        [&] { StoreBlock(Patches[static_cast<size_t>(patchIndex)], processorNumber, block); });
}

// --- Processing channel -------------------------------------------------------------

void TProcForm::ShowChannel() {
    // The block holds 0 to 15 for channels 1 to 16, and 16 for Omni. Under Omni there is no
    // channel to show, so the disabled slider rests at 1.
    const bool omni = workingBlock.processingChannel() == 16;
    SetChecked(ChannelOmni, omni);
    ChannelTrackBar->setEnabled(!omni);
    ChannelTrackBar->setPosition(omni ? 1 : workingBlock.processingChannel() + 1);
}

void TProcForm::ChannelOmniClick(bool checked) {
    if (checked) {
        workingBlock.setProcessingChannel(16);
        ChannelTrackBar->setEnabled(false);
        ChannelTrackBar->setPosition(1);
        return;
    }
    // Clearing Omni starts from the stored 16: min(16 + 1, 16) puts the slider at 16, and the next
    // line stores 15, which is channel 16. The channel in use before Omni was ticked is not
    // remembered.
    ChannelTrackBar->setPosition(std::min(workingBlock.processingChannel() + 1, 16));
    workingBlock.setProcessingChannel(ChannelTrackBar->position() - 1);
    ChannelTrackBar->setEnabled(true);
}

// Slider positions 1 to 16 become 0 to 15, so the slider can never produce the Omni value.
void TProcForm::ChannelTrackBarChange(int position) {
    workingBlock.setProcessingChannel(position - 1);
}

// --- Shift ----------------------------------------------------------------------------

void TProcForm::ShowShift() {
    // The second box has a meaning only when shift is on and the mode is Reassign; with Offset
    // only the first one counts, labelled "By". Boxes not in use are emptied, and with shift off
    // the mode shows no selection (-1).
    const bool on = workingBlock.shiftOn() == 1;
    const bool reassign = on && workingBlock.shiftReassign() == 1;
    SetChecked(ShiftEnabled, on);
    ShiftMode->setEnabled(on);
    ShiftMode->setItemIndex(on ? workingBlock.shiftReassign() : -1);
    SetLook(ShiftLabel, on);
    SetLook(ShiftFromLabel, on);
    SetLook(ShiftToLabel, reassign);
    SetBoxInUse(ShiftFrom, on);
    SetBoxInUse(ShiftTo, reassign);
    ShiftFrom->setText(on ? Text(workingBlock.shiftFrom() + 1) : QString());
    ShiftTo->setText(reassign ? Text(workingBlock.shiftTo() + 1) : QString());
    ShiftFromLabel->setText(!on        ? QStringLiteral("(unused)")
                            : reassign ? QStringLiteral("From")
                                       : QStringLiteral("By"));
    ShiftToLabel->setText(reassign ? QStringLiteral("To") : QStringLiteral("(unused)"));
}

// Takes a typed channel into the block through the given setter, less one: "12" stores 11. A value
// such as 20 or 0 is replaced by "1" in the box, and 0 is stored. Text that is no number makes
// StrToInt throw, and then nothing is stored.
void TProcForm::TypedShiftEntry(QLineEdit* box, void (ProcessorBlock::*store)(int)) {
    // Callers do not check whether the box is in use. A disabled one has been emptied by
    // ShowShift, so reading it would fail on the empty text, and its stored value is to stay.
    if (!box->isEnabled())
        return;
    const int32_t typed = StrToInt(box->text().toStdString());
    const int v = typed & 0xFF;
    // 0 would store 255, outside the channels 1..16: it is taken like a value above 16.
    if (v > 16 || v == 0) {
        box->setText(QStringLiteral("1"));
        (workingBlock.*store)(0);
        return;
    }
    (workingBlock.*store)(v - 1);
}

void TProcForm::ShiftEnabledClick(bool checked) {
    workingBlock.setShiftOn(checked);
    // ShowShift has to come first: it enables the boxes and fills them from the block. The entries
    // below then read that text back, so a stored 4 is shown as "5" and stored as 4 again.
    ShowShift();
    if (checked) {
        TypedShiftEntry(ShiftFrom, &ProcessorBlock::setShiftFrom);
        TypedShiftEntry(ShiftTo, &ProcessorBlock::setShiftTo);
    }
}

void TProcForm::ShiftModeClick(int index) {
    workingBlock.setShiftReassign(index);
    ShowShift();
    // Has an effect only after a switch to Reassign; in Offset mode ShowShift has just disabled
    // this box and the stored target channel stays as it is.
    TypedShiftEntry(ShiftTo, &ProcessorBlock::setShiftTo);
}

void TProcForm::ShiftFromChange() {
    TypedShiftEntry(ShiftFrom, &ProcessorBlock::setShiftFrom);
}

void TProcForm::ShiftToChange() {
    TypedShiftEntry(ShiftTo, &ProcessorBlock::setShiftTo);
}

// --- Delay ----------------------------------------------------------------------------

void TProcForm::ShowDelay() {
    const int count = workingBlock.delayRepeats();
    DelayAmount->setPosition(count);
    // With no repeats the whole group is disabled and its sliders rest at their lowest positions,
    // which are not the block's values. The early return keeps the code below from enabling
    // anything.
    if (count == 0) {
        DelayMode->setEnabled(false);
        DelayMode->setItemIndex(-1);
        DelayDivisor->setEnabled(false);
        for (QLineEdit* box : {DelayTime, DelayTempo, DelayMult})
            SetBoxInUse(box, false);
        // A stored switch with count 0 stays visible, so shown and stored state agree.
        AlternateChannelEnable->setEnabled(false);
        SetChecked(AlternateChannelEnable, workingBlock.altEchoOn() == 1);
        AlternateChannel->setEnabled(false);
        AlternateChannel->setPosition(1);
        VelocityOffset->setEnabled(false);
        VelocityOffset->setPosition(-64);
        return;
    }
    DelayMode->setEnabled(true);
    DelayMode->setItemIndex(workingBlock.delayNoteTempo());
    // In milliseconds mode the divisor keeps whatever selection it had, disabled by
    // ShowDelayBoxesByMode; StoreDelayBoxes does not read it in that mode.
    if (workingBlock.delayNoteTempo() == 1)
        DelayDivisor->setItemIndex(workingBlock.delayTriplets());
    ShowDelayBoxesByMode();
    AlternateChannelEnable->setEnabled(true);
    SetChecked(AlternateChannelEnable, workingBlock.altEchoOn() == 1);
    ShowAlternateChannel();
    VelocityOffset->setEnabled(true);
    VelocityOffset->setPosition(workingBlock.velocityOffset());
}

// Exactly one set is open: the time box, or tempo, multiplier and divisor. Call this only while
// the repeat count is above 0, as it always enables one of the sets.
void TProcForm::ShowDelayBoxesByMode() {
    const bool noteTempo = workingBlock.delayNoteTempo() == 1;
    SetBoxInUse(DelayTime, !noteTempo);
    SetBoxInUse(DelayTempo, noteTempo);
    SetBoxInUse(DelayMult, noteTempo);
    DelayDivisor->setEnabled(noteTempo);
}

// The slider shows the stored channel plus one while the echo switch is on, and rests at 1 while
// it is off.
void TProcForm::ShowAlternateChannel() {
    const bool on = workingBlock.altEchoOn() == 1;
    AlternateChannel->setEnabled(on);
    AlternateChannel->setPosition(on ? workingBlock.altEchoChannel() + 1 : 1);
}

void TProcForm::DelayAmountChange(int position) {
    if (position == 0) {
        workingBlock.setDelayRepeats(0);
        // Turning the repeats down to 0 also clears the echo switch in the block, so after turning
        // them up again it must be ticked anew.
        workingBlock.setAltEchoOn(0);
        ShowDelay();
        return;
    }
    workingBlock.setDelayRepeats(position);
    DelayMode->setEnabled(true);
    // The selection differs mainly when the count leaves 0, where ShowDelay had set it to -1. On
    // other moves, say from 3 to 4, the divisor must be left alone: a click on it is not stored
    // until Save, and reloading it from the block would undo the user's choice.
    if (DelayMode->itemIndex() != workingBlock.delayNoteTempo()) {
        DelayMode->setItemIndex(workingBlock.delayNoteTempo());
        if (workingBlock.delayNoteTempo() == 1)
            DelayDivisor->setItemIndex(workingBlock.delayTriplets());
    }
    ShowDelayBoxesByMode();
    AlternateChannelEnable->setEnabled(true);
    ShowAlternateChannel();
    VelocityOffset->setEnabled(true);
    VelocityOffset->setPosition(workingBlock.velocityOffset());
}

// Takes the mode into the block at once, unlike the delay values, and reloads the divisor from the
// block when the new mode uses it. The texts in the boxes are not changed.
void TProcForm::DelayModeClick(int index) {
    workingBlock.setDelayNoteTempo(index);
    if (workingBlock.delayNoteTempo() == 1)
        DelayDivisor->setItemIndex(workingBlock.delayTriplets());
    ShowDelayBoxesByMode();
}

// Reads one delay box as a whole number from 0 to highest, both included. Outer blanks are
// ignored. On bad input it throws, so a caller must not have changed anything yet that it would
// need to undo.
int TProcForm::DelayBoxValue(QLineEdit* box, const char* caption, int highest) {
    const std::string text = box->text().trimmed().toStdString();
    const std::string range = "0 to " + IntToStr(highest);
    // Always throws, so control never comes back to the line after a call to it. The box is
    // focused with its text selected first, so the user can type the right value straight away.
    const auto refuse = [&](const std::string& why) {
        box->setFocus();
        box->selectAll();
        throw std::runtime_error(std::string(caption) + ": " + why + " Nothing was saved.");
    };
    if (text.empty())
        refuse("the box is empty; it takes a whole number from " + range + ".");
    int32_t value = 0;
    try {
        value = StrToInt(text);
    } catch (const ConversionError&) {
        refuse("'" + text + "' is not a whole number from " + range + ".");
    }
    if (value < 0 || value > highest)
        refuse(IntToStr(value) + " is outside " + range + ", the values the device keeps.");
    return value;
}

void TProcForm::StoreDelayBoxes() {
    // Only the boxes of the mode in use are taken, and only while the delay is on: the
    // others are disabled and cannot have been set. A value that equals what the bytes read
    // leaves them as they are, so merely saving never rewrites the delay bytes.
    if (workingBlock.delayRepeats() == 0)
        return;
    // Work is done on a copy. If the tempo is fine but the multiplier is refused, the exception
    // leaves before the last line and the working block is unchanged.
    ProcessorBlock block = workingBlock;
    if (block.delayNoteTempo() == 0) {
        const int time = DelayBoxValue(DelayTime, "Delay Time (ms)", ProcessorBlock::kMaxDelayTime);
        if (time != block.delayTime())
            block.setDelayTime(time);
    } else {
        const int tempo = DelayBoxValue(DelayTempo, "Delay Tempo", ProcessorBlock::kMaxDelayTempo);
        const int multiplier =
            DelayBoxValue(DelayMult, "Delay Multiplier", ProcessorBlock::kMaxDelayMultiplier);
        if (tempo != block.delayTempo())
            block.setDelayTempo(tempo);
        if (multiplier != block.delayMultiplier())
            block.setDelayMultiplier(multiplier);
        // An index of -1 means that no divisor is selected; the stored one is then kept.
        if (DelayDivisor->itemIndex() >= 0)
            block.setDelayTriplets(DelayDivisor->itemIndex());
    }
    workingBlock = block;
}

// Only the switch is written. The channel is not set here, and ticking the box shows the one the
// block holds.
void TProcForm::AlternateChannelEnableClick(bool checked) {
    workingBlock.setAltEchoOn(checked);
    ShowAlternateChannel();
}

void TProcForm::AlternateChannelChange(int position) {
    workingBlock.setAltEchoChannel(position - 1);
}

void TProcForm::VelocityOffsetChange(int position) {
    workingBlock.setVelocityOffset(position);
}

// --- Buttons, window events, logo -----------------------------------------------------

void TProcForm::SaveButtonClick() {
    StoreDelayBoxes(); // refuses a value the device cannot keep, and then nothing is stored
    // Stores to the patch remembered at hand-off. An exception from StoreDelayBoxes skips this
    // line and hide(), so the window stays open with the entries as typed.
    Form1->StoreProcessorBlock(editedPatch, processorNumber, workingBlock);
    hide();
}

void TProcForm::RevertButtonClick() {
    // Reloads from the patch set, not from a copy kept at hand-off, so it shows what the patch
    // holds now. The window stays open.
    LoadBlock(ProcessorBlockOf(Patches[static_cast<size_t>(editedPatch)], processorNumber));
}

void TProcForm::QuitButtonClick() {
    // The working copy is simply left behind; the next hand-off overwrites it, and the patch set
    // was never touched.
    hide();
}

// Updates the heading from processorNumber and editedPatch, so both must be set before. It also
// needs the controls, which HandOff ensures through LoadBlock and showEvent through
// EnsureControls.
void TProcForm::FormShow() {
    WhichProcessor->setText(processorNumber == 1 ? QStringLiteral("A") : QStringLiteral("B"));
    EditedPatchLabel->setText(QStringLiteral("Patch %1").arg(editedPatch + 1));
    // The heading, for assistive technology: "Editing Processor A, Patch 2".
    setAccessibleDescription(
        QStringLiteral("%1 %2, %3")
            .arg(Label1->text(), WhichProcessor->text(), EditedPatchLabel->text()));
}

void TProcForm::showEvent(QShowEvent* event) {
    // Covers a window shown without a hand-off, whose controls would not exist yet.
    EnsureControls();
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
    QuitButton->setFocus();
}

// Computes the colour before advancing the counter, so the first tick gives black. Tick 31 gives
// 248, a strong red; tick 32 gives 0x100, which is red 0 and green 1. The colour is kept even
// while the label does not exist, ready for EnsureControls.
void TProcForm::Timer1Timer() {
    // 8 x logoTick read as 0x00BBGGRR, wrapping within 24 bits.
    logoColour_ = (static_cast<uint32_t>(logoTick) * 8u) & 0xFFFFFFu;
    SetLogoColour();
    // The sum is formed unsigned because a signed overflow would be undefined; the mask then
    // brings the counter from 2147483647 back to 0, so it never turns negative.
    logoTick = static_cast<int32_t>((static_cast<uint32_t>(logoTick) + 1u) & 0x7FFFFFFFu);
}

void TProcForm::SetLogoColour() {
    if (!QuelmLabel)
        return; // not built yet: the colour is applied when it is
    QPalette p = QuelmLabel->palette();
    // The logo cycles through every colour, but near the window's own it is darkened just
    // enough to stay readable instead of vanishing.
    const QColor colour(logoColour_ & 0xFF, (logoColour_ >> 8) & 0xFF, (logoColour_ >> 16) & 0xFF);
    // Only the shown colour is adjusted. logoColour_ keeps the computed value, so the cycle itself
    // is not affected.
    p.setColor(QPalette::WindowText, ClassicLook::Legible(colour, p.color(QPalette::Window)));
    QuelmLabel->setPalette(p);
}
