// Fuzz target for the synth definition reader. Properties beyond "no crash":
//  - every assignment names one of the 28 boxes and holds no line break, and a channel
//    text of at most 99 characters;
//  - texts that hold no comma or line break survive writing and reading back unchanged.

#include "files/SynthDefinition.h"

#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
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
        Check(a.channel.size() <= 99);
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
