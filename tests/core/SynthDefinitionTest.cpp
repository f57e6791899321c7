/*
 * Exercises the text format that stores the names and channels of the connected synths, in both
 * directions. Parsing turns bytes into a list of assignments and perhaps an error; applying that
 * list changes just the boxes it mentions, so a file can update part of the texts. The tests cover
 * line syntax, piece and channel lengths, errors, reading time and character encoding. Limits
 * count characters, not bytes, and texts in memory are UTF-8.
 */
#include "files/SynthDefinition.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Leaves gaps between the filled outputs, so the tests also see how empty boxes are written and
// read.
SynthTexts WorkedExampleTexts() {
    SynthTexts t;
    t.synthIn[0] = "Keyboard";
    t.chanIn[0] = "1";
    t.synthOut[0] = "Bass Module";
    t.chanOut[0] = "2";
    t.synthOut[2] = "Drum Box";
    t.chanOut[2] = "10";
    return t;
}

// Runs both steps, parse and apply, on a copy of the given texts; boxes the file does not mention
// keep their value from there.
SynthTexts Read(const std::string& text, SynthTexts start = {}) {
    const SynthDefinitionParse parse = ParseSynthDefinition(text);
    // The message is dereferenced only if the check fails, that is, when there is an error to
    // show.
    EXPECT_FALSE(parse.error) << *parse.error;
    ApplySynthAssignments(parse.assignments, start);
    return start;
}

bool SameTexts(const SynthTexts& a, const SynthTexts& b) {
    return a.synthIn == b.synthIn && a.chanIn == b.chanIn && a.synthOut == b.synthOut &&
           a.chanOut == b.chanOut;
}

} // namespace

TEST(SynthDefinition, WritesTheFourteenLinesWithCrLf) {
    // An empty box still gets its line with a bare comma, so a written file always names all
    // fourteen ports, inputs first.
    EXPECT_EQ(FormatSynthDefinition(WorkedExampleTexts()),
              "IN1:Keyboard,1\r\nIN2:,\r\nIN3:,\r\nIN4:,\r\nIN5:,\r\nIN6:,\r\n"
              "OUT1:Bass Module,2\r\nOUT2:,\r\nOUT3:Drum Box,10\r\nOUT4:,\r\nOUT5:,\r\nOUT6:,\r\n"
              "OUT7:,\r\nOUT8:,\r\n");
}

TEST(SynthDefinition, WrittenFileReadsBackEveryBox) {
    SynthTexts all;
    for (size_t i = 0; i < 6; ++i) {
        // The comma inside the name and the space before the channel must both survive, which
        // works because the last comma of a line is the separator.
        all.synthIn[i] = "In, synth " + std::to_string(i);
        all.chanIn[i] = " " + std::to_string(i);
    }
    for (size_t i = 0; i < 8; ++i) {
        all.synthOut[i] = "Out synth " + std::to_string(i);
        all.chanOut[i] = std::to_string(i + 9);
    }
    SynthTexts start;
    // Old names in the boxes show that an empty entry in the file clears a box instead of leaving
    // it alone.
    start.synthIn.fill("old");
    EXPECT_TRUE(SameTexts(Read(FormatSynthDefinition(all), start), all));
    EXPECT_TRUE(
        SameTexts(Read(FormatSynthDefinition(WorkedExampleTexts()), start), WorkedExampleTexts()));
}

TEST(SynthDefinition, HandWrittenFileWithCommentAndInnerComma) {
    SynthTexts start;
    start.synthIn[0] = "kept";
    const SynthTexts t =
        Read("// rack in the studio\nOUT3:Drum Box, Kit A,10\n\nIN2:Organ,3\n", start);
    EXPECT_EQ(t.synthOut[2], "Drum Box, Kit A");
    EXPECT_EQ(t.chanOut[2], "10");
    EXPECT_EQ(t.synthIn[1], "Organ");
    EXPECT_EQ(t.chanIn[1], "3");
    EXPECT_EQ(t.synthIn[0], "kept");
}

