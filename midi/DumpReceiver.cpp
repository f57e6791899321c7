#include "midi/DumpReceiver.h"

#include <cstdio>
#include <cstring>

namespace {

std::string HexBytes(const std::vector<uint8_t>& bytes, size_t count) {
    std::string text;
    char hex[4];
    for (size_t i = 0; i < count && i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

DumpVerdict Ignore(std::string reason) {
    DumpVerdict verdict;
    verdict.outcome = DumpVerdict::Outcome::Ignored;
    verdict.reason = std::move(reason);
    return verdict;
}

std::string Describe(DumpKind kind) {
    return kind == DumpKind::OnePatch ? "a dump of one patch (91 bytes)"
                                      : "a dump of all 50 patches (4158 bytes)";
}

} // namespace

size_t DumpSize(DumpKind kind) {
    return kind == DumpKind::OnePatch ? kSinglePatchImageSize : kAllPatchesImageSize;
}

DumpVerdict JudgeDumpMessage(DumpKind awaited, const MidiMessage& message) {
    const std::string length = std::to_string(message.length) + " bytes";
    switch (message.kind) {
    case MidiMessage::Kind::Short:
        return {};
    case MidiMessage::Kind::BrokenSysEx:
        return Ignore("SysEx message broken off after " + length +
                      " by another MIDI message, without its closing F7.");
    case MidiMessage::Kind::LongSysEx:
        return Ignore("SysEx message of " + length + ", longer than any dump of the patch bay.");
    case MidiMessage::Kind::SysEx:
        break;
    }
    const std::vector<uint8_t>& bytes = message.bytes;
    // Whose message is it? The maker's identifier is one byte, or three beginning with 00.
    if (bytes.size() < 4 || std::memcmp(bytes.data() + 1, kSysExHeader + 1, 3) != 0)
        return Ignore("SysEx message of another maker (" + length + ", beginning " +
                      HexBytes(bytes, bytes.size() > 1 && bytes[1] == 0x00 ? 4 : 2) + ").");
    if (bytes.size() < kSysExHeaderSize ||
        std::memcmp(bytes.data(), kSysExHeader, kSysExHeaderSize) != 0)
        return Ignore("SysEx message of this maker that is not a patch dump (" + length +
                      ", beginning " + HexBytes(bytes, kSysExHeaderSize) + ").");
    if (bytes.size() != DumpSize(awaited)) {
        if (bytes.size() == DumpSize(DumpKind::OnePatch) ||
            bytes.size() == DumpSize(DumpKind::AllPatches)) {
            const DumpKind other =
                awaited == DumpKind::OnePatch ? DumpKind::AllPatches : DumpKind::OnePatch;
            return Ignore("This is " + Describe(other) + "; waiting for " + Describe(awaited) +
                          ".");
        }
        return Ignore("Patch dump of the wrong size: " + length + "; waiting for " +
                      Describe(awaited) + ".");
    }
    DumpVerdict verdict;
    try {
        verdict.image = ReadSysExImage(bytes, "dump");
    } catch (const SysExError& e) {
        return Ignore(std::string("Patch dump with a value the editor cannot take: ") + e.what());
    }
    verdict.outcome = DumpVerdict::Outcome::Accepted;
    return verdict;
}
