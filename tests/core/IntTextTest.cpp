/*
 * Checks the conversions between numbers and text: StrToInt over one table of texts it reads and
 * one of texts it refuses, then IntToStr and HexByte on a few values. The two StrToInt suites run
 * their test once per table row, handed in through GetParam.
 */
#include "model/IntText.h"

#include <gtest/gtest.h>

#include <ostream>

struct Accepted {
    const char* text;
    int32_t value;
};

// Names each case by its text and value, so the test's name stays the same from build to build.
void PrintTo(const Accepted& accepted, std::ostream* out) {
    *out << '"' << accepted.text << "\" -> " << accepted.value;
}

class StrToIntAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().value);
}

// Leading spaces, a sign and the hex prefixes $, x and 0x are read, with the sign before the
// prefix, so -$10 is -16. Both ends of the 32-bit range are included.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntAccepts,
    testing::Values(Accepted{"0", 0}, Accepted{"007", 7}, Accepted{"+5", 5}, Accepted{"-3", -3},
                    Accepted{"   42", 42}, Accepted{"$10", 16}, Accepted{"x1f", 31},
                    Accepted{"X1F", 31}, Accepted{"0x10", 16}, Accepted{"0X10", 16},
                    Accepted{"-$10", -16}, Accepted{"2147483647", 2147483647},
                    Accepted{"-2147483648", INT32_MIN}, Accepted{"$7FFFFFFF", 2147483647}));

class StrToIntRefuses : public testing::TestWithParam<const char*> {};

TEST_P(StrToIntRefuses, WithTheMessageNamingTheText) {
    const std::string text = GetParam();
    try {
        StrToInt(text);
        FAIL() << "accepted '" << text << "'";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
}

// Trailing spaces, a tab and a prefix without digits are refused, and $80000000 is one above the
// largest value rather than a negative number.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRefuses,
                         testing::Values("", "   ", "+", "-", "12 ", "1a", "a", "$", "0x", "$G",
                                         "1.5", "- 1", "2147483648", "-2147483649",
                                         "99999999999999999999", "$80000000", "\t1"));

TEST(IntToStr, WritesPlainDecimal) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(300), "300");
}

TEST(HexByte, WritesTwoUpperCaseDigitsAndAnH) {
    const struct {
        uint8_t value;
        const char* text;
    } cases[] = {{0x00, "00h"}, {0x0A, "0Ah"}, {0x53, "53h"}, {0xF7, "F7h"}, {0xFF, "FFh"}};
    for (const auto& c : cases)
        EXPECT_EQ(HexByte(c.value), c.text) << int(c.value);
}
