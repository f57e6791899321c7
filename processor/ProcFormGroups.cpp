// The processor editor's filter, velocity crossover, compander, transposition and split
// groups: their controls, show rules and handlers.

#include "model/IntText.h"
#include "processor/ProcFormCode.h"
#include "processor/SettingTexts.h"
#include "toolkit/ControlLayout.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/Typeface.h"

using namespace ControlLayout;

namespace {

// A switch over two track bars: on, both are enabled and show the given values, each clamped
// to its range; off, both are disabled and rest at their minimums.
void SwitchTrackBars(bool on, TrackBar* first, int firstValue, TrackBar* second, int secondValue) {
    first->setEnabled(on);
    second->setEnabled(on);
    // Moving a bar from code runs no handler, so resting at the minimum leaves the block's stored
    // values alone. A level of 50 shows as 0 while the switch is off and comes back as 50 when it
    // is turned on again.
    first->setPosition(on ? firstValue : first->minimum());
    second->setPosition(on ? secondValue : second->minimum());
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Indexed by filter bit: entry i names the box at filterBoxes[i], which shows and sets bit i of
// byte 3. The captions below must keep the same order, or a box would switch a filter other than
// the one it names.
const char* const kFilterNames[7] = {"NoteOnOffFilter", "AftertouchFilter", "ControlFilter",
                                     "ProgramFilter",   "PitchBendFilter",  "SysExFilter",
                                     "SysRTFilter"};
const char* const kFilterCaptions[7] = {"Note On/Off",     "Aftertouch", "Control Change",
                                        "Program Change",  "PitchBend",  "System Exclusive",
                                        "System Real-Time"};

} // namespace

void TProcForm::BuildFilterGroup() {
    const char* const captions[4] = {"Filters ( Note: Filter ON", "means exclude this",
                                     "type of data from ", "the Output ) "};
    const char* const names[4] = {"Label15", "Label24", "Label25", "Label40"};
    // The four caption lines stand at 240, 254, 268 and 282, which leaves 298 for the first check
    // box.
    for (int i = 0; i < 4; ++i)
        Label(this, names[i], QString::fromLatin1(captions[i]), 16, 240 + 14 * i);
    // Each box one row below the other, so no box covers the edge of the next.
    int filtersRight = 0;
    for (int i = 0; i < 7; ++i) {
        QCheckBox* box =
            Check(this, kFilterNames[i], QString::fromLatin1(kFilterCaptions[i]), 16, 298 + 19 * i);
        filterBoxes[static_cast<size_t>(i)] = box;
        // The right edge is taken from the boxes as built, so the logo moves along when a caption
        // comes out wider.
        filtersRight = std::max(filtersRight, box->geometry().right());
    }

    // The logo stands right of the widest filter caption, clear of every box.
    QuelmLabel = WithFont(Label(this, "QuelmLabel", QStringLiteral("Quelm"), filtersRight + 5, 320),
                          Typeface(QStringLiteral("Arial Black"), 19, QFont::Black));
}

void TProcForm::BuildCrossoverAndCompander() {
    VelocityCrossover =
        Check(this, "VelocityCrossover", QStringLiteral("Velocity Crossover Enabled"), 204, 240);
    Label(this, "Label20", QStringLiteral("Crossover Threshold"), 204, 262);
    CrossoverThreshold =
        Track(this, "CrossoverThreshold", 0, 127, 16, {0, 63, 127}, {200, 276, 216, 38});
    Label(this, "Label19", QStringLiteral("Crossover MIDI Channel"), 204, 316);
    // The bar counts channels 1..16 while the block stores 0..15, so show rules add 1 and handlers
    // subtract 1. The split channel bars do the same.
    CrossoverChannel = Track(this, "CrossoverChannel", 1, 16, 1, {1, 8, 16}, {200, 330, 216, 38});

    Compander = Check(this, "Compander", QStringLiteral("Compander Enabled"), 444, 240);
    Label(this, "Label29", QStringLiteral("Compander Ratio:"), 444, 262);
    CompanderRatioLabel = Label(this, "CompanderRatioLabel", QStringLiteral("N/A"), 540, 262);
    QStringList ratios;
    // The steps match the ratio track bar's range 1..12, the only steps for which RatioText gives
    // a text.
    for (int step = 1; step <= 12; ++step)
        ratios << Text(RatioText(step));
    FitWidest(CompanderRatioLabel, ratios);
    CompanderRatio = Track(this, "CompanderRatio", 1, 12, 1, {1, 6, 12}, {440, 276, 220, 38});
    Label(this, "Label33", QStringLiteral("Compander Level"), 444, 316);
    CompanderLevel = Track(this, "CompanderLevel", 0, 99, 5, {1, 50, 99}, {440, 330, 220, 38});
}

void TProcForm::BuildTranspositionAndSplits() {
    Label(this, "Label62", QStringLiteral("Note\nTransposition"), 204, 384);
    Transpose = Track(this, "Transpose", -64, 63, 8, {-64, 0, 63}, {300, 380, 300, 38});
    Transpose_Label = WithFont(Label(this, "Transpose_Label", QStringLiteral("-64"), 612, 388),
                               Typeface(QStringLiteral("Courier New"), 14, QFont::Bold));
    // A stored transposition is any signed byte, though the track bar reaches only -64..63.
    QStringList transpositions;
    for (int value = -128; value <= 127; ++value)
        transpositions << Text(IntToStr(value));
    FitWidest(Transpose_Label, transpositions);

    QStringList noteNames;
    QStringList noteNumbers;
    // One name and one number for each position the split note bars can take, 0..127.
    for (int note = 0; note <= 127; ++note) {
        noteNames << Text(NoteName(note));
        noteNumbers << Text("(" + IntToStr(note) + ")");
    }

    QFont bold = font();
    bold.setBold(true);
    WithFont(Label(this, "Label35", QStringLiteral("Split Information"), 16, 440), bold);
    for (int i = 0; i < 3; ++i) {
        // Three columns 178 apart, at 130, 308 and 486; the name and the number of the note follow
        // the caption at fixed offsets within the column.
        const int x = 130 + 178 * i;
        const std::string n = std::to_string(i + 1);
        Label(this, ("Label4" + std::to_string(i + 1)).c_str(), Text("Split Point " + n + ":"), x,
              440);
        // The starting texts "C-2" and "(0)" are those of note 0, the bar's minimum, so labels and
        // bar agree before a block is loaded.
        splitNoteLabels[static_cast<size_t>(i)] =
            Label(this, ("SplitNote" + n + "Label").c_str(), QStringLiteral("C-2"), x + 72, 440);
        FitWidest(splitNoteLabels[static_cast<size_t>(i)], noteNames);
        splitNumLabels[static_cast<size_t>(i)] =
            Label(this, ("SplitNum" + n + "Label").c_str(), QStringLiteral("(0)"), x + 108, 440);
        FitWidest(splitNumLabels[static_cast<size_t>(i)], noteNumbers);
        splitNotes[static_cast<size_t>(i)] =
            Track(this, ("SplitNote" + n).c_str(), 0, 127, 12, {}, {x - 4, 454, 170, 24});
    }
    for (int i = 0; i < 4; ++i) {
        const int x = 16 + 162 * i;
        const std::string n = std::to_string(i + 1);
        // The caption is built first because its bottom edge decides where the track bar begins
        // and how much height is left for it.
        const QLabel* caption = Label(this, ("Label" + std::to_string(56 + i)).c_str(),
                                      Text("Split Channel " + n), x, 480);
        // The track bar starts under its caption and ends above the bevel at 534.
        const int top = caption->geometry().bottom() + 1;
        splitChannels[static_cast<size_t>(i)] = Track(this, ("SplitChan" + n).c_str(), 1, 16, 1,
                                                      {1, 8, 16}, {x - 4, top, 156, 533 - top});
    }
}

void TProcForm::DescribeValuesAsShown() {
    // Each as the label beside it shows it.
    for (TrackBar* bar : splitNotes)
        bar->setValueText(
            [](int note) { return Text(NoteName(note)) + QStringLiteral(" (%1)").arg(note); });
    // The check box is read each time the text is asked for, so the description changes to N/A
    // together with the label when the compander is switched off.
    CompanderRatio->setValueText([this](int step) {
        return Compander->isChecked() ? Text(RatioText(step)) : QStringLiteral("N/A");
    });
    // The stored transposition, which may lie beyond the track bar's range.
    Transpose->setValueText([this](int) { return Text(IntToStr(workingBlock.transpose())); });
}

// Needs the controls of all these groups to exist, since connecting from a null sender makes no
// connection. It must run only once per form: a second run would connect each lambda again, and
// every user action would then be handled twice.
void TProcForm::ConnectGroupHandlers() {
    for (int i = 0; i < 7; ++i) {
        // The loop index is also the filter's bit number. It is captured by value because the
        // lambda runs long after the loop has ended.
        const auto filter = static_cast<ProcessorBlock::Filter>(i);
        connect(filterBoxes[static_cast<size_t>(i)], &QCheckBox::clicked, this,
                Guard([this, filter](bool c) { FilterClick(filter, c); }));
    }
    // QCheckBox emits clicked for the user's action but not for setChecked, so a show rule that
    // ticks the box does not come back through the handler.
    connect(VelocityCrossover, &QCheckBox::clicked, this,
            Guard([this](bool c) { VelocityCrossoverClick(c); }));
    connect(CrossoverThreshold, &TrackBar::changed, this,
            Guard([this](int p) { CrossoverThresholdChange(p); }));
    connect(CrossoverChannel, &TrackBar::changed, this,
            Guard([this](int p) { CrossoverChannelChange(p); }));
    connect(Compander, &QCheckBox::clicked, this, Guard([this](bool c) { CompanderClick(c); }));
    connect(CompanderRatio, &TrackBar::changed, this,
            Guard([this](int p) { CompanderRatioChange(p); }));
    connect(CompanderLevel, &TrackBar::changed, this,
            Guard([this](int p) { CompanderLevelChange(p); }));
    connect(Transpose, &TrackBar::changed, this, Guard([this](int p) { TransposeChange(p); }));
    for (int i = 0; i < 3; ++i)
        connect(splitNotes[static_cast<size_t>(i)], &TrackBar::changed, this,
                Guard([this, i](int p) { SplitNoteChange(i, p); }));
    for (int i = 0; i < 4; ++i)
        connect(splitChannels[static_cast<size_t>(i)], &TrackBar::changed, this,
                Guard([this, i](int p) { SplitChanChange(i, p); }));
}

// --- Show rules -------------------------------------------------------------------------

void TProcForm::ShowFilters() {
    // Box i shows bit i of the filter byte; a ticked box means the bit is set.
    for (int i = 0; i < 7; ++i)
        SetChecked(filterBoxes[static_cast<size_t>(i)],
                   workingBlock.filter(static_cast<ProcessorBlock::Filter>(i)) == 1);
}

void TProcForm::ShowCrossover() {
    const bool on = workingBlock.crossoverOn() == 1;
    SetChecked(VelocityCrossover, on);
    CrossoverThreshold->setEnabled(on);
    CrossoverChannel->setEnabled(on);
    // Both positions are set whether or not the crossover is on, so after a load the disabled bars
    // still show the stored values. VelocityCrossoverClick instead sends them to their minimums
    // when the user switches it off.
    CrossoverThreshold->setPosition(workingBlock.crossoverThreshold());
    CrossoverChannel->setPosition(workingBlock.crossoverChannel() + 1);
}

void TProcForm::ShowCompander() {
    // The switch is read from the working copy and not from the check box, so callers must store a
    // new state before calling this.
    const bool on = workingBlock.companderOn() == 1;
    SetChecked(Compander, on);
    SwitchTrackBars(on, CompanderRatio, workingBlock.companderRatio(), CompanderLevel,
                    workingBlock.companderLevel());
    // The text follows the bar, which has already clamped the stored step. A stored 0 puts the bar
    // at 1 and shows "1:0.25", where RatioText(0) would give an empty text.
    CompanderRatioLabel->setText(on ? Text(RatioText(CompanderRatio->position()))
                                    : QStringLiteral("N/A"));
}

void TProcForm::ShowTransposition() {
    Transpose->setPosition(workingBlock.transpose());
    // The label takes the stored value, not the bar's position: a stored 100 leaves the bar at 63
    // but reads "100". The block keeps 100 until the user moves the bar.
    Transpose_Label->setText(Text(IntToStr(workingBlock.transpose())));
}

void TProcForm::ShowSplits() {
    for (int i = 0; i < 3; ++i) {
        TrackBar* bar = splitNotes[static_cast<size_t>(i)];
        bar->setPosition(workingBlock.splitNote(i));
        // Reads the position back after setting it, so the labels name the note the bar can show:
        // a stored 200 gives position 127 and the labels "G8" and "(127)".
        ShowSplitNoteLabels(i, bar->position());
    }
    for (int i = 0; i < 4; ++i)
        splitChannels[static_cast<size_t>(i)]->setPosition(workingBlock.splitChannel(i) + 1);
}

void TProcForm::ShowSplitNoteLabels(int index, int note) {
    // The note comes from the caller and not from the block, so a load can pass the clamped
    // position and a handler the new one. Note 60 gives "C3" and "(60)".
    splitNoteLabels[static_cast<size_t>(index)]->setText(Text(NoteName(note)));
    splitNumLabels[static_cast<size_t>(index)]->setText(Text("(" + IntToStr(note) + ")"));
}

// --- Handlers ---------------------------------------------------------------------------

void TProcForm::FilterClick(ProcessorBlock::Filter filter, bool checked) {
    workingBlock.setFilter(filter, checked);
}

void TProcForm::VelocityCrossoverClick(bool checked) {
    workingBlock.setCrossoverOn(checked);
    // The stored channel goes in as 1..16. Switching off changes only the flag in the block, so
    // threshold and channel are still there for the next time it is switched on.
    SwitchTrackBars(checked, CrossoverThreshold, workingBlock.crossoverThreshold(),
                    CrossoverChannel, workingBlock.crossoverChannel() + 1);
    if (checked) { // what the track bars show is stored
        // Needed because setting the bars ran no handler: a stored threshold of 200 shows as 127,
        // and without this the block would still hold 200.
        workingBlock.setCrossoverThreshold(CrossoverThreshold->position());
        workingBlock.setCrossoverChannel(CrossoverChannel->position() - 1);
    }
}

void TProcForm::CrossoverThresholdChange(int position) {
    workingBlock.setCrossoverThreshold(position);
}

void TProcForm::CrossoverChannelChange(int position) {
    // Position 16 is stored as 15, the highest value the setter's four bits can hold.
    workingBlock.setCrossoverChannel(position - 1);
}

void TProcForm::CompanderClick(bool checked) {
    workingBlock.setCompanderOn(checked);
    // Comes after the flag is stored, because the show rule reads it from the block, and before
    // the write-back below, which needs the bars already clamped to their ranges.
    ShowCompander();
    if (checked) { // what the track bars show is stored
        workingBlock.setCompanderRatio(CompanderRatio->position());
        workingBlock.setCompanderLevel(CompanderLevel->position());
    }
}

void TProcForm::CompanderRatioChange(int position) {
    workingBlock.setCompanderRatio(position);
    // No N/A case is needed here: the bar is disabled while the compander is off, so the user can
    // move it only when a ratio applies.
    CompanderRatioLabel->setText(Text(RatioText(position)));
}

void TProcForm::CompanderLevelChange(int position) {
    workingBlock.setCompanderLevel(position);
}

void TProcForm::TransposeChange(int position) {
    // Negative positions are stored as a signed byte: -64 becomes 0xC0, which transpose() reads
    // back as -64.
    workingBlock.setTranspose(position);
    Transpose_Label->setText(Text(IntToStr(position)));
}

void TProcForm::SplitNoteChange(int index, int position) {
    // The setter takes the value first and the index second, the reverse of this handler. Both are
    // int, so the compiler would not notice a swap.
    workingBlock.setSplitNote(position, index);
    ShowSplitNoteLabels(index, position);
}

void TProcForm::SplitChanChange(int index, int position) {
    // Value first here too; bar position 10 is stored as channel 9.
    workingBlock.setSplitChannel(position - 1, index);
}
