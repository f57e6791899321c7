#include "files/SynthDefinition.h"

#include "model/IntText.h"

namespace {

// A line is read into a buffer of 4157 characters, so at most 4156, its line break
// included, come in at a time; a longer line arrives as several pieces.
constexpr size_t kPieceCharacters = 4156;
constexpr size_t kMaxChannelCharacters = 99;

// Characters 80..9F of Windows-1252. The five bytes that code page leaves undefined keep
// their own value, so every byte reads as one character and nothing is replaced.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned char Byte(const std::string& text, size_t i) {
    return static_cast<unsigned char>(text[i]);
}

bool Between(unsigned char value, unsigned char low, unsigned char high) {
    return value >= low && value <= high;
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 when there is none (overlong
// forms, surrogates and values above U+10FFFF are not well formed).
size_t WellFormedLength(const std::string& text, size_t i) {
    const unsigned char lead = Byte(text, i);
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (Between(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (Between(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (Between(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size() || !Between(Byte(text, i + 1), low, high))
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (!Between(Byte(text, i + k), 0x80, 0xBF))
            return 0;
    return length;
}

bool IsUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = WellFormedLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string FromWindows1252(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = Byte(bytes, i);
        AppendUtf8(text, Between(b, 0x80, 0x9F) ? kWindows1252High[b - 0x80] : char32_t{b});
    }
    return text;
}

// Length of the character at text[i] of text that is known to be UTF-8.
size_t CharacterLength(const std::string& text, size_t i) {
    const unsigned char lead = Byte(text, i);
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Byte offset of the character that follows `count` characters from `from`, or the end.
size_t Advance(const std::string& text, size_t from, size_t count) {
    for (; count > 0 && from < text.size(); --count)
        from += CharacterLength(text, from);
    return from < text.size() ? from : text.size();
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
    const size_t separator = Advance(line, prefix, 1);
    int port;
    try {
        port = StrToInt(line.substr(prefix, separator - prefix));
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
    const size_t nameStart = Advance(line, separator, 1);
    SynthAssignment a;
    a.output = output;
    a.port = port - 1;
    a.name = comma > nameStart ? line.substr(nameStart, comma - nameStart) : std::string();
    const size_t channelEnd = Advance(line, comma + 1, kMaxChannelCharacters);
    a.channel = line.substr(comma + 1, channelEnd - comma - 1);
    parse.assignments.push_back(std::move(a));
    return true;
}

// Reads the pieces of UTF-8 text one after the other, each byte looked at once. Text
// mode: a carriage return directly before a line feed belongs to the line break and is not a
// character of the line; the line feed takes one of the piece's characters.
SynthDefinitionParse ParseText(const std::string& text) {
    SynthDefinitionParse parse;
    std::string piece;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = at;
        size_t end = text.size(); // of the piece's text, without its line break
        for (size_t characters = 0; characters < kPieceCharacters && at < text.size();
             ++characters) {
            if (text[at] == '\n') {
                end = at++;
                break;
            }
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                end = at;
                at += 2;
                break;
            }
            at += CharacterLength(text, at);
        }
        if (end == text.size())
            end = at;
        piece.assign(text, start, end - start);
        if (piece.empty() || StartsWith(piece, "//"))
            continue;
        if (!ReadPortLine(piece, parse))
            break;
    }
    return parse;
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

std::string SynthDefinitionText(const std::string& bytes) {
    if (!IsUtf8(bytes))
        return FromWindows1252(bytes);
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        return bytes.substr(3);
    return bytes;
}

std::string FormatSynthDefinition(const SynthTexts& texts) {
    std::string out;
    for (size_t d = 0; d < kSynthInputCount; ++d)
        AppendLine(out, "IN", static_cast<int>(d + 1), texts.synthIn[d], texts.chanIn[d]);
    for (size_t d = 0; d < kSynthOutputCount; ++d)
        AppendLine(out, "OUT", static_cast<int>(d + 1), texts.synthOut[d], texts.chanOut[d]);
    return out;
}

SynthDefinitionParse ParseSynthDefinition(const std::string& bytes) {
    if (IsUtf8(bytes) && !StartsWith(bytes, "\xEF\xBB\xBF"))
        return ParseText(bytes); // the common case, without a copy
    return ParseText(SynthDefinitionText(bytes));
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
