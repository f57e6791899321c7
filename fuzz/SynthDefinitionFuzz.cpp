// Fuzz target for the synth definition reader. Inputs run far longer than one piece of
// 4156 characters. Properties beyond "no crash":
//  - every assignment names one of the 28 boxes and holds no line break, and a channel
//    text of at most 99 characters;
//  - every text is well-formed UTF-8, whatever the input's bytes: no character is cut;
//  - an input that is not UTF-8 keeps every byte as a character: its texts hold no U+FFFD;
//  - texts that hold no comma or line break survive writing and reading back unchanged.

#include "files/SynthDefinition.h"

#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Number of characters of well-formed UTF-8 text, or -1 when it is not well formed.
long Characters(const std::string& text) {
    long count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80   ? 1
                        : lead < 0xC2 ? 0
                        : lead < 0xE0 ? 2
                        : lead < 0xF0 ? 3
                        : lead < 0xF5 ? 4
                                      : 0;
        if (length == 0 || i + length > text.size())
            return -1;
        uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return -1;
            value = (value << 6) | (next & 0x3F);
        }
        const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
            return -1;
        i += length;
    }
    return count;
}

bool Plain(const std::string& text) {
    return text.find_first_of(",\r\n") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const SynthDefinitionParse parse = ParseSynthDefinition(bytes);
    for (const SynthAssignment& a : parse.assignments) {
        Check(a.port >= 0 && a.port < (a.output ? kSynthOutputCount : kSynthInputCount));
        Check(a.name.find('\n') == std::string::npos && a.channel.find('\n') == std::string::npos);
        const long nameLength = Characters(a.name);
        const long channelLength = Characters(a.channel);
        Check(nameLength >= 0 && channelLength >= 0);
        Check(channelLength <= 99);
        if (Characters(bytes) < 0)
            Check(a.name.find("\xEF\xBF\xBD") == std::string::npos &&
                  a.channel.find("\xEF\xBF\xBD") == std::string::npos);
    }
    SynthTexts texts;
    ApplySynthAssignments(parse.assignments, texts);

    bool plain = true;
    for (const auto* list : {&texts.synthIn, &texts.chanIn})
        for (const std::string& t : *list)
            plain = plain && Plain(t);
    for (const auto* list : {&texts.synthOut, &texts.chanOut})
        for (const std::string& t : *list)
            plain = plain && Plain(t);
    if (plain) {
        const SynthDefinitionParse back = ParseSynthDefinition(FormatSynthDefinition(texts));
        Check(!back.error);
        SynthTexts reread;
        ApplySynthAssignments(back.assignments, reread);
        Check(reread.synthIn == texts.synthIn && reread.chanIn == texts.chanIn &&
              reread.synthOut == texts.synthOut && reread.chanOut == texts.chanOut);
    }
    return 0;
}
