// The processor editor: what a block looks like when loaded, what each control stores in the
// working copy, and the hand-off, save, revert and quit.

#include "WindowFixture.h"
#include "processor/ProcFormCode.h"
#include "toolkit/ClassicLook.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/TrackBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <functional>

using namespace Fixture;

namespace {

// The reference is to the block of the patch shown at the time of the call. After the main window
// moves to another patch, a new call means another block, while a reference taken earlier stays
// with the old one.
ProcessorBlock& BlockA() {
    return Patches[static_cast<size_t>(Form1->currentPatch())].procA;
}

// This is the hand-off: the button in the main window loads the shown patch's block into
// ProcForm's working copy. Doing it again while the editor is open loads it anew and drops unsaved
// changes.
void EditA() {
    QTest::mouseClick(EditProcButtonA(), Qt::LeftButton);
}
void EditB() {
    QTest::mouseClick(EditProcButtonB(), Qt::LeftButton);
}

// A mouse click on a disabled button does nothing and reports nothing, hence the check. A QVERIFY
// that fails in a helper marks the test as failed but returns only from the helper, not from the
// test.
void Click(QAbstractButton* button) {
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Moves a track bar as the user does from the keyboard: one arrow key press per step.
void Drag(TrackBar* bar, int position) {
    // A disabled slider ignores the keys, so this is checked before the first press.
    QVERIFY(bar->isEnabled());
    QSlider* slider = bar->slider();
    // The control's handler runs for each position on the way, not just for the last: a move from
    // 3 to 0 passes 2 and 1. If the slider already stands at the position, no key is pressed and
    // nothing is stored.
    while (slider->value() != position) {
        const int before = slider->value();
        QTest::keyClick(slider, position > before ? Qt::Key_Right : Qt::Key_Left);
        // Keeps the loop from running for ever when a key no longer moves the slider, as with a
        // position outside its range.
        QVERIFY2(slider->value() != before, qPrintable(bar->objectName()));
    }
}

// Drags a track bar's handle with the mouse to the point of its groove that stands for the
// value; returns the position it came to.
int MouseDrag(TrackBar* bar, int value) {
    QSlider* slider = bar->slider();
    // QSlider's own function for filling this option is protected, so the fields that decide where
    // the style puts the handle are copied by hand. Leaving out the range or the position would
    // give the rectangle of some other handle position.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    QStyle* style = slider->style();
    const QRect handle =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    // The middle of the handle cannot reach the ends of the groove; it travels the groove's width
    // less one handle width.
    const int span = groove.width() - handle.width();
    // The handle's centre for the wanted value. With a groove from 0 to 210, a handle 10 wide and
    // a range of 0 to 100, the span is 200 and value 50 gives 0 + 5 + 100 = 105.
    const int x =
        groove.left() + handle.width() / 2 +
        QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span);
    // Through the window, as the pointer does: whatever covers the handle would get the press.
    QWindow* window = ProcForm->windowHandle();
    // The events go to the window, so both points are converted from the slider's coordinates to
    // those of the form. The height stays the same, which makes the drag purely horizontal.
    const QPoint from = slider->mapTo(ProcForm, handle.center());
    const QPoint to = slider->mapTo(ProcForm, QPoint(x, handle.center().y()));
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    return bar->position();
}

// Sends one key press per character, so handlers run on each partial text. It does not clear the
// box: callers that want to replace the text select it first.
void Type(QLineEdit* box, const QString& text) {
    QVERIFY(box->isEnabled());
    QTest::keyClicks(box, text);
}

// Asks for the colour of the role the widget itself uses as background, since labels and edit
// boxes need not use the same one.
QColor Look(const QWidget* w) {
    return w->palette().color(w->backgroundRole());
}

} // namespace

