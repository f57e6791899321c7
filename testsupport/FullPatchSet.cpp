/*
 * Builds a patch set from index arithmetic alone, so every call gives the same values and a test
 * can work out what any slot should hold.
 */
#include "testsupport/FullPatchSet.h"

#include <string>

PatchSet FullPatchSet(const PortButtonList& inputs, const PortButtonList& outputs) {
    PatchSet set;
    for (size_t p = 0; p < kPatchCount; ++p) {
        Patch& patch = set[p];
        patch.patchName = "PATCH " + std::to_string(p + 1);
        for (size_t o = 0; o < kOutputPortCount; ++o) {
            // With nine inputs, patch index 2 and output index 8 give (8 + 2) % 9 = 1.
            const size_t in = (o + p) % kInputPortCount;
            patch.connections.emplace_back(inputs[in], static_cast<int32_t>(in), outputs[o],
                                           static_cast<int32_t>(o));
        }
        for (size_t i = 0; i < kChainEntryCount; ++i) {
            // Wraps to stay within a byte: patch index 32 starts again at 0.
            patch.chainPatch[i] = std::to_string((p * 8 + i) % 256);
            patch.chainChan[i] = std::to_string(1 + (p + i) % 16);
            patch.chainOutput[i] = static_cast<int32_t>(i);
        }
        for (int k = 0; k < ProcessorBlock::kSize; ++k) {
            patch.procA.setByte(k, static_cast<uint8_t>(p * 5 + static_cast<size_t>(k)));
            patch.procB.setByte(k, static_cast<uint8_t>(250 - p - static_cast<size_t>(k)));
        }
        for (ProcessorBlock* block : {&patch.procA, &patch.procB}) {
            const int at = ProcessorBlock::kAltEchoByte;
            // Must follow the byte loop, which fills all eight bits of this byte.
            block->setByte(
                at, static_cast<uint8_t>(block->byte(at) & ProcessorBlock::kAltEchoFieldMask));
        }
    }
    return set;
}
