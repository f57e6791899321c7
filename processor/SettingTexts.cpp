/*
 * Turns note numbers and compander steps into display text by table lookup.
 */
#include "processor/SettingTexts.h"

#include "model/IntText.h"

std::string NoteName(int note) {
    static const char* const kNames[12] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                           "F#", "G",  "Ab", "A",  "Bb", "B"};
    // C++ remainders can be negative, so 12 is added before the second one. Note -1 gives 11, and
    // the exact division below makes it "B-3".
    const int inOctave = ((note % 12) + 12) % 12;
    const int octave = (note - inOctave) / 12 - 2;
    return kNames[inOctave] + IntToStr(octave);
}

std::string RatioText(int step) {
    static const char* const kRatios[12] = {"1:0.25", "1:0.50", "1:0.75", "1:1.00",
                                            "1:1.25", "1:1.50", "1:1.75", "1:2.00",
                                            "1:2.25", "1:2.50", "1:2.75", "1:3.00"};
    return step >= 1 && step <= 12 ? kRatios[step - 1] : std::string();
}
