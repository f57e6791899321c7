/*
 * Reads typed decimal or hexadecimal integers and writes numbers as text. StrToInt goes through
 * the text once, over spaces, sign and prefix to the digits, and raises ConversionError with the
 * whole text when something does not fit.
 */
#include "model/IntText.h"

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

ConversionError::ConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value"), text_(text) {}

int32_t StrToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches empty text and a sign or prefix with no digits, such as "-" or "$".
    if (i == text.size())
        throw ConversionError(text);

    // The magnitude may reach 2^31 only for a negative value.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        // Refuses "a" in a decimal text, where its value 10 is not below the base.
        if (digit < 0 || digit >= base)
            throw ConversionError(text);
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the 64-bit product cannot overflow. "-2147483648" passes,
        // "2147483648" does not.
        if (magnitude > limit)
            throw ConversionError(text);
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string IntToStr(int64_t value) {
    return std::to_string(value);
}

std::string HexByte(uint8_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0x0F], 'h'};
}
