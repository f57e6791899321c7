#include "model/PatchSummary.h"

#include "processor/SettingTexts.h"

namespace {

const char* const kInputNames[kInputPortCount] = {"1", "2", "3", "4", "5", "6", "A", "B", "M"};
const char* const kOutputNames[kOutputPortCount] = {"1", "2", "3", "4", "5",
                                                    "6", "7", "8", "A", "B"};

std::string Channel(int stored) {
    return std::to_string(stored + 1);
}

std::string Signed(int value) {
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

} // namespace

std::string InputPortName(int inputIndex) {
    return inputIndex >= 0 && inputIndex < kInputPortCount ? kInputNames[inputIndex] : "?";
}

std::string OutputPortName(int outputIndex) {
    return outputIndex >= 0 && outputIndex < kOutputPortCount ? kOutputNames[outputIndex] : "?";
}

std::array<OutputSource, kOutputPortCount> OutputSources(const Patch& patch) {
    std::array<OutputSource, kOutputPortCount> sources{};
    for (const RoutingConnection& c : patch.connections) {
        if (c.outputIndex >= 0 && c.outputIndex < kOutputPortCount)
            sources[static_cast<size_t>(c.outputIndex)] = {c.inputIndex, false};
    }
    return sources;
}

std::string RoutingShortForm(const Patch& patch) {
    const auto sources = OutputSources(patch);
    std::string text;
    for (int o = 0; o < kOutputPortCount; ++o) {
        const OutputSource source = sources[static_cast<size_t>(o)];
        if (o > 0)
            text += " ";
        text += OutputPortName(o) + ":" + InputPortName(source.input);
        text += source.byDefault ? "*" : (o + 1 < kOutputPortCount ? " " : "");
    }
    return text;
}

std::string RoutingInWords(const Patch& patch) {
    const auto sources = OutputSources(patch);
    std::vector<std::string> parts;
    for (int o = 0; o < kOutputPortCount; ++o) {
        const OutputSource source = sources[static_cast<size_t>(o)];
        parts.push_back("output " + OutputPortName(o) + " from input " +
                        InputPortName(source.input) + (source.byDefault ? " (default)" : ""));
    }
    return Join(parts, ", ");
}

std::vector<std::string> ChainEntryTexts(const Patch& patch) {
    std::vector<std::string> texts;
    for (int i = 0; i < kChainEntryCount; ++i) {
        const int32_t output = patch.chainOutput[static_cast<size_t>(i)];
        if (output < 0 || output >= kChainEntryCount)
            continue; // not in use
        texts.push_back(OutputPortName(output) + ": " + patch.chainPatch[static_cast<size_t>(i)] +
                        " ch " + patch.chainChan[static_cast<size_t>(i)]);
    }
    return texts;
}

bool ProcessorInUse(const ProcessorBlock& block) {
    for (int k = 0; k < ProcessorBlock::kSize; ++k) {
        uint8_t value = block.byte(k);
        if (k == ProcessorBlock::kAltEchoByte)
            value &= ProcessorBlock::kAltEchoFieldMask;
        if (value != 0)
            return true;
    }
    return false;
}

std::vector<std::string> ProcessorSummary(const ProcessorBlock& b) {
    std::vector<std::string> phrases;
    phrases.push_back(b.processingChannel() == 16 ? "Omni"
                                                  : "Channel " + Channel(b.processingChannel()));
    if (b.shiftOn()) {
        phrases.push_back(b.shiftReassign() ? "Shift from " + Channel(b.shiftFrom()) + " to " +
                                                  Channel(b.shiftTo())
                                            : "Shift by " + Channel(b.shiftFrom()));
    }
    if (b.delayRepeats() > 0) {
        std::string delay = "Delay " + std::to_string(b.delayRepeats()) +
                            (b.delayRepeats() == 1 ? " repeat, " : " repeats, ");
        if (b.delayNoteTempo())
            delay += "tempo " + std::to_string(b.delayTempo()) + " x" +
                     std::to_string(b.delayMultiplier()) +
                     (b.delayTriplets() ? " 16th triplets" : " 16ths");
        else
            delay += std::to_string(b.delayTime()) + " ms";
        if (b.altEchoOn())
            delay += ", echo on channel " + Channel(b.altEchoChannel());
        if (b.velocityOffset() != 0)
            delay += ", velocity " + Signed(b.velocityOffset());
        phrases.push_back(delay);
    }
    static const char* const kFilterNames[] = {"Note On/Off",     "Aftertouch", "Control Change",
                                               "Program Change",  "PitchBend",  "System Exclusive",
                                               "System Real-Time"};
    std::vector<std::string> filters;
    for (int f = ProcessorBlock::NoteOnOff; f <= ProcessorBlock::SysRealTime; ++f) {
        if (b.filter(static_cast<ProcessorBlock::Filter>(f)))
            filters.push_back(kFilterNames[f]);
    }
    if (!filters.empty())
        phrases.push_back("Filters out " + Join(filters, ", "));
    if (b.crossoverOn())
        phrases.push_back("Crossover at velocity " + std::to_string(b.crossoverThreshold()) +
                          " to channel " + Channel(b.crossoverChannel()));
    if (b.companderOn()) {
        // A step the device gives no ratio is named by its number, as the byte holds it.
        const std::string ratio = RatioText(b.companderRatio());
        phrases.push_back(
            "Compander " +
            (ratio.empty() ? "ratio step " + std::to_string(b.companderRatio()) : ratio) +
            " level " + std::to_string(b.companderLevel()));
    }
    if (b.transpose() != 0)
        phrases.push_back("Transpose " + Signed(b.transpose()));
    bool splits = false;
    for (int i = 0; i < 4; ++i)
        splits = splits || b.splitNote(i) != 0 || b.splitChannel(i) != 0;
    if (splits) {
        std::string text = "Splits";
        for (int i = 0; i < 3; ++i)
            text += " " + NoteName(b.splitNote(i));
        text += ", channels";
        for (int i = 0; i < 4; ++i)
            text += " " + Channel(b.splitChannel(i));
        phrases.push_back(text);
    }
    return phrases;
}

std::string Join(const std::vector<std::string>& texts, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += texts[i];
    }
    return joined;
}