TEST(SynthDefinition, LineRules) {
    struct Case {
        const char* text;
        std::vector<SynthAssignment> expected;
    };
    // After the port digit one character is skipped, whatever it is; the name then runs to the
    // last comma, and the rest is the channel, spaces included. A comma right after the digit
    // gives an empty name. Ports out of range and lines without a comma yield nothing but are no
    // error. Repeated ports are kept in file order, and a CR is removed only before the LF.
    const Case cases[] = {
        {"IN1,5", {{false, 0, "", "5"}}},
        {"IN1: Lead , 4", {{false, 0, " Lead ", " 4"}}},
        {"IN1x,", {{false, 0, "", ""}}},
        {"OUT8;Pad,16\r\n", {{true, 7, "Pad", "16"}}},
        {"OUT1,2", {{true, 0, "", "2"}}},
        {"in1:A,1\nOut1:B,2\n", {}}, // case matters
        {"IN1:no comma\n", {}},
        {"IN3:Last line,7", {{false, 2, "Last line", "7"}}},
        {"IN2:A,1\r\nIN2:B,2\r\n", {{false, 1, "A", "1"}, {false, 1, "B", "2"}}},
        {"IN0:x,1\nIN7:x,1\nIN9:x,1\nOUT0:x,1\nOUT9:x,1\n", {}},
        {"IN4:Bare CR\r,1\n", {{false, 3, "Bare CR\r", "1"}}},
    };
    for (const Case& c : cases) {
        const SynthDefinitionParse parse = ParseSynthDefinition(c.text);
        EXPECT_FALSE(parse.error) << c.text;
        EXPECT_EQ(parse.assignments, c.expected) << c.text;
    }
}

TEST(SynthDefinition, ChannelTextIsCutAt99Characters) {
    const std::string channel(150, '7');
    const SynthDefinitionParse parse = ParseSynthDefinition("OUT2:Long," + channel);
    // Stops the test here if the list is empty, since the next line reads its first element.
    ASSERT_EQ(parse.assignments.size(), 1u);
    EXPECT_EQ(parse.assignments[0].channel, std::string(99, '7'));
}

TEST(SynthDefinition, LongLineIsReadInPiecesOf4156Characters) {
    // The first piece holds no comma; the second piece is a line of its own.
    const std::string line = "IN1:" + std::string(4152, 'n') + "IN2:Tail,9\n";
    // The prefix and the filler make 4 + 4152 = 4156 characters, exactly one piece, so "IN2"
    // starts the next one. The name is lost with the first piece, and that is not an error.
    const SynthDefinitionParse parse = ParseSynthDefinition(line);
    EXPECT_FALSE(parse.error);
    EXPECT_EQ(parse.assignments, (std::vector<SynthAssignment>{{false, 1, "Tail", "9"}}));
}

TEST(SynthDefinition, PortCharacterThatIsNotADigitStopsReading) {
    // The last field counts the assignments read before the bad line: they stay in the result,
    // while the lines after it are not read.
    struct Case {
        const char* text;
        const char* message;
        size_t appliedBefore;
    };
    // Only the character after IN or OUT is examined: "INPUT" fails on its P, and a line that ends
    // there reports an empty character.
    const Case cases[] = {
        {"IN1:Kept,1\nINPUT:x,2\nIN2:Never,3\n", "'P' is not a valid integer value", 1},
        {"IN\nIN2:Never,3\n", "'' is not a valid integer value", 0},
        {"OUT2:Kept,1\nOUT :x,2\n", "' ' is not a valid integer value", 1},
    };
    for (const Case& c : cases) {
        const SynthDefinitionParse parse = ParseSynthDefinition(c.text);
        ASSERT_TRUE(parse.error) << c.text;
        EXPECT_EQ(*parse.error, c.message);
        EXPECT_EQ(parse.assignments.size(), c.appliedBefore);
    }
}

// Processor seconds to read `pieces` pieces of 4156 characters without a line feed; the
// last piece is a port line of its own and must be read.
double SecondsToRead(size_t pieces) {
    // Whole pieces of filler put the port line exactly at the start of a piece; any other length
    // would hide it in the middle of one.
    const std::string bytes = std::string(pieces * 4156, 'x') + "IN2:Tail,9";
    // Started after the input is built, so only the parsing is measured.
    const std::clock_t start = std::clock();
    const SynthDefinitionParse parse = ParseSynthDefinition(bytes);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_FALSE(parse.error);
    EXPECT_EQ(parse.assignments, (std::vector<SynthAssignment>{{false, 1, "Tail", "9"}}));
    return seconds;
}

TEST(SynthDefinition, LongInputWithoutLineFeedIsReadInLinearTime) {
    // 12 MB and four times as much. Looking for the end of the line past the current piece
    // makes the larger input take about sixteen times as long; reading it in linear time,
    // about four. Processor time, so that a busy machine does not fail the test.
    const double small = SecondsToRead(3000);
    const double large = SecondsToRead(12000);
    // The factor 8 lies between the 4 of linear and the 16 of quadratic time. The 0.05 s keeps the
    // limit usable when the small run is near the clock's resolution: at 0.02 s the limit is 0.21
    // s, where linear time needs about 0.08.
    EXPECT_LT(large, 8 * small + 0.05) << small << " s, then " << large << " s";
}

