#pragma once
// Conversions between typed text and integers, with the rules the editor has always used
// for patch-chain entries, shift channels, chain texts in device records and port digits.

#include <cstdint>
#include <stdexcept>
#include <string>

// Raised when a text is not a whole number. The message is what the user sees.
class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(const std::string& text);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// Leading spaces, an optional "+" or "-", then decimal digits; or hexadecimal digits after
// a "$", "x" or "0x" prefix (x in either case). Empty text, any other character and values
// outside the 32-bit signed range raise ConversionError.
int32_t StrToInt(const std::string& text);

// Plain decimal, with a minus sign when negative.
std::string IntToStr(int64_t value);

// A byte value as the user reads it in a hex viewer, marked as hex: "F7h".
std::string HexByte(uint8_t value);
