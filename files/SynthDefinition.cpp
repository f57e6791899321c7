#include "files/SynthDefinition.h"

#include "toolkit/IntText.h"

#include <algorithm>

namespace {

// A line is read into a buffer of this size, so at most one less, its line break included,
// comes in at a time; a longer line arrives as several pieces.
constexpr size_t kLineBufferSize = 4157;
constexpr size_t kMaxChannelLength = 99;

// Text mode: a carriage return directly before a line feed belongs to the line break.
std::string WithoutCarriageReturns(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    return text;
}

bool StartsWith(const std::string& line, const char* prefix) {
    return line.rfind(prefix, 0) == 0;
}

// Handles one piece; returns false when reading must stop (error set).
bool ReadPortLine(const std::string& line, SynthDefinitionParse& parse) {
    bool output;
    size_t prefix;
    if (StartsWith(line, "IN")) {
        output = false;
        prefix = 2;
    } else if (StartsWith(line, "OUT")) {
        output = true;
        prefix = 3;
    } else {
        return true;
    }
    int port;
    try {
        port = StrToInt(line.substr(prefix, 1));
    } catch (const ConversionError& e) {
        parse.error = e.what();
        return false;
    }
    const size_t comma = line.rfind(',');
    if (comma == std::string::npos)
        return true;
    const int portCount = output ? kSynthOutputCount : kSynthInputCount;
    if (port < 1 || port > portCount)
        return true; // no box for this port
    const size_t nameStart = prefix + 2;
    SynthAssignment a;
    a.output = output;
    a.port = port - 1;
    a.name = comma > nameStart ? line.substr(nameStart, comma - nameStart) : std::string();
    a.channel = line.substr(comma + 1, kMaxChannelLength);
    parse.assignments.push_back(std::move(a));
    return true;
}

void AppendLine(std::string& out, const char* kind, int port, const std::string& name,
                const std::string& channel) {
    out += kind;
    out += std::to_string(port);
    out += ':';
    out += name;
    out += ',';
    out += channel;
    out += "\r\n";
}

} // namespace

std::string FormatSynthDefinition(const SynthTexts& texts) {
    std::string out;
    for (size_t d = 0; d < kSynthInputCount; ++d)
        AppendLine(out, "IN", static_cast<int>(d + 1), texts.synthIn[d], texts.chanIn[d]);
    for (size_t d = 0; d < kSynthOutputCount; ++d)
        AppendLine(out, "OUT", static_cast<int>(d + 1), texts.synthOut[d], texts.chanOut[d]);
    return out;
}

SynthDefinitionParse ParseSynthDefinition(const std::string& bytes) {
    const std::string text = WithoutCarriageReturns(bytes);
    SynthDefinitionParse parse;
    size_t at = 0;
    while (at < text.size()) {
        const size_t lineFeed = text.find('\n', at);
        const size_t lineEnd = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
        const size_t pieceLength = std::min(lineEnd - at, kLineBufferSize - 1);
        std::string piece = text.substr(at, pieceLength);
        at += pieceLength;
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        if (piece.empty() || StartsWith(piece, "//"))
            continue;
        if (!ReadPortLine(piece, parse))
            break;
    }
    return parse;
}

void ApplySynthAssignments(const std::vector<SynthAssignment>& assignments, SynthTexts& texts) {
    for (const SynthAssignment& a : assignments) {
        const auto port = static_cast<size_t>(a.port);
        if (a.output) {
            texts.synthOut.at(port) = a.name;
            texts.chanOut.at(port) = a.channel;
        } else {
            texts.synthIn.at(port) = a.name;
            texts.chanIn.at(port) = a.channel;
        }
    }
}
