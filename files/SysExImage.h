#pragma once
// The device's SysEx dump files: one patch (91 bytes) or all 50 patches (4158 bytes).

#include "files/DeviceRecord.h"
#include "model/PatchSet.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

constexpr size_t kSysExHeaderSize = 6;
constexpr size_t kSinglePatchImageSize = kSysExHeaderSize + kRecordSize + 2;              // 91
constexpr size_t kAllPatchesImageSize = kSysExHeaderSize + kPatchCount * kRecordSize + 2; // 4158
constexpr uint8_t kSysExHeader[kSysExHeaderSize] = {0xF0, 0x00, 0x00, 0x07, 0x0E, 0x01};
constexpr uint8_t kEndOfExclusive = 0xF7;

using Bytes = std::vector<uint8_t>;

// 127 minus the sum of the record bytes modulo 128.
uint8_t DumpChecksum(const uint8_t* records, size_t count);

// Raise ConversionError when a chain text of a patch in use is not a whole number.
Bytes BuildSinglePatchImage(const Patch& patch);
Bytes BuildAllPatchesImage(const PatchSet& patches);

// Raised when bytes are not an image the editor can load; the message says why.
class SysExError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A validated image: its records keep to the layout. Only the checksum may be off.
struct SysExImage {
    std::vector<DeviceRecord> records; // 1 or 50
    uint8_t expectedChecksum = 0;      // computed from the records
    uint8_t foundChecksum = 0;         // as stored in the file
    // What follows the all-patches image in longer bytes, left out of the image: how many
    // bytes, and how many SysEx messages begin among them.
    size_t trailingBytes = 0;
    size_t trailingMessages = 0;

    bool singlePatch() const { return records.size() == 1; }
    bool checksumMatches() const { return expectedChecksum == foundChecksum; }
};

// 91 bytes are one record; 4158 bytes or more are the all-patches image taken by its first
// 4158 bytes, with what follows counted in trailingBytes and trailingMessages. Any other size, a
// wrong header or end byte, or a record outside the layout raises SysExError. A checksum mismatch
// is not an error here: see checksumMatches(). Messages place a byte in "the file" or in what
// `whole` names instead, such as "dump".
SysExImage ReadSysExImage(const Bytes& bytes, const char* whole = "file");

// Decodes a single-patch image into the current patch, an all-patches image into all 50.
void ApplySysExImage(const SysExImage& image, PatchSet& patches, int currentPatch,
                     const PortButtonList& inputButtons, const PortButtonList& outputButtons);
