#pragma once
// The synth definition file: the names and MIDI channels of the synths on the numbered
// ports, one text line per port.

#include <array>
#include <optional>
#include <string>
#include <vector>

constexpr int kSynthInputCount = 6;
constexpr int kSynthOutputCount = 8;

// The 28 texts of the main window's synth-name and channel boxes; element i is port i+1.
struct SynthTexts {
    std::array<std::string, kSynthInputCount> synthIn;
    std::array<std::string, kSynthInputCount> chanIn;
    std::array<std::string, kSynthOutputCount> synthOut;
    std::array<std::string, kSynthOutputCount> chanOut;

    bool operator==(const SynthTexts& o) const {
        return synthIn == o.synthIn && chanIn == o.chanIn && synthOut == o.synthOut &&
               chanOut == o.chanOut;
    }
    bool operator!=(const SynthTexts& o) const { return !(*this == o); }
};

// Texts are UTF-8 throughout. The file is written in UTF-8.

// Far larger than any synth definition file; the file commands refuse bigger files.
constexpr long long kMaxSynthDefinitionFileSize = 1024 * 1024;

// The 14 port lines, inputs 1..6 then outputs 1..8, each ending in CR LF.
std::string FormatSynthDefinition(const SynthTexts& texts);

// The file's bytes as UTF-8 text: bytes that are valid UTF-8 are taken as they are (less a
// leading byte order mark); otherwise the file is read as Windows-1252, so that every byte
// keeps its character and nothing is replaced.
std::string SynthDefinitionText(const std::string& bytes);

// One port line's effect: the boxes of input or output `port` (0-based) get these texts.
struct SynthAssignment {
    bool output = false;
    int port = 0;
    std::string name;
    std::string channel;

    bool operator==(const SynthAssignment& o) const {
        return output == o.output && port == o.port && name == o.name && channel == o.channel;
    }
};

struct SynthDefinitionParse {
    // In file order; a later line for the same port wins when applied in order.
    std::vector<SynthAssignment> assignments;
    // Set when reading stopped at a port line whose port character is not a digit; the
    // assignments before it still apply.
    std::optional<std::string> error;
};

// Reads the file's bytes (see SynthDefinitionText) piece by piece, in time linear in their
// length. The limits of a piece (4156 characters) and of a channel text (99 characters)
// count characters, never bytes, so no character is cut.
SynthDefinitionParse ParseSynthDefinition(const std::string& bytes);

// Applies the assignments in order.
void ApplySynthAssignments(const std::vector<SynthAssignment>& assignments, SynthTexts& texts);
