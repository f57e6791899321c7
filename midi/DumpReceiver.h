#pragma once
// Waits for one dump of the patch bay among whatever MIDI messages arrive, and checks each
// SysEx message with the same reader as File > Open.

#include "files/SysExImage.h"
#include "midi/MidiStream.h"

#include <string>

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
};

DumpVerdict JudgeDumpMessage(DumpKind awaited, const MidiMessage& message);
