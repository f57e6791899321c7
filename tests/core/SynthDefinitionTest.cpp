#include "files/SynthDefinition.h"

#include <gtest/gtest.h>

namespace {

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

SynthTexts Read(const std::string& text, SynthTexts start = {}) {
    const SynthDefinitionParse parse = ParseSynthDefinition(text);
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
    EXPECT_EQ(FormatSynthDefinition(WorkedExampleTexts()),
              "IN1:Keyboard,1\r\nIN2:,\r\nIN3:,\r\nIN4:,\r\nIN5:,\r\nIN6:,\r\n"
              "OUT1:Bass Module,2\r\nOUT2:,\r\nOUT3:Drum Box,10\r\nOUT4:,\r\nOUT5:,\r\nOUT6:,\r\n"
              "OUT7:,\r\nOUT8:,\r\n");
}

TEST(SynthDefinition, WrittenFileReadsBackEveryBox) {
    SynthTexts all;
    for (size_t i = 0; i < 6; ++i) {
        all.synthIn[i] = "In, synth " + std::to_string(i);
        all.chanIn[i] = " " + std::to_string(i);
    }
    for (size_t i = 0; i < 8; ++i) {
        all.synthOut[i] = "Out synth " + std::to_string(i);
        all.chanOut[i] = std::to_string(i + 9);
    }
    SynthTexts start;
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
    ASSERT_EQ(parse.assignments.size(), 1u);
    EXPECT_EQ(parse.assignments[0].channel, std::string(99, '7'));
}

TEST(SynthDefinition, LongLineIsReadInPiecesOf4156Characters) {
    // The first piece holds no comma; the second piece is a line of its own.
    const std::string line = "IN1:" + std::string(4152, 'n') + "IN2:Tail,9\n";
    const SynthDefinitionParse parse = ParseSynthDefinition(line);
    EXPECT_FALSE(parse.error);
    EXPECT_EQ(parse.assignments, (std::vector<SynthAssignment>{{false, 1, "Tail", "9"}}));
}

TEST(SynthDefinition, PortCharacterThatIsNotADigitStopsReading) {
    struct Case {
        const char* text;
        const char* message;
        size_t appliedBefore;
    };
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
