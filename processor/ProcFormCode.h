#pragma once
// The processor editor: edits a working copy of processor A or B of the current patch and
// writes it back only on "Save & Close". Modeless. Handlers run only when the user operates
// their control; values the editor puts into controls run none.

#include "model/Patch.h"
#include "processor/ProcessorBlock.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class RadioGroup;
class TrackBar;

// Ticks of the logo timer since start-up; never reset.
extern int32_t logoTick;

// Block A for processor number 1, block B for any other number.
ProcessorBlock ProcessorBlockOf(const Patch& patch, int processorNumber);
// Copies the block by block assignment onto block A (number 1) or block B.
void StoreBlock(Patch& patch, int processorNumber, const ProcessorBlock& block);

// Its controls exist once EnsureControls has run (any hand-off, LoadBlock or show runs it).
class TProcForm : public QDialog {
    Q_OBJECT
  public:
    explicit TProcForm(QWidget* owner = nullptr);

    ProcessorBlock workingBlock;
    int32_t processorNumber = 0;
    // The patch (index 0..49) it was handed: Save & Close stores into it and Revert! reloads
    // from it, whichever patch the main window shows meanwhile.
    int editedPatch = 0;

    // Builds the controls if they are not yet built. Start-up does not pay for them; the
    // first hand-off or show does.
    void EnsureControls();
    // Makes the block the working copy and shows it in every control; stores nothing.
    void LoadBlock(const ProcessorBlock& block);
    // Loads the block of the given processor of the current patch, binds the editor to that
    // patch and shows the window.
    void HandOff(int number);

    // Background of a setting in use and of one that is not.
    static QColor ActiveLook();
    static QColor InactiveLook();

    // Header, logo and buttons.
    QLabel* Label1 = nullptr;
    QLabel* WhichProcessor = nullptr;
    QLabel* EditedPatchLabel = nullptr;
    QLabel* QuelmLabel = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* RevertButton = nullptr;
    QPushButton* QuitButton = nullptr;
    // Processing channel.
    QCheckBox* ChannelOmni = nullptr;
    TrackBar* ChannelTrackBar = nullptr;
    // Shift.
    QCheckBox* ShiftEnabled = nullptr;
    RadioGroup* ShiftMode = nullptr;
    QLabel* ShiftLabel = nullptr;
    QLabel* ShiftFromLabel = nullptr;
    QLineEdit* ShiftFrom = nullptr;
    QLabel* ShiftToLabel = nullptr;
    QLineEdit* ShiftTo = nullptr;
    // Delay.
    TrackBar* DelayAmount = nullptr;
    RadioGroup* DelayMode = nullptr;
    RadioGroup* DelayDivisor = nullptr;
    QLineEdit* DelayTime = nullptr;
    QLineEdit* DelayTempo = nullptr;
    QLineEdit* DelayMult = nullptr;
    QCheckBox* AlternateChannelEnable = nullptr;
    TrackBar* AlternateChannel = nullptr;
    TrackBar* VelocityOffset = nullptr;
    // Filters, in bit order: note on/off, aftertouch, control, program, pitch bend, SysEx,
    // system real-time.
    std::array<QCheckBox*, 7> filterBoxes{};
    // Crossover and compander.
    QCheckBox* VelocityCrossover = nullptr;
    TrackBar* CrossoverThreshold = nullptr;
    TrackBar* CrossoverChannel = nullptr;
    QCheckBox* Compander = nullptr;
    QLabel* CompanderRatioLabel = nullptr;
    TrackBar* CompanderRatio = nullptr;
    TrackBar* CompanderLevel = nullptr;
    // Transposition and splits.
    TrackBar* Transpose = nullptr;
    QLabel* Transpose_Label = nullptr;
    std::array<TrackBar*, 3> splitNotes{};
    std::array<QLabel*, 3> splitNoteLabels{};
    std::array<QLabel*, 3> splitNumLabels{};
    std::array<TrackBar*, 4> splitChannels{};

    // Handlers of the channel, shift and delay groups.
    void ChannelOmniClick(bool checked);
    void ChannelTrackBarChange(int position);
    void ShiftEnabledClick(bool checked);
    void ShiftModeClick(int index);
    void ShiftFromChange();
    void ShiftToChange();
    void DelayAmountChange(int position);
    void DelayModeClick(int index);
    void AlternateChannelEnableClick(bool checked);
    void AlternateChannelChange(int position);
    void VelocityOffsetChange(int position);
    // Handlers of the filter, crossover, compander, transposition and split groups.
    void FilterClick(ProcessorBlock::Filter filter, bool checked);
    void VelocityCrossoverClick(bool checked);
    void CrossoverThresholdChange(int position);
    void CrossoverChannelChange(int position);
    void CompanderClick(bool checked);
    void CompanderRatioChange(int position);
    void CompanderLevelChange(int position);
    void TransposeChange(int position);
    void SplitNoteChange(int index, int position);
    void SplitChanChange(int index, int position);
    // Buttons and window events.
    void SaveButtonClick();
    void RevertButtonClick();
    void QuitButtonClick();
    void FormShow();
    void Timer1Timer();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildHeaderAndButtons();
    void BuildShiftGroup();
    void BuildDelayGroup();
    void BuildFilterGroup();
    void BuildCrossoverAndCompander();
    void BuildTranspositionAndSplits();
    void ConnectHandlers();
    void ConnectGroupHandlers();
    // Track bars whose value is shown other than as its number are described so.
    void DescribeValuesAsShown();

    // Show rules: each sets a group's controls from the working copy.
    void ShowChannel();
    void ShowShift();
    void ShowDelay();
    void ShowDelayBoxesByMode();
    void ShowAlternateChannel();
    void ShowFilters();
    void ShowCrossover();
    void ShowCompander();
    void ShowTransposition();
    void ShowSplits();
    void ShowSplitNoteLabels(int index, int note);

    void SetLogoColour();

    // The logo colour of the last tick, as 0x00BBGGRR.
    uint32_t logoColour_ = 0;

    // The delay boxes of the mode in use and the divisor, into the working copy; a value
    // the device cannot keep is refused with a message naming its box, which takes the
    // focus, and the working copy is left as it was.
    void StoreDelayBoxes();
    static int DelayBoxValue(QLineEdit* box, const char* caption, int highest);

    // A shift box's text taken in as the user's entry for its field.
    void TypedShiftEntry(QLineEdit* box, void (ProcessorBlock::*store)(int));
};

extern TProcForm* ProcForm;
