/*
 * Turns a patch's stored numbers into short texts: the input behind each output, the chain entries
 * in use, and the settings of a processor block. Both routing texts start from one array with a
 * source per output, filled with the default input and then overwritten from the patch's
 * connections, so an unconnected output still gets an entry. Processor texts come from one switch
 * that makes a phrase per part; the summary runs it over the list of parts and drops the empty
 * phrases. Nothing is kept between calls.
 */
#include "model/PatchSummary.h"

#include "processor/SettingTexts.h"

namespace {

const char* const kInputNames[kInputPortCount] = {"1", "2", "3", "4", "5", "6", "A", "B", "M"};
const char* const kOutputNames[kOutputPortCount] = {"1", "2", "3", "4", "5",
                                                    "6", "7", "8", "A", "B"};

// Stored numbers count from 0 and shown ones from 1: stored 0 gives "1", stored 15 gives "16". The
// shift amount goes through here too.
std::string Channel(int stored) {
    return std::to_string(stored + 1);
}

// Only a positive value needs its sign added, as to_string already writes the minus: 5 gives "+5",
// -5 gives "-5", 0 gives "0".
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
    // Value-initialising applies the member defaults, so every output starts as input 0 by default
    // and the loop below only has to touch connected ones.
    std::array<OutputSource, kOutputPortCount> sources{};
    for (const RoutingConnection& c : patch.connections) {
        // The output index is checked because it addresses the array. The input index is passed on
        // as it is; one out of range shows as "?" later. If two connections name the same output,
        // the later one wins.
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
        // The star takes the place of a padding blank, which keeps the columns aligned: "1:3",
        // blank, separator, "2:1*", separator. The last output gets no padding, so the text has no
        // trailing blank.
        text += source.byDefault ? "*" : (o + 1 < kOutputPortCount ? " " : "");
    }
    return text;
}

std::string OutputSourceInWords(int outputIndex, const OutputSource& source) {
    return "output " + OutputPortName(outputIndex) + " from input " + InputPortName(source.input) +
           (source.byDefault ? " (default)" : "");
}

std::string RoutingInWords(const Patch& patch) {
    const auto sources = OutputSources(patch);
    std::vector<std::string> parts;
    for (int o = 0; o < kOutputPortCount; ++o) {
        parts.push_back(OutputSourceInWords(o, sources[static_cast<size_t>(o)]));
    }
    return Join(parts, ", ");
}

