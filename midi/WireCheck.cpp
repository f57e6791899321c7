/*
 * Finds the bytes of a dump image that do not fit into seven bits and puts them into words for the
 * user. FindUnsendableValues walks the records, and Describe turns a byte's place in its record
 * into a field name and a value. DescribeUnsendableValues makes one message of the list, naming
 * the first value and counting the rest.
 */
#include "midi/WireCheck.h"

#include "processor/ProcessorBlock.h"

#include <cstdio>

namespace {

// Block byte k and whether it holds a signed value.
struct BlockField {
    const char* name;
    bool isSigned;
};
// Indexed by the byte's place in the block, so the order matters: a shifted entry would name the
// wrong field, and a missing one would leave a null name at the end.
const BlockField kBlockFields[ProcessorBlock::kSize] = {
    {"processing channel", false},     {"mode switches", false},
    {"delay repeats", false},          {"filter switches", false},
    {"split note 1", false},           {"split note 2", false},
    {"split note 3", false},           {"split channel 1", false},
    {"split channel 2", false},        {"split channel 3", false},
    {"split channel 4", false},        {"delay time (low byte)", false},
    {"delay time (high byte)", false}, {"alternate echo channel", false},
    {"velocity offset", true},         {"compander ratio", false},
    {"compander level", false},        {"shift from note", false},
    {"shift to note", false},          {"transposition", true},
    {"crossover threshold", false},    {"crossover channel", false},
};

// The tests go up through the record, each relying on the ones before it having failed, so a new
// field must be put in by its offset.
UnsendableValue Describe(size_t recordOffset, uint8_t stored) {
    UnsendableValue v;
    v.stored = stored;
    v.value = stored;
    if (recordOffset < kRoutingOffset) {
        v.field = "name character " + std::to_string(recordOffset + 1);
    } else if (recordOffset < kReservedOffset) {
        v.field = "routing byte of output " + std::to_string(recordOffset - kRoutingOffset + 1);
    } else if (recordOffset == kReservedOffset) {
        v.field = "reserved byte";
    } else if (recordOffset < kChainSlotsOffset) {
        v.field = "patch-chain switches of outputs " +
                  std::string(recordOffset == kChainFlagsOffset ? "1 to 4" : "5 to 8");
    } else if (recordOffset < kProcABlockOffset) {
        // Each output has two bytes, channel byte first. Offset 5 gives slot 2 and remainder 1:
        // the patch number of output 3.
        const size_t slot = (recordOffset - kChainSlotsOffset) / 2;
        const bool second = (recordOffset - kChainSlotsOffset) % 2 == 1;
        v.field = "patch-chain entry of output " + std::to_string(slot + 1) +
                  (second ? ": patch number" : ": channel byte");
    } else {
        const bool a = recordOffset < kProcBBlockOffset;
        const size_t k = recordOffset - (a ? kProcABlockOffset : kProcBBlockOffset);
        const BlockField& field = kBlockFields[k];
        v.field = std::string("processor ") + (a ? "A " : "B ") + field.name;
        // A stored FEh is shown as -2; an unsigned field would show 254.
        if (field.isSigned)
            v.value = static_cast<int8_t>(stored);
    }
    return v;
}

} // namespace

std::vector<UnsendableValue> FindUnsendableValues(const Bytes& image, int firstPatchNumber) {
    std::vector<UnsendableValue> found;
    // Also keeps the subtraction below from wrapping round on a very short image.
    if (image.size() < kSysExHeaderSize + 2)
        return found;
    // The records; the checksum always has bit 7 clear.
    const size_t end = image.size() - 2;
    // Stops before the closing F7h, which is above 7Fh itself and would be reported for each
    // image.
    for (size_t i = kSysExHeaderSize; i < end; ++i) {
        if (image[i] < 0x80)
            continue;
        // The remainder is the place in the record, the quotient the record: a byte in the second
        // one belongs to firstPatchNumber + 1.
        const size_t inRecords = i - kSysExHeaderSize;
        UnsendableValue v = Describe(inRecords % kRecordSize, image[i]);
        v.patchNumber = firstPatchNumber + static_cast<int>(inRecords / kRecordSize);
        v.imageOffset = i;
        found.push_back(v);
    }
    return found;
}

std::string DescribeUnsendableValues(const std::vector<UnsendableValue>& values) {
    if (values.empty())
        return {};
    const UnsendableValue& v = values.front();
    char text[512];
    std::snprintf(text, sizeof text,
                  "Nothing was sent. Patch %d holds a value that a MIDI dump cannot carry: its %s "
                  "is %d (byte %02Xh).",
                  v.patchNumber, v.field.c_str(), v.value, v.stored);
    std::string message = text;
    // The value named above is not counted again: three values give "2 more values are".
    if (values.size() > 1)
        message += " " + std::to_string(values.size() - 1) +
                   (values.size() == 2 ? " more value is" : " more values are") +
                   " outside that range too.";
    message += "\n\nA dump carries only bytes from 0 to 127 (00h to 7Fh). Change the value "
               "and send again; Save still writes it to a file.";
    return message;
}
