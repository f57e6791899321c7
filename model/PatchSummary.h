#pragma once
// Short texts that describe one patch at a glance, for the patch list and the patch sheet:
// who feeds each output, the patch-chain entries, and what the processors do.

#include "model/Patch.h"

#include <array>
#include <string>
#include <vector>

// Port names as the front panel prints them: inputs "1".."6", "A", "B", "M"; outputs
// "1".."8", "A", "B".
std::string InputPortName(int inputIndex);
std::string OutputPortName(int outputIndex);

// The input the device feeds an output from when the patch connects nothing into it: the
// record has no "unconnected", and an output without a connection is saved as input 1.
constexpr int kDefaultInputIndex = 0;

// Where one output takes its input from, as the device will do it once the patch is saved.
struct OutputSource {
    int input = kDefaultInputIndex; // input index 0..8
    bool byDefault = true;          // no connection: the device's default input
};

// For each output index, the input that feeds it on the device.
std::array<OutputSource, kOutputPortCount> OutputSources(const Patch& patch);

// Every output with the input that feeds it, the device's default marked with "*":
// "1:3  2:1* ... A:M  B:1*". Each entry takes the same width, so rows line up.
std::string RoutingShortForm(const Patch& patch);
// One output's source in words: "output 2 from input 1 (default)".
std::string OutputSourceInWords(int outputIndex, const OutputSource& source);
// The same for every output, for screen readers and tooltips: "output 1 from input 3, output 2
// from input 1 (default), ...".
std::string RoutingInWords(const Patch& patch);

// The entries in use, in entry order, as "output: patch ch channel" ("4: 12 ch 3").
std::vector<std::string> ChainEntryTexts(const Patch& patch);

// One entry as "output: patch ch channel", empty when the entry is not in use.
std::string ChainEntryText(const Patch& patch, int entry);

// True when the block differs from the empty block in any setting (the three bits of
// byte 13 that hold none are not a setting).
bool ProcessorInUse(const ProcessorBlock& block);

// The block's settings in a few phrases: the channel always, then only what is switched
// on or moved from its resting value ("Channel 3", "Delay 2 repeats, 250 ms", ...).
std::vector<std::string> ProcessorSummary(const ProcessorBlock& block);

// The parts of a block the summary names, in its order; each part is one phrase.
enum class ProcessorPart {
    Channel,
    Shift,
    Delay,
    Filters,
    Crossover,
    Compander,
    Transpose,
    Splits
};
constexpr ProcessorPart kProcessorParts[] = {ProcessorPart::Channel,   ProcessorPart::Shift,
                                             ProcessorPart::Delay,     ProcessorPart::Filters,
                                             ProcessorPart::Crossover, ProcessorPart::Compander,
                                             ProcessorPart::Transpose, ProcessorPart::Splits};
// The part's phrase in the summary, empty when the part is switched off or at rest. With
// evenIfOff the phrase is made from the part's settings all the same, everything the part
// keeps spelled out and "(off)" after what is switched off: "Shift by 3 (off)", "Transpose
// 0", "Filters out nothing".
std::string ProcessorPhrase(const ProcessorBlock& block, ProcessorPart part,
                            bool evenIfOff = false);

// Joins texts with the separator.
std::string Join(const std::vector<std::string>& texts, const std::string& separator);
