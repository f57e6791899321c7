#include "files/PatchComparison.h"

#include "files/DeviceRecord.h"
#include "model/IntText.h"
#include "model/PatchSummary.h"

#include <optional>

namespace {

// The entry the record keeps for a patch-chain output: the last one naming that output.
std::optional<int> ChainEntryFor(const Patch& patch, int output) {
    std::optional<int> found;
    for (int i = 0; i < kChainEntryCount; ++i)
        if (patch.chainOutput[static_cast<size_t>(i)] == output)
            found = i;
    return found;
}

// The bytes the record keeps for an entry; the texts themselves when they are not numbers.
std::string ChainEntryValue(const Patch& patch, std::optional<int> entry) {
    if (!entry)
        return {};
    const auto i = static_cast<size_t>(*entry);
    try {
        return std::to_string(StrToInt(patch.chainPatch[i]) & 0xFF) + "/" +
               std::to_string((StrToInt(patch.chainChan[i]) - 1) & 0x0F);
    } catch (const ConversionError&) {
        return patch.chainPatch[i] + "/" + patch.chainChan[i] + "/text";
    }
}

// The record the device would keep; none when a chain text is not a number.
std::optional<DeviceRecord> Record(const Patch& patch) {
    DeviceRecord record{};
    try {
        EncodePatchRecord(patch, record.data());
    } catch (const ConversionError&) {
        return std::nullopt;
    }
    return record;
}

void CompareProcessors(const char* what, const ProcessorBlock& a, const ProcessorBlock& b,
                       std::vector<PatchDifference>& differences) {
    const size_t before = differences.size();
    for (ProcessorPart part : kProcessorParts) {
        const std::string fullA = ProcessorPhrase(a, part, true);
        const std::string fullB = ProcessorPhrase(b, part, true);
        if (fullA == fullB)
            continue;
        // Where the summaries already tell the sides apart, a side shows its summary phrase;
        // a side that is switched off, or the settings behind a switch, show in full.
        const std::string shortA = ProcessorPhrase(a, part);
        const std::string shortB = ProcessorPhrase(b, part);
        const bool summariesDiffer = shortA != shortB;
        differences.push_back({what, summariesDiffer && !shortA.empty() ? shortA : fullA,
                               summariesDiffer && !shortB.empty() ? shortB : fullB});
    }
    if (differences.size() > before)
        return;
    // Bits no part reads (a foreign dump may set them): named by their place in the block,
    // so that no difference goes unsaid. The spare bits of the echo byte are no setting.
    for (int k = 0; k < ProcessorBlock::kSize; ++k) {
        const uint8_t mask =
            k == ProcessorBlock::kAltEchoByte ? ProcessorBlock::kAltEchoFieldMask : uint8_t{0xFF};
        const uint8_t x = a.byte(k) & mask;
        const uint8_t y = b.byte(k) & mask;
        if (x != y)
            differences.push_back({what, "byte " + std::to_string(k + 1) + ": " + HexByte(x),
                                   "byte " + std::to_string(k + 1) + ": " + HexByte(y)});
    }
}

} // namespace

std::string ShownPatchName(const Patch& patch) {
    std::string name = patch.patchName;
    name.erase(name.find_last_not_of(' ') + 1);
    return name.empty() ? "(no name)" : name;
}

std::vector<PatchDifference> PatchDifferences(const Patch& ours, const Patch& theirs) {
    const std::optional<DeviceRecord> recordA = Record(ours);
    const std::optional<DeviceRecord> recordB = Record(theirs);
    if (recordA && recordB && *recordA == *recordB)
        return {};

    std::vector<PatchDifference> differences;
    if (EncodeDeviceName(ours.patchName) != EncodeDeviceName(theirs.patchName))
        differences.push_back({"Name", ShownPatchName(ours), ShownPatchName(theirs)});

    const auto sourcesA = OutputSources(ours);
    const auto sourcesB = OutputSources(theirs);
    for (int o = 0; o < kOutputPortCount; ++o) {
        const OutputSource& a = sourcesA[static_cast<size_t>(o)];
        const OutputSource& b = sourcesB[static_cast<size_t>(o)];
        if (a.input != b.input)
            differences.push_back(
                {"Routing", OutputSourceInWords(o, a), OutputSourceInWords(o, b)});
    }

    for (int o = 0; o < kChainEntryCount; ++o) {
        const std::optional<int> a = ChainEntryFor(ours, o);
        const std::optional<int> b = ChainEntryFor(theirs, o);
        if (ChainEntryValue(ours, a) == ChainEntryValue(theirs, b))
            continue;
        differences.push_back({"Patch chain", a ? ChainEntryText(ours, *a) : "none",
                               b ? ChainEntryText(theirs, *b) : "none"});
    }

    CompareProcessors("Processor A", ours.procA, theirs.procA, differences);
    CompareProcessors("Processor B", ours.procB, theirs.procB, differences);

    return differences;
}

SetDifferences CompareSets(const PatchSet& ours, const PatchSet& theirs) {
    SetDifferences differences;
    for (size_t p = 0; p < kPatchCount; ++p)
        differences[p] = PatchDifferences(ours[p], theirs[p]);
    return differences;
}

int DifferingPatchCount(const SetDifferences& differences) {
    int count = 0;
    for (const auto& patch : differences)
        count += patch.empty() ? 0 : 1;
    return count;
}
