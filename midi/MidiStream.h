#pragma once
// Turns MIDI bytes as they arrive (in whatever pieces the driver gives) into whole messages:
// a SysEx message from F0 to F7, and short messages (channel messages, clock, active
// sensing and the rest), which a dump receiver only counts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct MidiMessage {
    enum class Kind {
        SysEx,       // F0 .. F7, whole
        BrokenSysEx, // a status byte other than real-time came before the F7
        LongSysEx,   // longer than the assembler keeps; bytes holds only its start
        Short,       // any other message; bytes holds its status byte
    };
    Kind kind = Kind::Short;
    std::vector<uint8_t> bytes;
    size_t length = 0; // bytes the message had on the wire
};

// What a short message is, from its status byte: "clock", "note on", "active sensing".
const char* ShortMessageName(uint8_t status);

class MidiMessageAssembler {
  public:
    // A SysEx message longer than maxSysEx bytes is reported as LongSysEx, so a stream
    // without F7 cannot eat up memory.
    explicit MidiMessageAssembler(size_t maxSysEx = 65536) : maxSysEx_(maxSysEx) {}

    void Feed(const uint8_t* data, size_t size, const std::function<void(MidiMessage)>& out);
    // Forgets a SysEx message that has begun: the listener starts afresh.
    void Reset();

    // The SysEx message begun and not ended yet: its length so far (0 when none) and its
    // first bytes, as many as the assembler keeps.
    size_t PendingLength() const { return inSysEx_ ? sysExLength_ : 0; }
    const std::vector<uint8_t>& PendingBytes() const { return sysEx_; }

  private:
    void EndSysEx(MidiMessage::Kind kind, const std::function<void(MidiMessage)>& out);

    size_t maxSysEx_;
    bool inSysEx_ = false;
    std::vector<uint8_t> sysEx_;
    size_t sysExLength_ = 0;
};
