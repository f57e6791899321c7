#pragma once
// Texts the processor editor shows for note numbers and compander ratio steps.

#include <string>

// Note name of (number mod 12) and the octave (number div 12) - 2: 0 is "C-2", 60 is "C3".
std::string NoteName(int note);
// "1:0.25" for step 1 up to "1:3.00" for step 12; empty outside 1..12.
std::string RatioText(int step);