TEST(SynthDefinition, TextThatIsNotUtf8IsReadAsWindows1252) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string synthIn1; // UTF-8
    };
    // The encoding is decided for the file as a whole: a single invalid sequence, even on another
    // line, makes every byte a Windows-1252 character. So C3 A9 is one letter in a valid file and
    // two characters in the mixed one. Overlong forms and surrogates count as invalid, and a
    // leading byte order mark is dropped so that the first line is still recognised.
    const Case cases[] = {
        {"ANSI e acute", "IN1:Synth\xE9,1\r\n", "Synth\xC3\xA9"},
        {"UTF-8 e acute", "IN1:Synth\xC3\xA9,1\r\n", "Synth\xC3\xA9"},
        {"one stray byte makes the whole file ANSI", "IN1:\xC3\xA9,1\nIN2:\xE9,2\n",
         "\xC3\x83\xC2\xA9"},
        {"euro sign, curly quote, Y diaeresis", std::string("IN1:\x80\x93\x9F,1"),
         "\xE2\x82\xAC\xE2\x80\x9C\xC5\xB8"},
        {"bytes the code page leaves undefined keep their value", std::string("IN1:\x81\x8D,1"),
         "\xC2\x81\xC2\x8D"},
        {"overlong form is not UTF-8", "IN1:\xC0\xAF,1", "\xC3\x80\xC2\xAF"},
        {"surrogate is not UTF-8", "IN1:\xED\xA0\x80,1", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"leading byte order mark", "\xEF\xBB\xBFIN1:Keys,1", "Keys"},
        {"separator of two bytes", "IN1\xC3\xA9Lead,4", "Lead"},
        {"four-byte character", "IN1:\xF0\x9F\x8E\xB9,4", "\xF0\x9F\x8E\xB9"},
    };
    for (const Case& c : cases) {
        const SynthTexts t = Read(c.bytes);
        EXPECT_EQ(t.synthIn[0], c.synthIn1) << c.name;
    }
}

TEST(SynthDefinition, PortCharacterIsAWholeCharacter) {
    const SynthDefinitionParse parse = ParseSynthDefinition("IN\xC3\xA9:x,1\n");
    ASSERT_TRUE(parse.error);
    // The message quotes both bytes of the character; quoting just the first would make the
    // message itself invalid UTF-8.
    EXPECT_EQ(*parse.error, "'\xC3\xA9' is not a valid integer value");
}

TEST(SynthDefinition, LengthLimitsCountCharactersAndNeverCutOne) {
    // 98 letters, then two-byte and four-byte characters: 99 characters are 103 bytes.
    const std::string channel = std::string(98, 'a') + "\xC3\xA9" + "\xF0\x9F\x8E\xB9";
    SynthDefinitionParse parse = ParseSynthDefinition("IN1:x," + channel);
    ASSERT_EQ(parse.assignments.size(), 1u);
    // The two-byte character is the 99th and stays whole; the four-byte one is past the limit and
    // goes whole.
    EXPECT_EQ(parse.assignments[0].channel, std::string(98, 'a') + "\xC3\xA9");

    // A piece of 4156 characters whose last one takes two bytes; the next piece starts
    // with the port line, not with half a character.
    const std::string line = "IN1:" + std::string(4151, 'n') + "\xC3\xA9" + "IN2:Tail,9\n";
    parse = ParseSynthDefinition(line);
    EXPECT_FALSE(parse.error);
    EXPECT_EQ(parse.assignments, (std::vector<SynthAssignment>{{false, 1, "Tail", "9"}}));

    // The same in a file read as Windows-1252: E9 is one character of two bytes in UTF-8.
    parse = ParseSynthDefinition("IN1:" + std::string(4151, 'n') + "\xE9" + "IN2:T\xE9,9\n");
    EXPECT_EQ(parse.assignments, (std::vector<SynthAssignment>{{false, 1, "T\xC3\xA9", "9"}}));
}

TEST(SynthDefinition, WritesTextsAsUtf8) {
    SynthTexts t;
    t.synthIn[0] = "Synth\xC3\xA9";
    // 14 bytes cover the whole first line, as the accent takes two. It begins directly with "IN1",
    // so no byte order mark is written.
    EXPECT_EQ(FormatSynthDefinition(t).substr(0, 14), "IN1:Synth\xC3\xA9,\r\n");
    EXPECT_EQ(Read(FormatSynthDefinition(t)).synthIn[0], "Synth\xC3\xA9");
}
