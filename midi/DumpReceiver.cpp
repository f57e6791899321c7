/*
 * Judges one MIDI message against the awaited dump and words the reason when it is not that dump.
 * JudgeDumpMessage narrows down step by step: kind of message, missing bytes, maker, header, size,
 * and last the values, read by ReadSysExImage. Each refusal carries a short kind and a full
 * reason, which PassedOver takes to gather repeats into one line per kind. Nothing is kept between
 * two judgements.
 */
#include "midi/DumpReceiver.h"

#include <cstdio>
#include <cstring>

namespace {

std::string HexBytes(const std::vector<uint8_t>& bytes, size_t count) {
    std::string text;
    // Room for a blank, two digits and the closing zero.
    char hex[4];
    for (size_t i = 0; i < count && i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

DumpVerdict Ignore(std::string kind, std::string reason) {
    DumpVerdict verdict;
    verdict.outcome = DumpVerdict::Outcome::Ignored;
    verdict.kind = std::move(kind);
    verdict.reason = std::move(reason);
    return verdict;
}

// The sizes are written out as text here, so they have to be kept equal to what DumpSize returns.
std::string Describe(DumpKind kind) {
    return kind == DumpKind::OnePatch ? "a dump of one patch (91 bytes)"
                                      : "a dump of all 50 patches (4158 bytes)";
}

// The size of the dump that a message of this length could be with bytes lost on the way:
// the smaller dump that is longer than it, when more than half of that dump came. 0 when
// the message is not shorter than a dump by so little.
size_t DumpItFallsShortOf(size_t length) {
    // The smaller size has to come first, as the first one longer than the message decides. 50
    // bytes give 91, since 100 >= 91, but 45 give 0. A whole dump of 91 bytes is measured against
    // 4158 and gives 0, so it is not taken for a broken large one; from 2079 bytes on the answer
    // is 4158.
    for (const size_t size : {kSinglePatchImageSize, kAllPatchesImageSize})
        if (length < size)
            return 2 * length >= size ? size : 0;
    return 0;
}

} // namespace

std::string ByteCount(size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string GroupedNumber(size_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so the positions still to come do not shift: 1234567 becomes 1234,567
    // and then 1,234,567. Three digits or fewer stay as they are.
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

size_t DumpSize(DumpKind kind) {
    return kind == DumpKind::OnePatch ? kSinglePatchImageSize : kAllPatchesImageSize;
}

DumpVerdict JudgeDumpMessage(DumpKind awaited, const MidiMessage& message) {
    const std::string length = ByteCount(message.length);
    switch (message.kind) {
    case MidiMessage::Kind::Short:
        // A default verdict has the outcome Passed, with no kind or reason.
        return {};
    case MidiMessage::Kind::BrokenSysEx:
        return Ignore("SysEx broken off", "SysEx message broken off after " + length +
                                              " by another MIDI message, without its closing F7.");
    case MidiMessage::Kind::LongSysEx:
        return Ignore("SysEx longer than any dump",
                      "SysEx message of " + length + ", longer than any dump of the patch bay.");
    case MidiMessage::Kind::SysEx:
        break;
    }
    const std::vector<uint8_t>& bytes = message.bytes;
    const bool wholeHeader = bytes.size() >= kSysExHeaderSize &&
                             std::memcmp(bytes.data(), kSysExHeader, kSysExHeaderSize) == 0;
    // The maker's identifier is one byte, or three beginning with 00. A dump that lost bytes
    // of its header still begins F0 00 00, and is only a little shorter than a dump.
    const bool makersStart = bytes.size() >= 3 && std::memcmp(bytes.data(), kSysExHeader, 3) == 0;
    // Comes before the tests of maker and size, which would otherwise blame another maker or a
    // wrong size for a dump damaged on the way. With 4150 bytes the text says that 8 bytes are
    // missing and 4150 of 4158 came.
    if (wholeHeader || makersStart) {
        if (const size_t dump = DumpItFallsShortOf(bytes.size())) {
            return Ignore("Dump of the patch bay with bytes missing",
                          "A dump of the patch bay with " + ByteCount(dump - bytes.size()) +
                              " missing: check the cable or the interface. " +
                              std::to_string(bytes.size()) + " of its " + ByteCount(dump) +
                              " came.");
        }
    }
    // Compares the three identifier bytes after F0; a message too short to hold them also counts
    // as another maker's.
    if (bytes.size() < 4 || std::memcmp(bytes.data() + 1, kSysExHeader + 1, 3) != 0)
        return Ignore("SysEx of another maker",
                      "SysEx message of another maker (" + length + ", beginning " +
                          HexBytes(bytes, bytes.size() > 1 && bytes[1] == 0x00 ? 4 : 2) + ").");
    if (!wholeHeader)
        return Ignore("SysEx of this maker that is not a patch dump",
                      "SysEx message of this maker that is not a patch dump (" + length +
                          ", beginning " + HexBytes(bytes, kSysExHeaderSize) + ").");
    // From here the header is right. The other kind of dump gets a reason of its own; a size such
    // as 100 bytes, too long for one patch and far too short for all, falls through to the wrong
    // size.
    if (bytes.size() != DumpSize(awaited)) {
        if (bytes.size() == DumpSize(DumpKind::OnePatch) ||
            bytes.size() == DumpSize(DumpKind::AllPatches)) {
            const DumpKind other =
                awaited == DumpKind::OnePatch ? DumpKind::AllPatches : DumpKind::OnePatch;
            return Ignore(
                other == DumpKind::OnePatch ? "Dump of one patch" : "Dump of all 50 patches",
                "This is " + Describe(other) + "; waiting for " + Describe(awaited) + ".");
        }
        return Ignore("Patch dump of the wrong size", "Patch dump of the wrong size: " + length +
                                                          "; waiting for " + Describe(awaited) +
                                                          ".");
    }
    DumpVerdict verdict;
    try {
        // The reader throws SysExError for contents it refuses. The outcome becomes Accepted only
        // after it returns, so an accepted verdict always has its image.
        verdict.image = ReadSysExImage(bytes, "dump");
    } catch (const SysExError& e) {
        return Ignore("Patch dump with a value the editor cannot take",
                      std::string("Patch dump with a value the editor cannot take: ") + e.what());
    }
    verdict.outcome = DumpVerdict::Outcome::Accepted;
    return verdict;
}

void PassedOver::Add(const std::string& kind, const std::string& reason, int64_t second) {
    // Counted before the search, which returns early when the kind already has a line.
    ++changes_;
    for (Line& line : lines_) {
        // Only the count and the last second change. The line keeps the reason and second of its
        // first message, so a later reason of the same kind is not stored.
        if (line.kind == kind) {
            ++line.count;
            line.lastSecond = second;
            return;
        }
    }
    lines_.push_back({kind, reason, second, second, 1});
}

void PassedOver::Clear() {
    lines_.clear();
    // Counts on instead of starting again at 0, so that a list on screen sees the clearing as a
    // change too.
    ++changes_;
}

std::string PassedOver::Text(const Line& line) {
    std::string text = std::to_string(line.firstSecond) + " s: " + line.firstReason;
    // The first message has its own line of text, so the rest are count - 1: a count of 9999 reads
    // "9,998 more".
    if (line.count > 1)
        text += "\n" + line.kind + ", " + GroupedNumber(line.count - 1) + " more, the last at " +
                std::to_string(line.lastSecond) + " s.";
    return text;
}
