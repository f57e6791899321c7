#pragma once
// What differs between two patches as the device would hold them, and between two sets
// patch by patch, in the words the patch list and the patch sheet use.

#include "model/PatchSet.h"

#include <array>
#include <string>
#include <vector>

// One difference: what it is about ("Name", "Routing", "Patch chain", "Processor A",
// "Processor B") and how each side has it.
struct PatchDifference {
    std::string what;
    std::string ours;
    std::string theirs;

    bool operator==(const PatchDifference& o) const {
        return what == o.what && ours == o.ours && theirs == o.theirs;
    }
};

// Empty when the device would hold the same record for both. Otherwise one difference per
// name, per output fed from another input, per output whose patch-chain entry differs, and
// per processor part (channel, shift, delay, filters, crossover, compander, transpose,
// splits) whose settings differ. A part that is switched off on a side is spelled out with
// "(off)", so settings kept behind a switch show too. Bits of a block no part reads are named
// by their place in the block.
std::vector<PatchDifference> PatchDifferences(const Patch& ours, const Patch& theirs);

// For each patch, what differs.
using SetDifferences = std::array<std::vector<PatchDifference>, kPatchCount>;
SetDifferences CompareSets(const PatchSet& ours, const PatchSet& theirs);

// How many patches differ.
int DifferingPatchCount(const SetDifferences& differences);

// The patch's name as the list and the sheet show it: "(no name)" when it has none.
std::string ShownPatchName(const Patch& patch);
