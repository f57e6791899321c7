// Fuzz target for the SysEx image reader and, through it, the device record decoder.
// Properties beyond "no crash":
//  - an accepted image holds only records that keep to the layout;
//  - a decoded record encodes to the same bytes, less what the device record does not
//    carry (reserved byte 20, chain flag bits 4..7, unused chain slots, bits 5..7 of each
//    block's byte 13), whenever its chain slots name their own outputs;
//  - saving what was read and reading it again converges: the second save is identical.

#include "files/SysExImage.h"

#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

DeviceRecord Canonical(const DeviceRecord& in) {
    DeviceRecord r = in;
    r[20] = 0;
    r[21] &= 0x0F;
    r[22] &= 0x0F;
    for (size_t g = 0; g < 8; ++g)
        if (!((r[21 + g / 4] >> (g & 3)) & 1))
            r[23 + 2 * g] = r[24 + 2 * g] = 0;
    r[kProcABlockOffset + 13] &= 0x1F;
    r[kProcBBlockOffset + 13] &= 0x1F;
    return r;
}

bool SlotsNameTheirOwnOutputs(const DeviceRecord& r) {
    for (size_t g = 0; g < 8; ++g)
        if (((r[21 + g / 4] >> (g & 3)) & 1) && (r[23 + 2 * g] >> 4) != g)
            return false;
    return true;
}

Bytes Resave(const SysExImage& image) {
    PatchSet set;
    ApplySysExImage(image, set, 0, {}, {});
    return image.singlePatch() ? BuildSinglePatchImage(set[0]) : BuildAllPatchesImage(set);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SysExImage image;
    try {
        image = ReadSysExImage(Bytes(data, data + size));
    } catch (const SysExError&) {
        return 0;
    }
    Check(image.records.size() == 1 || image.records.size() == kPatchCount);
    for (size_t p = 0; p < image.records.size(); ++p) {
        const DeviceRecord& record = image.records[p];
        Check(CheckPatchRecord(record.data(), 1, 0).empty());
        Patch patch;
        DecodePatchRecord(patch, record.data(), {}, {});
        Check(patch.connections.size() == kOutputPortCount);
        for (int32_t g : patch.chainOutput)
            Check(g == kChainEntryUnused || (g >= 0 && g <= 7));
        DeviceRecord again{};
        EncodePatchRecord(patch, again.data());
        if (SlotsNameTheirOwnOutputs(record))
            Check(again == Canonical(record));
    }

    const Bytes first = Resave(image);
    const SysExImage reread = ReadSysExImage(first);
    Check(reread.checksumMatches());
    Check(reread.records.size() == image.records.size());
    Check(Resave(reread) == first);
    return 0;
}
