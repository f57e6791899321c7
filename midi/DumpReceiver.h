#pragma once
// Waits for one dump of the patch bay among whatever MIDI messages arrive, and checks each
// SysEx message with the same reader as File > Open.

#include "files/SysExImage.h"
#include "midi/MidiStream.h"

#include <cstdint>
#include <string>
#include <vector>

enum class DumpKind {
    OnePatch,   // 91 bytes
    AllPatches, // 4158 bytes
};

size_t DumpSize(DumpKind kind);

struct DumpVerdict {
    enum class Outcome {
        Accepted, // image holds a dump of the awaited kind; only its checksum may be off
        Ignored,  // a SysEx message that is not the awaited dump; reason says why
        Passed,   // a short message: not a dump, not worth a line of its own
    };
    Outcome outcome = Outcome::Passed;
    SysExImage image;
    std::string reason;
    // What kind of message it was, in a few words ("SysEx of another maker"): messages of
    // one kind share a line in the list of what was passed over.
    std::string kind;
};

DumpVerdict JudgeDumpMessage(DumpKind awaited, const MidiMessage& message);

// "1 byte", "4158 bytes".
std::string ByteCount(size_t count);
// 9998 as "9,998".
std::string GroupedNumber(size_t number);

// What a wait passed over, one line per kind of message in the order the kinds first came:
// the first message of a kind with its full reason, then how many more of that kind came.
// A flood of one kind is one line, however long it lasts.
class PassedOver {
  public:
    struct Line {
        std::string kind;
        std::string firstReason;
        int64_t firstSecond = 0;
        int64_t lastSecond = 0;
        size_t count = 0;
    };

    // A message of that kind, passed over at that second of the wait.
    void Add(const std::string& kind, const std::string& reason, int64_t second);
    void Clear();

    const std::vector<Line>& Lines() const { return lines_; }
    // "3 s: SysEx message of another maker (6 bytes, beginning F0 43)." and, once more came,
    // a second line "SysEx of another maker, 9,998 more, the last at 5 s."
    static std::string Text(const Line& line);
    // Grows by one with every message added: the list on screen is behind when it differs.
    uint64_t Changes() const { return changes_; }

  private:
    std::vector<Line> lines_;
    uint64_t changes_ = 0;
};
