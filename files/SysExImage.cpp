/*
 * Converts between patches and the SysEx dump images that hold one patch or all of them. Building
 * lays down the header, encodes the records behind it and seals the image last, since the checksum
 * covers the records. Reading validates the bytes and returns raw records without touching a patch
 * set, so a rejected file changes no patch; applying the result is a separate step that decodes
 * those records into the set.
 */
#include "files/SysExImage.h"
#include "model/IntText.h"

#include <algorithm>
#include <cstring>

namespace {

Bytes NewImage(size_t size) {
    Bytes image(size, 0);
    std::memcpy(image.data(), kSysExHeader, kSysExHeaderSize);
    return image;
}

// Needs the records in place. In a 91-byte image the checksum lands at index 89, covers indexes 6
// to 88, and the end byte goes to index 90.
void Seal(Bytes& image) {
    const size_t checksumAt = image.size() - 2;
    image[checksumAt] =
        DumpChecksum(image.data() + kSysExHeaderSize, checksumAt - kSysExHeaderSize);
    image.back() = kEndOfExclusive;
}

} // namespace

// Only the low seven bits survive, so wrapping of the 8-bit sum does no harm: a sum of 85h gives
// 7Ah, and no records at all give 7Fh.
uint8_t DumpChecksum(const uint8_t* records, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + records[i]);
    return static_cast<uint8_t>(~sum & 0x7F);
}

// A chain text that is not a number makes the encoder throw ConversionError, so no partial image
// is returned.
Bytes BuildSinglePatchImage(const Patch& patch) {
    Bytes image = NewImage(kSinglePatchImageSize);
    EncodePatchRecord(patch, image.data() + kSysExHeaderSize);
    Seal(image);
    return image;
}

Bytes BuildAllPatchesImage(const PatchSet& patches) {
    Bytes image = NewImage(kAllPatchesImageSize);
    for (size_t p = 0; p < kPatchCount; ++p)
        EncodePatchRecord(patches[p], image.data() + kSysExHeaderSize + kRecordSize * p);
    Seal(image);
    return image;
}

SysExImage ReadSysExImage(const Bytes& bytes, const char* whole) {
    size_t size = bytes.size();
    // Extra bytes are accepted only behind a full dump: 4200 bytes are read as 4158 plus 42
    // trailing, while 92 bytes are refused.
    if (size >= kAllPatchesImageSize)
        size = kAllPatchesImageSize;
    else if (size != kSinglePatchImageSize)
        throw SysExError("The file is " + std::to_string(bytes.size()) +
                         " bytes long. A SysEx patch file holds 91 bytes (one patch) or 4158 "
                         "bytes (all 50 patches).");

    for (size_t i = 0; i < kSysExHeaderSize; ++i)
        if (bytes[i] != kSysExHeader[i])
            throw SysExError("Byte " + std::to_string(i) + " of the " + whole +
                             " does not belong to a patch dump of this device: "
                             "expected " +
                             HexByte(kSysExHeader[i]) + ", found " + HexByte(bytes[i]) + ".");
    if (bytes[size - 1] != kEndOfExclusive)
        throw SysExError("Byte " + std::to_string(size - 1) + " of the " + whole +
                         " should end the dump: expected F7h, found " + HexByte(bytes[size - 1]) +
                         ".");

    SysExImage image;
    // With 6 header bytes and 83 per record, 91 gives 1 and 4158 gives 50.
    const size_t count = (size - kSysExHeaderSize - 2) / kRecordSize;
    image.records.resize(count);
    for (size_t p = 0; p < count; ++p) {
        const size_t offset = kSysExHeaderSize + kRecordSize * p;
        const std::string problem =
            CheckPatchRecord(bytes.data() + offset, static_cast<int>(p + 1), offset, whole);
        if (!problem.empty())
            throw SysExError(problem);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), kRecordSize,
                    image.records[p].begin());
    }
    // A checksum mismatch does not throw; both values go back to the caller to compare.
    image.expectedChecksum = DumpChecksum(bytes.data() + kSysExHeaderSize, count * kRecordSize);
    image.foundChecksum = bytes[size - 2];
    image.trailingBytes = bytes.size() - size;
    bool inMessage = false; // an F0 inside a message that has not ended starts none
    for (size_t i = size; i < bytes.size(); ++i) {
        if (bytes[i] == 0xF0 && !inMessage) {
            ++image.trailingMessages;
            inMessage = true;
        } else if (bytes[i] == kEndOfExclusive) {
            inMessage = false;
        }
    }
    return image;
}

void ApplySysExImage(const SysExImage& image, PatchSet& patches, int currentPatch,
                     const PortButtonList& inputButtons, const PortButtonList& outputButtons) {
    // currentPatch matters only here and must be a valid index into the set; a full dump
    // overwrites patches from the first on.
    if (image.singlePatch()) {
        DecodePatchRecord(patches[static_cast<size_t>(currentPatch)], image.records[0].data(),
                          inputButtons, outputButtons);
        return;
    }
    for (size_t p = 0; p < image.records.size() && p < kPatchCount; ++p)
        DecodePatchRecord(patches[p], image.records[p].data(), inputButtons, outputButtons);
}