std::vector<std::string> ChainEntryTexts(const Patch& patch) {
    std::vector<std::string> texts;
    for (int i = 0; i < kChainEntryCount; ++i) {
        std::string text = ChainEntryText(patch, i);
        if (!text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

// The entry indexes the patch's arrays unchecked, so it must lie in 0 to kChainEntryCount - 1. The
// stored output counts from 0: a stored 3 is printed as "4".
std::string ChainEntryText(const Patch& patch, int entry) {
    const auto i = static_cast<size_t>(entry);
    const int32_t output = patch.chainOutput[i];
    if (output < 0 || output >= kChainEntryCount)
        return {}; // not in use
    return OutputPortName(output) + ": " + patch.chainPatch[i] + " ch " + patch.chainChan[i];
}

bool ProcessorInUse(const ProcessorBlock& block) {
    for (int k = 0; k < ProcessorBlock::kSize; ++k) {
        uint8_t value = block.byte(k);
        // The mask is applied before the test, so a block whose only set bits lie outside the
        // field still counts as not in use.
        if (k == ProcessorBlock::kAltEchoByte)
            value &= ProcessorBlock::kAltEchoFieldMask;
        if (value != 0)
            return true;
    }
    return false;
}

// Each case first returns an empty text if its part is at rest and evenIfOff is false; past that
// point it may describe a part that is off. Channel has no such exit and always yields a phrase.
std::string ProcessorPhrase(const ProcessorBlock& b, ProcessorPart part, bool evenIfOff) {
    const std::string off = evenIfOff ? " (off)" : "";
    switch (part) {
    case ProcessorPart::Channel:
        return b.processingChannel() == 16 ? "Omni" : "Channel " + Channel(b.processingChannel());
    case ProcessorPart::Shift:
        if (!b.shiftOn() && !evenIfOff)
            return {};
        return (b.shiftReassign()
                    ? "Shift from " + Channel(b.shiftFrom()) + " to " + Channel(b.shiftTo())
                    : "Shift by " + Channel(b.shiftFrom())) +
               (b.shiftOn() ? "" : off);
    case ProcessorPart::Delay: {
        if (b.delayRepeats() == 0 && !evenIfOff)
            return {};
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
        else if (evenIfOff)
            delay += ", echo on channel " + Channel(b.altEchoChannel()) + off;
        if (b.velocityOffset() != 0 || evenIfOff)
            delay += ", velocity " + Signed(b.velocityOffset());
        return delay;
    }
    case ProcessorPart::Filters: {
        static const char* const kFilterNames[] = {
            "Note On/Off", "Aftertouch",       "Control Change",  "Program Change",
            "PitchBend",   "System Exclusive", "System Real-Time"};
        std::vector<std::string> filters;
        // The filter's enum value is also the index into kFilterNames, so the table must keep the
        // order of the enum.
        for (int f = ProcessorBlock::NoteOnOff; f <= ProcessorBlock::SysRealTime; ++f) {
            if (b.filter(static_cast<ProcessorBlock::Filter>(f)))
                filters.push_back(kFilterNames[f]);
        }
        if (filters.empty())
            return evenIfOff ? "Filters out nothing" : "";
        return "Filters out " + Join(filters, ", ");
    }
    case ProcessorPart::Crossover:
        if (!b.crossoverOn() && !evenIfOff)
            return {};
        return "Crossover at velocity " + std::to_string(b.crossoverThreshold()) + " to channel " +
               Channel(b.crossoverChannel()) + (b.crossoverOn() ? "" : off);
    case ProcessorPart::Compander: {
        if (!b.companderOn() && !evenIfOff)
            return {};
        // A step the device gives no ratio is named by its number, as the byte holds it.
        const std::string ratio = RatioText(b.companderRatio());
        return "Compander " +
               (ratio.empty() ? "ratio step " + std::to_string(b.companderRatio()) : ratio) +
               " level " + std::to_string(b.companderLevel()) + (b.companderOn() ? "" : off);
    }
    case ProcessorPart::Transpose:
        if (b.transpose() == 0 && !evenIfOff)
            return {};
        return "Transpose " + Signed(b.transpose());
    case ProcessorPart::Splits: {
        bool splits = false;
        // A single note or channel that is not 0 is enough to bring in the phrase, which then
        // lists three notes and four channels, zeros included.
        for (int i = 0; i < 4; ++i)
            splits = splits || b.splitNote(i) != 0 || b.splitChannel(i) != 0;
        if (!splits && !evenIfOff)
            return {};
        std::string text = "Splits";
        for (int i = 0; i < 3; ++i)
            text += " " + NoteName(b.splitNote(i));
        text += ", channels";
        for (int i = 0; i < 4; ++i)
            text += " " + Channel(b.splitChannel(i));
        return text;
    }
    }
    return {};
}

// The order of kProcessorParts is the order of the phrases. The result is never empty, because the
// channel phrase is always there.
std::vector<std::string> ProcessorSummary(const ProcessorBlock& b) {
    std::vector<std::string> phrases;
    for (ProcessorPart part : kProcessorParts) {
        std::string phrase = ProcessorPhrase(b, part);
        if (!phrase.empty())
            phrases.push_back(std::move(phrase));
    }
    return phrases;
}

// The separator goes only between texts: no texts give an empty string, and one text comes back
// unchanged.
std::string Join(const std::vector<std::string>& texts, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += texts[i];
    }
    return joined;
}
