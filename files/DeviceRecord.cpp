/*
 * Converts a patch to and from the fixed byte layout the device uses, and checks such bytes before
 * they are trusted. Encoding and decoding share the layout offsets and the character table, so a
 * change on one side needs its mirror on the other. The check reports the first value out of range
 * as text; decoding reports nothing and reads what it can. The helpers at the top handle single
 * characters, processor blocks and button lookup.
 */
#include "files/DeviceRecord.h"

#include "model/IntText.h"

#include <charconv>
#include <cstdio>
#include <cstring>

// The order is the encoding: space is 0, '0' is 6, 'A' is 16 and 'Z' is 41. Moving a character
// changes every name written or read.
const char kDeviceCharacterSet[] = " !#&-'0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(sizeof(kDeviceCharacterSet) - 1 == kDeviceCharacterCount);

namespace {

// The decimal text of a small number, written into the string in place: opening a file sets
// sixteen such texts per patch, and this spares making a new string for each.
void AssignDecimal(std::string& text, int value) {
    // Twelve characters hold the longest 32-bit value, "-2147483648", so the conversion cannot run
    // out of room. No terminator is needed, as assign takes the end pointer.
    char digits[12];
    text.assign(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

constexpr int kMaxInputIndex = kInputPortCount - 1;

// Number of bytes of the UTF-8 sequence starting at text[i]; a byte that starts no valid
// sequence counts as one character of its own.
size_t CharacterLength(const std::string& text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    // A sequence cut off by the end of the text counts as a single byte, which also keeps the loop
    // below inside the string.
    if (length == 1 || i + length > text.size())
        return 1;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    return length;
}

uint8_t CodeOf(char c) {
    // strchr also finds the terminator, so a null character would otherwise get code 42, one past
    // the set. Lower-case letters are not in the set and become 0, the space.
    const char* at = c == '\0' ? nullptr : std::strchr(kDeviceCharacterSet, c);
    return at ? static_cast<uint8_t>(at - kDeviceCharacterSet) : 0;
}

ProcessorBlock BlockFromRecord(ProcessorBlock target, const uint8_t* bytes) {
    ProcessorBlock source;
    for (int k = 0; k < ProcessorBlock::kSize; ++k)
        source.setByte(k, bytes[k]);
    target = source; // block assignment: the target keeps bits 5..7 of byte 13
    return target;
}

void BlockToRecord(const ProcessorBlock& block, uint8_t* bytes) {
    for (int k = 0; k < ProcessorBlock::kSize; ++k)
        bytes[k] = block.byte(k);
    // Clears the bits of this byte that lie outside the mask, so what the block keeps there stays
    // out of the record.
    bytes[ProcessorBlock::kAltEchoByte] &= ProcessorBlock::kAltEchoFieldMask;
}

QPushButton* ButtonAt(const PortButtonList& buttons, size_t index) {
    return index < buttons.size() ? buttons[index] : nullptr;
}

std::string Problem(int recordNumber, size_t fileOffset, const char* whole, const char* what,
                    const char* expected, int found) {
    char text[256];
    std::snprintf(text, sizeof text, "Record %d, byte %zu of the %s: %s: expected %s, found %d.",
                  recordNumber, fileOffset, whole, what, expected, found);
    return text;
}

} // namespace

DeviceName EncodeDeviceName(const std::string& name) {
    DeviceName codes{};
    size_t position = 0;
    // i counts bytes and position counts characters: "é1" gives codes 0 and 7, though é takes two
    // bytes. Codes never reached stay 0, which pads with spaces.
    for (size_t i = 0; i < name.size() && position < kNameLength; ++position) {
        const size_t length = CharacterLength(name, i);
        codes[position] = length == 1 ? CodeOf(name[i]) : 0;
        i += length;
    }
    return codes;
}

std::string DecodeDeviceName(const uint8_t* codes) {
    std::string name(kNameLength, ' ');
    for (size_t i = 0; i < kNameLength; ++i)
        if (codes[i] < kDeviceCharacterCount)
            name[i] = kDeviceCharacterSet[codes[i]];
    return name;
}

void EncodePatchRecord(const Patch& patch, uint8_t* record) {
    const DeviceName name = EncodeDeviceName(patch.patchName);
    std::memcpy(record, name.data(), kNameLength);
    BlockToRecord(patch.procA, record + kProcABlockOffset);
    BlockToRecord(patch.procB, record + kProcBBlockOffset);

    // An output without a connection keeps 0, the first input. If two connections name one output,
    // the later one wins.
    std::memset(record + kRoutingOffset, 0, kOutputPortCount);
    for (const RoutingConnection& c : patch.connections)
        if (c.outputIndex >= 0 && c.outputIndex < kOutputPortCount)
            record[kRoutingOffset + static_cast<size_t>(c.outputIndex)] =
                static_cast<uint8_t>(c.inputIndex);

    // Covers both switch bytes and all eight entries, up to the first processor block. The
    // reserved byte before them is not written here.
    std::memset(record + kChainFlagsOffset, 0, 2 + 2 * kChainEntryCount);
    for (size_t i = 0; i < kChainEntryCount; ++i) {
        const int32_t g = patch.chainOutput[i];
        if (g == kChainEntryUnused)
            continue;
        // The output picks the slot, not the entry's position, so an entry 0 feeding output 5 is
        // decoded as entry 5. Two entries with the same output share a slot, and the later one
        // stays.
        const auto slot = static_cast<size_t>(g & 7);
        record[kChainFlagsOffset + slot / 4] |= static_cast<uint8_t>(1u << (slot & 3));
        record[kChainSlotsOffset + 2 * slot + 1] =
            static_cast<uint8_t>(StrToInt(patch.chainPatch[i]) & 0xFF);
        // Channels are stored less one, beside the slot: channel 10 on slot 5 gives 0x59. Channel
        // 17 wraps to 1. Subtracting in 64 bits keeps the lowest 32-bit value from overflowing.
        const int32_t channel = StrToInt(patch.chainChan[i]);
        record[kChainSlotsOffset + 2 * slot] =
            static_cast<uint8_t>(((static_cast<int64_t>(channel) - 1) & 0x0F) | (slot << 4));
    }
}

void DecodePatchRecord(Patch& patch, const uint8_t* record, const PortButtonList& inputButtons,
                       const PortButtonList& outputButtons) {
    // The record pads a name to ten characters with spaces; the patch holds the name
    // without them, as the user typed it, and writing it pads it again.
    patch.patchName = DecodeDeviceName(record);
    // For a name of spaces alone the search returns npos, and adding 1 wraps to 0, so the whole
    // name is erased.
    patch.patchName.erase(patch.patchName.find_last_not_of(' ') + 1);

    patch.connections.clear();
    // Outputs that were unconnected when encoded come back with an explicit connection to input 0.
    for (size_t o = 0; o < kOutputPortCount; ++o) {
        const uint8_t input = record[kRoutingOffset + o];
        patch.connections.emplace_back(ButtonAt(inputButtons, input), input,
                                       ButtonAt(outputButtons, o), static_cast<int32_t>(o));
    }

    for (size_t j = 0; j < kChainEntryCount; ++j) {
        patch.chainPatch[j].clear();
        patch.chainChan[j].clear();
        patch.chainOutput[j] = kChainEntryUnused;
        if (!((record[kChainFlagsOffset + j / 4] >> (j & 3)) & 1))
            continue;
        const uint8_t first = record[kChainSlotsOffset + 2 * j];
        AssignDecimal(patch.chainPatch[j], record[kChainSlotsOffset + 2 * j + 1]);
        AssignDecimal(patch.chainChan[j], (first & 0x0F) + 1);
        // Only the grids 0..7 exist; CheckPatchRecord refuses anything above.
        patch.chainOutput[j] = (first >> 4) & 7;
    }

    // The present block is passed in because some of its bits survive the assignment.
    patch.procA = BlockFromRecord(patch.procA, record + kProcABlockOffset);
    patch.procB = BlockFromRecord(patch.procB, record + kProcBBlockOffset);
}

std::string CheckPatchRecord(const uint8_t* record, int patchNumber, size_t fileOffset,
                             const char* whole) {
    // The ranges in the messages are plain text and must be changed along with the constants they
    // describe.
    for (size_t i = 0; i < kNameLength; ++i)
        if (record[i] >= kDeviceCharacterCount)
            return Problem(patchNumber, fileOffset + i, whole, "name character code", "0 to 41",
                           record[i]);
    for (size_t o = 0; o < kOutputPortCount; ++o)
        if (record[kRoutingOffset + o] > kMaxInputIndex)
            return Problem(patchNumber, fileOffset + kRoutingOffset + o, whole,
                           "input index of a routing byte", "0 to 8", record[kRoutingOffset + o]);
    // Entries whose switch is off are skipped, whatever their bytes hold.
    for (size_t j = 0; j < kChainEntryCount; ++j) {
        const size_t at = kChainSlotsOffset + 2 * j;
        if (((record[kChainFlagsOffset + j / 4] >> (j & 3)) & 1) && (record[at] >> 4) > 7)
            return Problem(patchNumber, fileOffset + at, whole,
                           "output slot of a patch-chain entry", "0 to 7", record[at] >> 4);
    }
    return {};
}