// The tests act on the form as a user does and then look in two places: workingBlock, which the
// controls write to, and Patches, which only Save may change. A hand-off fills the first from the
// second; Revert fills it again, and Quit or closing the window drops it.
class ProcessorEditorTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test function and data row, with cleanup() after it, so tests may change
    // Patches freely without restoring them.
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void anAllZeroBlockLooksOff() {
        EditA();
        QVERIFY(ProcForm->isVisible());
        QVERIFY(!ProcForm->isModal());
        QCOMPARE(ProcForm->WhichProcessor->text(), QStringLiteral("A"));
        QVERIFY(!ProcForm->ChannelOmni->isChecked());
        QVERIFY(ProcForm->ChannelTrackBar->isEnabled());
        // Channels are stored from 0 and shown from 1, so the stored 0 stands at position 1.
        QCOMPARE(ProcForm->ChannelTrackBar->position(), 1);
        QCOMPARE(ProcForm->DelayAmount->position(), 0);
        // With a repeat count of 0 the rest of the delay group has no effect, so the form disables
        // it. The mode group then shows no choice at all, index -1, although the stored mode bit
        // is 0.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ProcForm->DelayMode, ProcForm->DelayDivisor, ProcForm->DelayTime,
                 ProcForm->DelayTempo, ProcForm->DelayMult, ProcForm->AlternateChannelEnable,
                 ProcForm->AlternateChannel, ProcForm->VelocityOffset})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QCOMPARE(ProcForm->DelayMode->itemIndex(), -1);
        QCOMPARE(ProcForm->DelayTime->text(), QStringLiteral("0"));
        QCOMPARE(Look(ProcForm->DelayTime), TProcForm::InactiveLook());
        // While the group is disabled the bar rests at its lower end. That position is only shown;
        // the comparison at the end of the test proves that it was not stored.
        QCOMPARE(ProcForm->VelocityOffset->position(), -64);
        QVERIFY(!ProcForm->ShiftEnabled->isChecked());
        QCOMPARE(ProcForm->ShiftFromLabel->text(), QStringLiteral("(unused)"));
        QCOMPARE(ProcForm->ShiftToLabel->text(), QStringLiteral("(unused)"));
        QVERIFY(ProcForm->ShiftFrom->text().isEmpty() && !ProcForm->ShiftFrom->isEnabled());
        QCOMPARE(ProcForm->CompanderRatioLabel->text(), QStringLiteral("N/A"));
        QCOMPARE(ProcForm->splitNumLabels[0]->text(), QStringLiteral("(0)"));
        // Note names count twelve to an octave from C-2 at note 0, so note 60 is five octaves
        // higher, at C3.
        QCOMPARE(ProcForm->splitNoteLabels[0]->text(), QStringLiteral("C-2"));
        QCOMPARE(ProcForm->focusWidget(), ProcForm->QuitButton);
        // Setting up the controls moves bars and check boxes, which could run the same handlers as
        // a user's action. The working copy must still be all zero afterwards.
        QVERIFY(ProcForm->workingBlock == ProcessorBlock());
    }

    void loadingStoresNothingEvenOutsideTheTrackBarRanges() {
        // The values lie beyond what the bars can show, or in bits that no field uses. If loading
        // let a bar's limited position flow back, 9 repeats would become 7 and channel 20 would
        // become 15.
        ProcessorBlock odd;
        odd.setDelayRepeats(9);
        odd.setProcessingChannel(20);
        odd.setCompanderRatio(3); // compander off
        odd.setCrossoverThreshold(200);
        odd.setSplitNote(130, 1);
        odd.setByte(1, 0x88); // bits without a field
        odd.setByte(11, 0xAB);
        BlockA() = odd;
        EditA();
        QVERIFY(ProcForm->workingBlock == odd);
        QCOMPARE(ProcForm->DelayAmount->position(), 7);
        QCOMPARE(ProcForm->ChannelTrackBar->position(), 16);
        // Saving without an edit must write the block back byte for byte, odd values included.
        Click(ProcForm->SaveButton);
        QVERIFY(BlockA() == odd);
        EditA();
        // Only a move by the user replaces the odd value. The bar starts from the 7 it shows, so a
        // single key press to the left stores 6.
        Drag(ProcForm->DelayAmount, 6);
        QCOMPARE(ProcForm->workingBlock.delayRepeats(), 6);
    }

    void omniOnSixteenAndUncheckingStores15() {
        // In the channel field 0 to 15 are channels and 16 stands for omni. The bar has no
        // position for omni, so it is disabled and rests at 1.
        BlockA().setProcessingChannel(16);
        EditA();
        QVERIFY(ProcForm->ChannelOmni->isChecked());
        QVERIFY(!ProcForm->ChannelTrackBar->isEnabled());
        QCOMPARE(ProcForm->ChannelTrackBar->position(), 1);
        // Unchecking has to store a real channel, and it is 15, shown as 16. From there the bar
        // stores its position less one: position 4 gives 3. Checking the box again puts back 16
        // whatever the bar says.
        Click(ProcForm->ChannelOmni);
        QCOMPARE(ProcForm->workingBlock.processingChannel(), 15);
        QCOMPARE(ProcForm->ChannelTrackBar->position(), 16);
        QVERIFY(ProcForm->ChannelTrackBar->isEnabled());
        Drag(ProcForm->ChannelTrackBar, 4);
        QCOMPARE(ProcForm->workingBlock.processingChannel(), 3);
        Click(ProcForm->ChannelOmni);
        QCOMPARE(ProcForm->workingBlock.processingChannel(), 16);
    }

    void countZeroClearsTheAlternateEchoSwitch() {
        ProcessorBlock& b = BlockA();
        b.setDelayRepeats(3);
        b.setDelayNoteTempo(1);
        b.setAltEchoOn(1);
        b.setAltEchoChannel(5);
        b.setVelocityOffset(-5);
        EditA();
        QVERIFY(ProcForm->AlternateChannelEnable->isChecked());
        QCOMPARE(ProcForm->AlternateChannel->position(), 6);
        // Reaching 0 clears the stored switch for the alternate echo, not only its check box. The
        // mode, the echo channel and the velocity offset keep their stored values.
        Drag(ProcForm->DelayAmount, 0);
        QCOMPARE(ProcForm->workingBlock.altEchoOn(), 0);
        QVERIFY(!ProcForm->AlternateChannelEnable->isEnabled());
        QVERIFY(!ProcForm->AlternateChannelEnable->isChecked());
        // Raising the count enables the group again with the stored mode and offset, but the
        // switch stays off until the user checks it.
        Drag(ProcForm->DelayAmount, 2);
        QVERIFY(ProcForm->AlternateChannelEnable->isEnabled());
        QVERIFY(!ProcForm->AlternateChannelEnable->isChecked());
        QCOMPARE(ProcForm->DelayMode->itemIndex(), 1);
        QCOMPARE(ProcForm->VelocityOffset->position(), -5);
        QVERIFY(ProcForm->VelocityOffset->isEnabled());
        QVERIFY(ProcForm->DelayTempo->isEnabled() && !ProcForm->DelayTime->isEnabled());
        Click(ProcForm->AlternateChannelEnable);
        QCOMPARE(ProcForm->workingBlock.altEchoOn(), 1);
        // The echo channel 5 survived the time at count 0 and is shown as 6 again.
        QCOMPARE(ProcForm->AlternateChannel->position(), 6);
        Drag(ProcForm->AlternateChannel, 16);
        QCOMPARE(ProcForm->workingBlock.altEchoChannel(), 15);
        Drag(ProcForm->VelocityOffset, -64);
        // The offset is kept as a signed byte in two's complement: -64 is stored as 256 - 64 =
        // 192.
        QCOMPARE(ProcForm->workingBlock.byte(14), 192);
    }

    void aStoredSwitchWithCountZeroIsShownCheckedAndDisabled() {
        // This state can only come from a stored block, as moving the bar to 0 in the editor
        // clears the switch. Loading must show it as it is and leave the bit alone, so that a Save
        // does not change the patch.
        BlockA().setAltEchoOn(1);
        EditA();
        QVERIFY(ProcForm->AlternateChannelEnable->isChecked());
        QVERIFY(!ProcForm->AlternateChannelEnable->isEnabled());
        QCOMPARE(ProcForm->workingBlock.altEchoOn(), 1);
    }

    void everyHandOffFillsTheThreeDelayBoxesFromTheBlocksOwnBytes() {
        // Patch 1 holds a note/tempo delay (tempo 134, multiplier 8); patch 2 is all zero.
        ProcessorBlock& a = BlockA();
        a.setDelayRepeats(3);
        a.setDelayNoteTempo(1);
        // The two bytes are read in two ways. As a time they are 0x11 * 128 + 6 = 17 * 128 + 6 =
        // 2182. As tempo and multiplier, the lowest bit of 0x11 adds 128 to the 6, giving 134, and
        // the four bits above it give 8.
        a.setByte(11, 6);
        a.setByte(12, 0x11);
        // The patch is an index from 0, and processor 1 stands for A, anything else for B. The
        // first row comes back as the third to show that the zeros of the block between do not
        // stick either.
        const struct {
            int patch;
            int processor;
            const char *time, *tempo, *multiplier;
        } cases[] = {
            {0, 1, "2182", "134", "8"}, // each box reads the same two bytes its own way
            {1, 2, "0", "0", "0"},      // no box keeps the earlier block's values
            {0, 1, "2182", "134", "8"},
        };
        for (const auto& c : cases) {
            ActivateMainWindow();
            // The scroll bar runs against the patch order: 50 shows the patch at index 0 and 49
            // the one at index 1.
            PatchScrollBar()->setValue(50 - c.patch);
            c.processor == 1 ? EditA() : EditB();
            QCOMPARE(ProcForm->DelayTime->text(), QLatin1String(c.time));
            QCOMPARE(ProcForm->DelayTempo->text(), QLatin1String(c.tempo));
            QCOMPARE(ProcForm->DelayMult->text(), QLatin1String(c.multiplier));
            Click(ProcForm->QuitButton);
        }
        // A repeat count set on the all-zero block saves what the boxes show: time 0.
        ActivateMainWindow();
        PatchScrollBar()->setValue(49);
        EditB();
        // The mode can be picked only once the count is above 0, so the bar has to be moved before
        // the click.
        Drag(ProcForm->DelayAmount, 2);
        Click(ProcForm->DelayMode->item(1));
        QCOMPARE(ProcForm->DelayTempo->text(), QStringLiteral("0"));
        Click(ProcForm->SaveButton);
        // Were a box still holding 134 or 8 from the earlier block, Save would write those numbers
        // into this patch.
        QCOMPARE(Patches[1].procB.delayTempo(), 0);
        QCOMPARE(Patches[1].procB.delayMultiplier(), 0);
        QCOMPARE(Patches[1].procB.delayRepeats(), 2);
        // Revert puts back what the block gives, in all three boxes.
        PatchScrollBar()->setValue(50);
        EditA();
        // Changes a box in each mode: tempo first, while note/tempo is in use, then time after the
        // switch to milliseconds enables its box. What the boxes then hold does not matter, only
        // that Revert undoes both.
        Type(ProcForm->DelayTempo, QStringLiteral("7"));
        Click(ProcForm->DelayMode->item(0));
        Type(ProcForm->DelayTime, QStringLiteral("9"));
        Click(ProcForm->RevertButton);
        QCOMPARE(ProcForm->DelayTime->text(), QStringLiteral("2182"));
        QCOMPARE(ProcForm->DelayTempo->text(), QStringLiteral("134"));
        QVERIFY(ProcForm->isVisible());
    }

    void saveStoresTheDelayBoxesOfTheModeInUseAndTheDivisor() {
        // The values double as the mode's stored bit and as the index of its radio button, so
        // their order must not change.
        enum Mode { Ms, NoteTempo };
        // For 5000 ms the low byte is 5000 % 128 = 8 and the high byte 39; 16383 fills both with
        // 127. Tempo 200 gives low byte 72 and sets bit 0 of the high byte; multiplier 12 goes
        // into bits 1 to 4, so with the kept 0xE0 the result is 0xF9. In the mode flags, 0x04 is
        // note/tempo and 0x10 the divisor, which turns 0x84 into 0x94 for triplets.
        const struct {
            const char* what;
            Mode storedMode;
            uint8_t low, high, modeFlags; // the block before
            Mode chosenMode;
            const char *time, *tempo, *multiplier; // typed over the box's text; null: untouched
            int divisor;                           // picked; -1: untouched
            uint8_t wantLow, wantHigh, wantModeFlags;
        } cases[] = {
            {"time", Ms, 10, 0x23, 0x88, Ms, "5000", "77", "3", -1, 5000 % 128, 5000 / 128, 0x88},
            {"time 16383", Ms, 0, 0, 0x00, Ms, "16383", nullptr, nullptr, -1, 0x7F, 0x7F, 0x00},
            // Bits 5..7 of the high byte and bits 3 and 7 of the mode flags are kept.
            {"tempo, multiplier, triplets", NoteTempo, 6, 0xF1, 0x84, NoteTempo, "1", "200", "12",
             1, 200 - 128, 0xE0 | 1 | (12 << 1), 0x94},
            {"multiplier only", NoteTempo, 6, 0xE1, 0x0C, NoteTempo, nullptr, nullptr, "15", -1, 6,
             0xFF, 0x0C},
            {"16ths", NoteTempo, 6, 0x11, 0x14, NoteTempo, nullptr, nullptr, nullptr, 0, 6, 0x11,
             0x04},
            // Switching the mode alone leaves the bytes: the other boxes read the same bytes.
            {"to note/tempo", Ms, 10, 0x23, 0x00, NoteTempo, nullptr, nullptr, nullptr, -1, 10,
             0x23, 0x04},
            {"to milliseconds", NoteTempo, 0x7F, 0x7F, 0x14, Ms, nullptr, nullptr, nullptr, -1,
             0x7F, 0x7F, 0x10},
        };
        for (const auto& c : cases) {
            ProcessorBlock& b = BlockA();
            b = ProcessorBlock();
            // Filling the block with a value other than zero makes a stray write of 0 visible in
            // the comparison at the end.
            for (int k = 0; k < ProcessorBlock::kSize; ++k)
                b.setByte(k, 0x40);
            b.setDelayRepeats(2);
            // The flags byte is written whole, so it has to come before the mode, whose setter
            // then changes only its own bit.
            b.setByte(1, c.modeFlags);
            b.setDelayNoteTempo(c.storedMode);
            b.setByte(11, c.low);
            b.setByte(12, c.high);
            // A copy, not a reference: b is the patch's own block, which Save is about to change.
            const ProcessorBlock before = b;
            ActivateMainWindow();
            EditA();
            if (c.chosenMode != c.storedMode)
                Click(ProcForm->DelayMode->item(c.chosenMode));
            // Rows may give text for boxes of both modes. The loop leaves out those disabled in
            // the chosen mode, and the wanted bytes show that their values had no part in the
            // result.
            const std::pair<QLineEdit*, const char*> typed[] = {
                {ProcForm->DelayTime, c.time},
                {ProcForm->DelayTempo, c.tempo},
                {ProcForm->DelayMult, c.multiplier}};
            for (const auto& [box, text] : typed) {
                if (!text || !box->isEnabled())
                    continue; // a box of the other mode cannot be typed in
                box->selectAll();
                Type(box, QLatin1String(text));
            }
            if (c.divisor >= 0)
                Click(ProcForm->DelayDivisor->item(c.divisor));
            Click(ProcForm->SaveButton);
            // The editor hides itself only after a successful save, so this also shows that none
            // of the boxes was refused.
            QVERIFY2(ProcForm->isHidden(), c.what);
            QVERIFY2(Errors().isEmpty(), c.what);
            const ProcessorBlock& after = BlockA();
            QCOMPARE(int(after.byte(11)), int(c.wantLow));
            QCOMPARE(int(after.byte(12)), int(c.wantHigh));
            QCOMPARE(int(after.byte(1)), int(c.wantModeFlags));
            // Bytes 1, 11 and 12 are the only ones a change to mode, divisor or boxes may touch.
            for (int k = 0; k < ProcessorBlock::kSize; ++k)
                if (k != 1 && k != 11 && k != 12)
                    QCOMPARE(after.byte(k), before.byte(k));
        }
    }

    // Save checks the boxes of the mode in use before it stores anything, so a single bad box
    // holds back the edits of the other groups too. Time has two bytes of seven bits, hence the
    // limit 128 * 128 - 1 = 16383; the tempo has eight bits and the multiplier four.
    void aDelayValueTheDeviceCannotKeepIsRefusedAndNothingIsStored() {
        const struct {
            int mode;
            const char* box;
            const char* text;
            const char* message;
        } cases[] = {
            {0, "DelayTime", "16384",
             "Delay Time (ms): 16384 is outside 0 to 16383, the values the device keeps. "
             "Nothing was saved."},
            {0, "DelayTime", "12a",
             "Delay Time (ms): '12a' is not a whole number from 0 to 16383. Nothing was saved."},
            {1, "DelayTempo", "256",
             "Delay Tempo: 256 is outside 0 to 255, the values the device keeps. Nothing was "
             "saved."},
            {1, "DelayTempo", "",
             "Delay Tempo: the box is empty; it takes a whole number from 0 to 255. Nothing was "
             "saved."},
            {1, "DelayMult", "16",
             "Delay Multiplier: 16 is outside 0 to 15, the values the device keeps. Nothing was "
             "saved."},
            {1, "DelayMult", "-1",
             "Delay Multiplier: -1 is outside 0 to 15, the values the device keeps. Nothing was "
             "saved."},
        };
        for (const auto& c : cases) {
            ProcessorBlock& b = BlockA();
            b = ProcessorBlock();
            b.setDelayRepeats(1);
            b.setDelayNoteTempo(c.mode);
            b.setByte(11, 3);
            b.setByte(12, 4);
            const ProcessorBlock before = b;
            ActivateMainWindow();
            EditA();
            Click(ProcForm->Compander); // an edit of another group is not stored either
            auto* box = Control<QLineEdit>(ProcForm, c.box);
            box->selectAll();
            // Typing an empty text would send no key and leave the old number in place, so the
            // selected text is deleted with Backspace instead.
            if (*c.text)
                Type(box, QLatin1String(c.text));
            else
                QTest::keyClick(box, Qt::Key_Backspace);
            // Drops the message of the case before, so that the comparison below sees what this
            // Save reports and nothing else.
            Errors().clear();
            Click(ProcForm->SaveButton);
            QCOMPARE(Errors(), QStringList{QLatin1String(c.message)});
            // The pending compander edit must not have reached the patch, nor the refused number
            // the working copy. The editor stays open with the focus in the refused box, ready for
            // correction.
            QVERIFY(BlockA() == before);
            QVERIFY(ProcForm->isVisible());
            QCOMPARE(ProcForm->workingBlock.delayLow(), 3);
            QCOMPARE(ProcForm->focusWidget(), box);
            // Quit throws away the pending edit before the next case sets up its block.
            Click(ProcForm->QuitButton);
        }
    }

    void aRefusedDelayValueGetsOneRealBoxAndTheFocusComesBackToItsBox() {
        BlockA().setDelayRepeats(1);
        EditA();
        ProcForm->activateWindow(); // the user works in the editor's window
        QVERIFY(QTest::qWaitForWindowActive(ProcForm));
        ProcForm->DelayTime->selectAll();
        Type(ProcForm->DelayTime, QStringLiteral("99999"));
        // With the recorder removed, an error opens a message box instead of being added to
        // Errors().
        SetExceptionRecorder({}); // the real box, which takes the focus
        int boxes = 0;
        QString shown;
        // The message box keeps the click on Save from returning until someone answers it, so the
        // test cannot close it in the next line. The timer still fires inside the box's own event
        // loop and does so. It is declared after the variables its handler uses, so it is
        // destroyed before them.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                shown = box->text();
                box->accept();
            }
        });
        closer.start(20);
        QTest::mouseClick(ProcForm->SaveButton, Qt::LeftButton);
        // Leaves time for about five more ticks, in which a second box for the same error would be
        // found and counted.
        QTest::qWait(100);
        closer.stop();
        QCOMPARE(boxes, 1);
        QVERIFY(shown.startsWith(QStringLiteral("Delay Time (ms): 99999")));
        QVERIFY(ProcForm->isVisible());
        // The editor's window keeps the box as its focus, for when it is active again.
        QCOMPARE(ProcForm->focusWidget(), static_cast<QWidget*>(ProcForm->DelayTime));
        // The refused 99999 reached the patch in no form, not even cut down to fewer bits.
        QCOMPARE(BlockA().delayTime(), 0);
    }

    void shiftEntriesTakeOneToSixteen() {
        EditA();
        // Turning the shift on shows the stored 0 as 1, since these entries too are one higher
        // than what is stored.
        Click(ProcForm->ShiftEnabled);
        QCOMPARE(ProcForm->workingBlock.shiftOn(), 1);
        QCOMPARE(ProcForm->ShiftMode->itemIndex(), 0);
        QCOMPARE(ProcForm->ShiftFromLabel->text(), QStringLiteral("By"));
        QCOMPARE(ProcForm->ShiftFrom->text(), QStringLiteral("1"));
        // Each keystroke is an entry of its own: "17" passes through "1", then becomes "1".
        const struct {
            const char* entry;
            bool pasted;
            const char* shown;
            int stored;
        } cases[] = {{"12", false, "12", 11},   {"17", false, "1", 0},   {"16", false, "16", 15},
                     {"0", false, "1", 0},      {"256", true, "1", 0},   {"259", true, "259", 2},
                     {"-250", true, "-250", 5}, {"$10", true, "$10", 15}};
        for (const auto& c : cases) {
            ProcForm->ShiftFrom->selectAll();
            // Pasting delivers the whole text as a single change. Typed key by key, "259" would be
            // judged at "2" and "25" first and never arrive as a whole.
            if (c.pasted) {
                QGuiApplication::clipboard()->setText(QString::fromLatin1(c.entry));
                QTest::keyClick(ProcForm->ShiftFrom, Qt::Key_V, Qt::ControlModifier);
            } else {
                Type(ProcForm->ShiftFrom, QString::fromLatin1(c.entry));
            }
            QCOMPARE(ProcForm->ShiftFrom->text(), QString::fromLatin1(c.shown));
            QCOMPARE(int(ProcForm->workingBlock.shiftFrom()), c.stored);
        }
        QVERIFY(Errors().isEmpty());
        ProcForm->ShiftFrom->selectAll();
        // An empty box is reported but not corrected: the text stays empty and the working copy
        // keeps the last value that was accepted.
        QTest::keyClick(ProcForm->ShiftFrom, Qt::Key_Backspace);
        QCOMPARE(Errors(), QStringList{QStringLiteral("'' is not a valid integer value")});
        QCOMPARE(int(ProcForm->workingBlock.shiftFrom()), 15); // kept from "$10"
        QVERIFY(ProcForm->ShiftFrom->text().isEmpty());
    }

    void switchingShiftOffAndOnBringsBackTheStoredValues() {
        ProcessorBlock& b = BlockA();
        b.setShiftOn(1);
        b.setShiftReassign(1);
        b.setShiftFrom(3);
        b.setShiftTo(12);
        EditA();
        QCOMPARE(ProcForm->ShiftFromLabel->text(), QStringLiteral("From"));
        QCOMPARE(ProcForm->ShiftToLabel->text(), QStringLiteral("To"));
        QCOMPARE(ProcForm->ShiftTo->text(), QStringLiteral("13"));
        QCOMPARE(Look(ProcForm->ShiftTo), TProcForm::ActiveLook());
        // Switching off changes what the controls show and whether they can be used, but the
        // values behind them stay in the working copy. That is why the second click can bring back
        // 4 and 13 from the stored 3 and 12.
        Click(ProcForm->ShiftEnabled);
        QVERIFY(!ProcForm->ShiftMode->isEnabled());
        QCOMPARE(Look(ProcForm->ShiftLabel), TProcForm::InactiveLook());
        Click(ProcForm->ShiftEnabled);
        QCOMPARE(ProcForm->ShiftMode->itemIndex(), 1);
        QCOMPARE(ProcForm->ShiftFrom->text(), QStringLiteral("4"));
        QCOMPARE(ProcForm->ShiftTo->text(), QStringLiteral("13"));
        // Compares the whole block, so the round trip may leave no trace in another field either.
        QVERIFY(ProcForm->workingBlock == b);
        // In this mode the second value is unused, yet it stays stored as 12 for a later return to
        // the other mode.
        Click(ProcForm->ShiftMode->item(0));
        QCOMPARE(ProcForm->ShiftToLabel->text(), QStringLiteral("(unused)"));
        QVERIFY(!ProcForm->ShiftTo->isEnabled());
        QCOMPARE(ProcForm->workingBlock.shiftReassign(), 0);
        QCOMPARE(int(ProcForm->workingBlock.shiftTo()), 12);
    }

    void saveGoesIntoThePatchItWasOpenedOnNotTheOneShownNowKeepingSpareBits() {
        // Sets bits in this byte that the editor has no control for; they must come through an
        // edit and a save unchanged.
        Patches[0].procA.setByte(13, 0xE0);
        EditA();
        QCOMPARE(ProcForm->EditedPatchLabel->text(), QStringLiteral("Patch 1"));
        Click(ProcForm->Compander);
        ActivateMainWindow();
        // The editor is not modal, so the main window can move on while it is open. Save must go
        // by the patch remembered at the hand-off, not by the one shown now.
        PressKey(Qt::Key_Up); // patch 2 while the editor is open
        Click(ProcForm->SaveButton);
        QVERIFY(ProcForm->isHidden());
        QVERIFY(Patches[1].procA == ProcessorBlock());
        QCOMPARE(Patches[0].procA.companderOn(), 1);
        QCOMPARE(Patches[0].procA.byte(13), 0xE0);
        QVERIFY(Patches[0].procB == ProcessorBlock());
    }

    void revertReloadsFromThePatchItWasOpenedOnAndANewHandOffRebindsIt() {
        // Different values in the two patches tell which one a reload read: 5 means patch 1, -9
        // means patch 2.
        Patches[0].procA.setTranspose(5);
        Patches[1].procA.setTranspose(-9);
        EditA();
        Click(ProcForm->Compander);
        ActivateMainWindow();
        PressKey(Qt::Key_Up);
        // The main window shows patch 2 here, but Revert has to read patch 1 again and drop the
        // compander edit.
        Click(ProcForm->RevertButton);
        QCOMPARE(int(ProcForm->workingBlock.transpose()), 5);
        QCOMPARE(ProcForm->workingBlock.companderOn(), 0);
        ActivateMainWindow();
        // A new hand-off changes the target for Save and Revert alike, so the edit that follows
        // may reach only patch 2.
        QTest::mouseClick(EditProcButtonA(), Qt::LeftButton); // on patch 2 now
        QCOMPARE(ProcForm->EditedPatchLabel->text(), QStringLiteral("Patch 2"));
        QCOMPARE(int(ProcForm->workingBlock.transpose()), -9);
        Click(ProcForm->Compander);
        Click(ProcForm->SaveButton);
        QCOMPARE(Patches[1].procA.companderOn(), 1);
        QCOMPARE(Patches[0].procA.companderOn(), 0);
    }

    void saveStoresIntoItsPatchEvenAfterThatPatchWasReplaced() {
        EditA();
        Click(ProcForm->Compander);
        ActivateMainWindow();
        // Cut puts new contents in place of the patch while the editor holds a copy of the old
        // processor block. Save has to store into what stands at that index now.
        Command("Cut1")->trigger(); // patch 1 replaced while the editor is open
        Click(ProcForm->SaveButton);
        QCOMPARE(Patches[0].procA.companderOn(), 1);
    }

    void editProcBWhileAIsOpenReplacesTheWorkingCopy() {
        BlockA().setTranspose(5);
        Patches[0].procB.setTranspose(-7);
        EditA();
        // This edit is never saved. The hand-off of B replaces it, and the Save that follows may
        // write only to B, so A must still have 5 at the end.
        Drag(ProcForm->Transpose, 20);
        EditB();
        QCOMPARE(ProcForm->WhichProcessor->text(), QStringLiteral("B"));
        QCOMPARE(ProcForm->Transpose->position(), -7);
        QCOMPARE(ProcForm->Transpose_Label->text(), QStringLiteral("-7"));
        Click(ProcForm->SaveButton);
        QCOMPARE(BlockA().transpose(), 5);
        QCOMPARE(Patches[0].procB.transpose(), -7);
    }

    void quitAndTheCloseBoxStoreNothing() {
        EditA();
        Click(ProcForm->filterBoxes[0]);
        Click(ProcForm->QuitButton);
        QVERIFY(ProcForm->isHidden());
        EditA();
        Click(ProcForm->filterBoxes[0]);
        // The same path as the window's own close button, which must count as Quit and not as
        // Save.
        ProcForm->close();
        QVERIFY(ProcForm->isHidden());
        QVERIFY(BlockA() == ProcessorBlock());
    }

    void eachFilterChangesOnlyItsOwnBit() {
        // Bit 7 belongs to none of the seven filters and has to stay set. Filter i is bit i: for i
        // = 2 the byte goes from 0x80 to 0x84 and back.
        BlockA().setByte(3, 0x80);
        EditA();
        for (int i = 0; i < 7; ++i) {
            Click(ProcForm->filterBoxes[static_cast<size_t>(i)]);
            QCOMPARE(ProcForm->workingBlock.byte(3), 0x80 | (1 << i));
            Click(ProcForm->filterBoxes[static_cast<size_t>(i)]);
            QCOMPARE(ProcForm->workingBlock.byte(3), 0x80);
        }
    }

    void compander() {
        ProcessorBlock& b = BlockA();
        b.setCompanderOn(1);
        // The ratio is stored in steps of a quarter: 3 is shown as 0.75 and 12 as 3.00.
        b.setCompanderRatio(3);
        b.setCompanderLevel(40);
        EditA();
        QCOMPARE(ProcForm->CompanderRatioLabel->text(), QStringLiteral("1:0.75"));
        Click(ProcForm->Compander);
        QCOMPARE(ProcForm->CompanderRatioLabel->text(), QStringLiteral("N/A"));
        // While the compander is off its bars rest at their lowest positions. The stored ratio 3
        // and level 40 are untouched, and switching it on again reads them back.
        QCOMPARE(ProcForm->CompanderRatio->position(), 1);
        QCOMPARE(ProcForm->CompanderLevel->position(), 0);
        QVERIFY(!ProcForm->CompanderRatio->isEnabled());
        QCOMPARE(int(ProcForm->workingBlock.companderRatio()), 3);
        Click(ProcForm->Compander);
        QCOMPARE(ProcForm->CompanderRatioLabel->text(), QStringLiteral("1:0.75"));
        QCOMPARE(ProcForm->CompanderLevel->position(), 40);
        Drag(ProcForm->CompanderRatio, 12);
        QCOMPARE(ProcForm->CompanderRatioLabel->text(), QStringLiteral("1:3.00"));
        QCOMPARE(int(ProcForm->workingBlock.companderRatio()), 12);

        BlockA() = ProcessorBlock();
        EditA();
        // Here switching on does store something: the ratio bar begins at 1, so the stored 0 is
        // raised to 1 and the label shows a quarter.
        Click(ProcForm->Compander); // the stored step 0 lies below the range
        QCOMPARE(ProcForm->CompanderRatioLabel->text(), QStringLiteral("1:0.25"));
        QCOMPARE(int(ProcForm->workingBlock.companderRatio()), 1);
    }

    void crossover() {
        BlockA().setCrossoverThreshold(100);
        EditA();
        QVERIFY(!ProcForm->CrossoverThreshold->isEnabled());
        // On loading, the bar shows the stored threshold even though the crossover is off.
        // Switching it on and off again moves the bar to 0 instead, and in both cases the stored
        // 100 stays.
        QCOMPARE(ProcForm->CrossoverThreshold->position(), 100);
        Click(ProcForm->VelocityCrossover);
        Click(ProcForm->VelocityCrossover);
        QVERIFY(!ProcForm->CrossoverThreshold->isEnabled());
        QCOMPARE(ProcForm->CrossoverThreshold->position(), 0);
        QCOMPARE(int(ProcForm->workingBlock.crossoverThreshold()), 100);

        BlockA().setCrossoverOn(1);
        BlockA().setCrossoverChannel(5);
        EditA();
        // Stored 5 is shown as 6. Saving without touching the bar must give 5 again, which fails
        // if the shift by one is applied in one direction only.
        QCOMPARE(ProcForm->CrossoverChannel->position(), 6);
        Click(ProcForm->SaveButton);
        QCOMPARE(int(BlockA().crossoverChannel()), 5);
    }

    void transpositionAndSplits() {
        // The value comes first and the split's index second, so this sets the fourth split to
        // channel 15, shown as 16. The other splits remain at 0, shown as 1.
        BlockA().setSplitChannel(15, 3);
        EditA();
        QCOMPARE(ProcForm->splitChannels[0]->position(), 1);
        QCOMPARE(ProcForm->splitChannels[3]->position(), 16);
        Drag(ProcForm->Transpose, -12);
        QCOMPARE(ProcForm->Transpose_Label->text(), QStringLiteral("-12"));
        // Stored in two's complement like the velocity offset: 256 - 12 = 244.
        QCOMPARE(ProcForm->workingBlock.byte(19), 244);
        Drag(ProcForm->splitChannels[1], 10);
        QCOMPARE(int(ProcForm->workingBlock.splitChannel(1)), 9);
        Drag(ProcForm->splitNotes[2], 60);
        QCOMPARE(ProcForm->splitNoteLabels[2]->text(), QStringLiteral("C3"));
        QCOMPARE(ProcForm->splitNumLabels[2]->text(), QStringLiteral("(60)"));
        QCOMPARE(int(ProcForm->workingBlock.splitNote(2)), 60);
    }

    void eachKindOfTrackBarFollowsAMouseDrag() {
        // The delay, alternate echo, crossover and compander groups must be on, or their bars
        // would be disabled. The ratio is set to 1 so that it starts inside its bar's range.
        ProcessorBlock& b = BlockA();
        b.setDelayRepeats(1);
        b.setAltEchoOn(1);
        b.setCrossoverOn(1);
        b.setCompanderOn(1);
        b.setCompanderRatio(1);
        EditA();
        // A reference to the live working copy, so the functions in the table read the value as it
        // is after the drag, not as it was when the table was built.
        ProcessorBlock& w = ProcForm->workingBlock;
        // The expected value differs from the position only for channels, which are stored one
        // lower: position 11 gives 10.
        const struct {
            TrackBar* bar;
            int value;
            std::function<int()> stored;
            int expected;
        } cases[] = {
            {ProcForm->ChannelTrackBar, 11, [&] { return int(w.processingChannel()); }, 10},
            {ProcForm->DelayAmount, 5, [&] { return int(w.delayRepeats()); }, 5},
            {ProcForm->AlternateChannel, 16, [&] { return int(w.altEchoChannel()); }, 15},
            {ProcForm->VelocityOffset, -40, [&] { return w.velocityOffset(); }, -40},
            {ProcForm->CrossoverThreshold, 90, [&] { return int(w.crossoverThreshold()); }, 90},
            {ProcForm->CrossoverChannel, 3, [&] { return int(w.crossoverChannel()); }, 2},
            {ProcForm->CompanderRatio, 7, [&] { return int(w.companderRatio()); }, 7},
            {ProcForm->CompanderLevel, 99, [&] { return int(w.companderLevel()); }, 99},
            {ProcForm->Transpose, 24, [&] { return int(w.transpose()); }, 24},
            {ProcForm->splitNotes[1], 127, [&] { return int(w.splitNote(1)); }, 127},
            {ProcForm->splitChannels[3], 9, [&] { return int(w.splitChannel(3)); }, 8},
        };
        for (const auto& c : cases) {
            QVERIFY2(c.bar->isEnabled(), qPrintable(c.bar->objectName()));
            // First the bar must arrive at the aimed position, then its handler must have stored
            // it. A wrong position points to the mouse path, a wrong stored value to the handler.
            QCOMPARE(MouseDrag(c.bar, c.value), c.value);
            QCOMPARE(c.stored(), c.expected);
        }
        QCOMPARE(ProcForm->CompanderRatioLabel->text(), QStringLiteral("1:1.75"));
        QCOMPARE(ProcForm->Transpose_Label->text(), QStringLiteral("24"));
        // Note 127 is ten octaves and seven semitones above C-2, which makes it G8.
        QCOMPARE(ProcForm->splitNoteLabels[1]->text(), QStringLiteral("G8"));
        QCOMPARE(ProcForm->splitNumLabels[1]->text(), QStringLiteral("(127)"));
    }

    // Track bars with no number beside them say their value in the tooltip, and show it next
    // to the handle while the user moves them (here with the arrow key).
    void unlabelledTrackBarsShowTheirValue_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("name");
        const char* const cases[][2] = {
            {"ChannelTrackBar", "Processing channel"},
            {"DelayAmount", "Delay repeat count"},
            {"AlternateChannel", "Alternate echo channel"},
            {"VelocityOffset", "Velocity offset"},
            {"CrossoverThreshold", "Crossover threshold"},
            {"CrossoverChannel", "Crossover MIDI channel"},
            {"CompanderRatio", "Compander ratio"},
            {"CompanderLevel", "Compander level"},
            {"SplitChan1", "Split channel 1"},
            {"SplitChan4", "Split channel 4"},
        };
        // The object name serves as row name too, so a failing run says which bar it was.
        for (const auto& c : cases)
            QTest::newRow(c[0]) << QString::fromLatin1(c[0]) << QString::fromLatin1(c[1]);
    }
    void unlabelledTrackBarsShowTheirValue() {
        QFETCH(QString, bar);
        QFETCH(QString, name);
        // Switches on the groups whose bars would otherwise be disabled and ignore the arrow key.
        BlockA().setDelayRepeats(3);
        BlockA().setAltEchoOn(1);
        BlockA().setCrossoverOn(1);
        BlockA().setCompanderOn(1);
        EditA();
        auto* track = ProcForm->findChild<TrackBar*>(bar);
        QVERIFY(track->isEnabled());
        // Reads the position again at each use, so the same check serves before and after the
        // move.
        const auto said = [&] { return QStringLiteral("%1: %2").arg(name).arg(track->position()); };
        QCOMPARE(track->slider()->toolTip(), said()); // as loaded
        const int before = track->position();
        track->slider()->setFocus();
        QTest::keyClick(track->slider(), Qt::Key_Right);
        QCOMPARE(track->position(), before + 1);
        QCOMPARE(track->slider()->toolTip(), said());
        // The tooltip may take a moment to appear, so this waits for it; its text is compared only
        // once it is visible.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), said());
    }

    // Colours too faint on the silver window are darkened just enough to read.
    void logoColourCountsFromStartUpAndWrapsDarkenedWhereFaint() {
        QVERIFY(ProcForm->Timer1->isActive()); // ticking from start-up, before any hand-off
        // The form's controls are not built until the first hand-off, while the timer already
        // runs. A tick has to cope with the missing label.
        QVERIFY(!ProcForm->QuelmLabel);
        ProcForm->Timer1Timer(); // a tick before the controls exist only counts
        EditA();
        // The low five bits of the count times 8 give red, the next eight bits green and the eight
        // above them blue. Tick 33 is 32 + 1, so red is 8 and green 1. Bit 21 is past all three,
        // so that tick shows only red 8. After the largest count the next is 0, without
        // overflowing.
        const struct {
            int32_t tick;
            QColor colour; // as counted, before any darkening
            int32_t next;
        } cases[] = {{0, QColor(0, 0, 0), 1},
                     {33, QColor(8, 1, 0), 34},
                     {(1 << 21) + 1, QColor(8, 0, 0), (1 << 21) + 2},
                     {INT32_MAX, QColor(0xF8, 0xFF, 0xFF), 0}};
        const QColor window = ProcForm->QuelmLabel->palette().color(QPalette::Window);
        for (const auto& c : cases) {
            // Setting the shared counter directly reaches counts that would take far too long to
            // come up by ticking.
            logoTick = c.tick;
            ProcForm->Timer1Timer();
            const QColor shown = ProcForm->QuelmLabel->palette().color(QPalette::WindowText);
            // A contrast of 4.5 or more leaves the counted colour as it is. Below that the shown
            // colour must reach 4.5 but stay under 5, and red must remain the smallest part with
            // green and blue equal, as in the counted colour.
            if (ClassicLook::Contrast(c.colour, window) >= 4.5) {
                QCOMPARE(shown, c.colour);
            } else {
                QVERIFY(ClassicLook::Contrast(shown, window) >= 4.5);
                QVERIFY(ClassicLook::Contrast(shown, window) < 5.0); // no darker than needed
                QVERIFY(shown.red() < shown.green() && shown.green() == shown.blue()); // same hue
            }
            QCOMPARE(logoTick, c.next);
        }
        QCOMPARE(ProcForm->Timer1->interval(), 100);
        QVERIFY(ProcForm->Timer1->isActive()); // ticking while hidden
    }
};

// The generated main() creates the application object before the test class, as the forms and
// dialogs used here cannot exist without it.
QTEST_MAIN(ProcessorEditorTest)
#include "ProcessorEditorTest.moc"
