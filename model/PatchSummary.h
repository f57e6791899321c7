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

// For each output index, the input index that feeds it, or -1 when nothing does.
std::array<int, kOutputPortCount> FeedingInputs(const Patch& patch);

// Every output with the input that feeds it, "-" for none: "1:3 2:- ... A:M B:-".
std::string RoutingShortForm(const Patch& patch);
// The same in words, for screen readers: "output 1 from input 3, ..., output B unrouted".
std::string RoutingInWords(const Patch& patch);

// The entries in use, in entry order, as "output: patch ch channel" ("4: 12 ch 3").
std::vector<std::string> ChainEntryTexts(const Patch& patch);

// True when the block differs from the empty block in any setting (the three bits of
// byte 13 that hold none are not a setting).
bool ProcessorInUse(const ProcessorBlock& block);

// The block's settings in a few phrases: the channel always, then only what is switched
// on or moved from its resting value ("Channel 3", "Delay 2 repeats, 250 ms", ...).
std::vector<std::string> ProcessorSummary(const ProcessorBlock& block);

// Joins texts with the separator.
std::string Join(const std::vector<std::string>& texts, const std::string& separator);
