#pragma once
// The device's 83-byte form of one patch, and names in its 42-character set.

#include "model/Patch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The record's layout: name codes, one routing byte per output, a reserved byte, the
// patch-chain switches (two bytes of four outputs), eight two-byte chain entries, and the
// two 22-byte processor blocks.
constexpr size_t kRecordSize = 83;
constexpr size_t kNameLength = 10;
constexpr size_t kRoutingOffset = 10;
constexpr size_t kReservedOffset = 20;
constexpr size_t kChainFlagsOffset = 21;
constexpr size_t kChainSlotsOffset = 23;
constexpr size_t kProcABlockOffset = 39;
constexpr size_t kProcBBlockOffset = 61;

// Code n of a name byte is the character at position n.
extern const char kDeviceCharacterSet[];
constexpr int kDeviceCharacterCount = 42;

using DeviceName = std::array<uint8_t, kNameLength>;
using DeviceRecord = std::array<uint8_t, kRecordSize>;

// The first ten characters (UTF-8 code points) of the name as device codes; a character
// outside the set becomes a space, however many bytes it takes; short names are padded.
DeviceName EncodeDeviceName(const std::string& name);
// Always ten characters, trailing spaces included. Codes outside the set read as spaces.
std::string DecodeDeviceName(const uint8_t* codes);

// Writes the record of the patch into a buffer the caller has cleared. Raises
// ConversionError on a chain entry in use whose texts are not whole numbers.
void EncodePatchRecord(const Patch& patch, uint8_t* record);
// Replaces name, routing (exactly ten connections, one per output), chain entries and both
// blocks of the patch with what the record holds; the name without the spaces that pad it
// to ten characters. The record should have passed
// CheckPatchRecord; indexes without a button get a null button.
void DecodePatchRecord(Patch& patch, const uint8_t* record, const PortButtonList& inputButtons,
                       const PortButtonList& outputButtons);

// Empty when the record keeps to the layout the editor works with (name codes 0..41,
// input indexes 0..8, chain slots in use naming output slots 0..7); otherwise a message
// saying which patch, which byte of the file (or of what `whole` names), and what was
// expected and found.
std::string CheckPatchRecord(const uint8_t* record, int patchNumber, size_t fileOffset,
                             const char* whole = "file");
