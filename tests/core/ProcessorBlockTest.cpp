/*
 * Pins down how the settings of a processor block are packed into its bytes, by writing through
 * one side, setters or raw bytes, and reading through the other. Several fields share a byte, so
 * most tests also check that a writer leaves its neighbours alone. The last two tests cover the
 * texts shown for notes and compander ratios. Blocks are local to each test, so there is no shared
 * state.
 */
#include "processor/ProcessorBlock.h"

#include <gtest/gtest.h>

// A zeroed block has to be a usable starting point: channel index 0 is channel 1, whereas Omni has
// the value 16.
TEST(ProcessorBlock, AllZeroReadsAsChannelOneNotOmniAndEverythingOff) {
    const ProcessorBlock b;
    EXPECT_EQ(b.processingChannel(), 0);
    EXPECT_EQ(b.shiftOn() + b.companderOn() + b.crossoverOn() + b.delayNoteTempo(), 0);
    EXPECT_EQ(b.delayRepeats(), 0);
    EXPECT_EQ(b.delayTime(), 0);
    EXPECT_EQ(b.velocityOffset(), 0);
    EXPECT_EQ(b.transpose(), 0);
}

TEST(ProcessorBlock, AssignmentKeepsBitsFiveToSevenOfTheTargetsByte13) {
    ProcessorBlock source;
    // Gives every byte a different value, so a byte that is skipped or copied to the wrong place
    // shows up. Byte 13 is then set apart, as it is the one that is merged.
    for (int k = 0; k < ProcessorBlock::kSize; ++k)
        source.setByte(k, static_cast<uint8_t>(k + 1));
    source.setByte(13, 0x1F);
    ProcessorBlock target;
    target.setByte(13, 0xE0);
    target = source;
    EXPECT_EQ(target.byte(13), 0xFF);
    for (int k = 0; k < ProcessorBlock::kSize; ++k) {
        if (k != 13) {
            EXPECT_EQ(target.byte(k), k + 1) << "byte " << k;
        }
    }
}

TEST(ProcessorBlock, DelayReadsByMode) {
    ProcessorBlock b;
    // The same two bytes serve both modes. As a time they give 10 + 128 * 35 = 4490; as a tempo,
    // bit 0 of 0x23 adds 128 to 10, and bits 1 to 4 hold the multiplier 1.
    b.setByte(11, 10);
    b.setByte(12, 0x23);
    EXPECT_EQ(b.delayTime(), 4490);
    EXPECT_EQ(b.delayTempo(), 138);
    EXPECT_EQ(b.delayMultiplier(), 1);
    b.setByte(11, 200); // the low byte is added whole
    b.setByte(12, 0xFF);
    // This is 32840, above the range of a signed 16-bit number, so the reader has to compute and
    // return it in a wider type.
    EXPECT_EQ(b.delayTime(), 200 + 128 * 255);
    // 200 + 128 = 328 is above the largest tempo the writer is given, 255: readers do not clamp
    // what the raw bytes hold.
    EXPECT_EQ(b.delayTempo(), 328);
    EXPECT_EQ(b.delayMultiplier(), 15);
}

TEST(ProcessorBlock, DelayWritersFillTheirOwnBitsAndReadBack) {
    // A row gives the two delay bytes before and after one write, so it checks the bits that must
    // survive as well as the value.
    struct Case {
        const char* what;
        int value;
        uint8_t low, high;         // the two bytes before
        uint8_t wantLow, wantHigh; // and after
        void (*set)(ProcessorBlock&, int);
        int (*get)(const ProcessorBlock&);
    };
    const auto time = [](ProcessorBlock& b, int v) { b.setDelayTime(v); };
    const auto tempo = [](ProcessorBlock& b, int v) { b.setDelayTempo(v); };
    const auto mult = [](ProcessorBlock& b, int v) { b.setDelayMultiplier(v); };
    const auto getTime = [](const ProcessorBlock& b) { return b.delayTime(); };
    const auto getTempo = [](const ProcessorBlock& b) { return b.delayTempo(); };
    const auto getMult = [](const ProcessorBlock& b) { return b.delayMultiplier(); };
    // A time fills seven bits of each byte and clears the rest: 4490 = 35 * 128 + 10 gives 10 and
    // 0x23. A tempo puts its lower seven bits in the low byte and its 128 in bit 0 of the high
    // byte: 134 over 0xF0 gives 6 and 0xF1. A multiplier goes into bits 1 to 4: 8 is 0x10 there,
    // and 0xE1 becomes 0xF1.
    const Case cases[] = {
        {"time 4490", 4490, 0, 0, 10, 0x23, time, getTime},
        {"time 16383", 16383, 0x55, 0xFF, 0x7F, 0x7F, time, getTime},
        {"time 0 over 200 + 128 x 255", 0, 200, 0xFF, 0, 0, time, getTime},
        // The tempo keeps bits 1..7 of the high byte: multiplier 8 and the bits of no field.
        {"tempo 134", 134, 0, 0xF0, 6, 0xF1, tempo, getTempo},
        {"tempo 255", 255, 0, 0x10, 0x7F, 0x11, tempo, getTempo},
        {"tempo 100", 100, 0x7F, 0xFF, 100, 0xFE, tempo, getTempo},
        // The multiplier keeps the low byte and bits 0 and 5..7 of the high byte.
        {"multiplier 8", 8, 0x22, 0xE1, 0x22, 0xF1, mult, getMult},
        {"multiplier 15", 15, 0x7F, 0x00, 0x7F, 0x1E, mult, getMult},
        {"multiplier 0", 0, 0x01, 0xFF, 0x01, 0xE1, mult, getMult},
    };
    for (const Case& c : cases) {
        ProcessorBlock b;
        // Fills the block with a pattern of set and clear bits, so a write to a byte other than 11
        // and 12 is noticed in the loop below.
        for (int k = 0; k < ProcessorBlock::kSize; ++k)
            b.setByte(k, 0xA5);
        b.setByte(11, c.low);
        b.setByte(12, c.high);
        c.set(b, c.value);
        EXPECT_EQ(b.byte(11), c.wantLow) << c.what;
        EXPECT_EQ(b.byte(12), c.wantHigh) << c.what;
        EXPECT_EQ(c.get(b), c.value) << c.what;
        for (int k = 0; k < ProcessorBlock::kSize; ++k) {
            if (k != 11 && k != 12) {
                EXPECT_EQ(b.byte(k), 0xA5) << c.what << ", byte " << k;
            }
        }
    }
    // Tempo and multiplier written one after the other both read back.
    ProcessorBlock b;
    b.setDelayTempo(ProcessorBlock::kMaxDelayTempo);
    // Both fields have bits in byte 12, so this write would spoil the tempo if it replaced the
    // whole byte: losing bit 0 would turn 255 into 127.
    b.setDelayMultiplier(ProcessorBlock::kMaxDelayMultiplier);
    EXPECT_EQ(b.delayTempo(), 255);
    EXPECT_EQ(b.delayMultiplier(), 15);
    // Needs no clearing first, since a time replaces both delay bytes and with them the tempo and
    // the multiplier.
    b.setDelayTime(ProcessorBlock::kMaxDelayTime);
    EXPECT_EQ(b.delayTime(), 16383);
}

TEST(ProcessorBlock, SignedFieldsStoreTheLowByte) {
    ProcessorBlock b;
    b.setTranspose(-64);
    // Negative values are stored in two's complement, as 256 - 64 = 192 here and 256 - 12 = 244
    // below; the reader has to restore the sign.
    EXPECT_EQ(b.byte(19), 192);
    EXPECT_EQ(b.transpose(), -64);
    b.setVelocityOffset(-1);
    EXPECT_EQ(b.byte(14), 0xFF);
    EXPECT_EQ(b.velocityOffset(), -1);
    b.setTranspose(-12);
    EXPECT_EQ(b.byte(19), 244);
}

TEST(ProcessorBlock, SplitAccessorsIgnoreIndexesPastTheEnd) {
    ProcessorBlock b;
    // With 0x55 in every byte, a result of 0 can come only from the range check and not from a
    // stored byte.
    for (int k = 0; k < ProcessorBlock::kSize; ++k)
        b.setByte(k, 0x55);
    const ProcessorBlock before = b;
    // There are three split notes, 0 to 2, and four split channels, 0 to 3, so these are the first
    // indexes past each end. Reading there gives 0 and writing does nothing.
    EXPECT_EQ(b.splitNote(3), 0);
    EXPECT_EQ(b.splitChannel(4), 0);
    b.setSplitNote(9, 3);
    b.setSplitChannel(9, 4);
    b.setSplitNote(9, -1);
    EXPECT_EQ(b, before);
    // The last valid indexes still work, and they show where the fields end: note 2 in byte 6,
    // channel 3 in byte 10.
    b.setSplitNote(60, 2);
    b.setSplitChannel(9, 3);
    EXPECT_EQ(b.byte(6), 60);
    EXPECT_EQ(b.byte(10), 9);
}

TEST(ProcessorBlock, ChannelWritersKeepTheirBits) {
    ProcessorBlock b;
    // A channel takes four bits, so 16 wraps to 0.
    b.setCrossoverChannel(16);
    EXPECT_EQ(b.crossoverChannel(), 0);
    b.setAltEchoOn(1);
    b.setByte(13, static_cast<uint8_t>(b.byte(13) | 0xE0));
    // Without the mask, 16 would land on bit 4, the echo switch. The switch is on and the spare
    // bits are set beforehand, so 0xF0 shows that just the four channel bits changed.
    b.setAltEchoChannel(16);
    EXPECT_EQ(b.altEchoChannel(), 0);
    EXPECT_EQ(b.altEchoOn(), 1);
    EXPECT_EQ(b.byte(13), 0xF0);
    b.setAltEchoChannel(5);
    EXPECT_EQ(b.byte(13), 0xF5);
}

TEST(ProcessorBlock, EachOneBitWriterChangesOnlyItsBit) {
    // Names the byte and bit a switch lives in, with its setter.
    struct Case {
        int byteIndex;
        int bit;
        void (*set)(ProcessorBlock&, int);
    };
    const Case cases[] = {
        {1, 0, [](ProcessorBlock& b, int v) { b.setShiftOn(v); }},
        {1, 1, [](ProcessorBlock& b, int v) { b.setShiftReassign(v); }},
        {1, 2, [](ProcessorBlock& b, int v) { b.setDelayNoteTempo(v); }},
        {1, 4, [](ProcessorBlock& b, int v) { b.setDelayTriplets(v); }},
        {1, 5, [](ProcessorBlock& b, int v) { b.setCompanderOn(v); }},
        {1, 6, [](ProcessorBlock& b, int v) { b.setCrossoverOn(v); }},
        {13, 4, [](ProcessorBlock& b, int v) { b.setAltEchoOn(v); }},
    };
    for (const Case& c : cases) {
        // Starting from all clear and from all set catches both a writer that sets extra bits and
        // one that clears them.
        for (const uint8_t start : {uint8_t{0x00}, uint8_t{0xFF}}) {
            ProcessorBlock b;
            b.setByte(c.byteIndex, start);
            c.set(b, start ? 0 : 1);
            // The exclusive or flips the one expected bit: for bit 2 the byte goes from 0x00 to
            // 0x04, or from 0xFF to 0xFB.
            EXPECT_EQ(b.byte(c.byteIndex), start ^ (1 << c.bit)) << c.byteIndex << ":" << c.bit;
            c.set(b, 2); // only the lowest bit of the value counts
            EXPECT_EQ((b.byte(c.byteIndex) >> c.bit) & 1, 0);
        }
    }
    // The filter values number the bits of byte 3 directly, so reordering the enumeration would
    // change the meaning of stored blocks.
    for (int f = ProcessorBlock::NoteOnOff; f <= ProcessorBlock::SysRealTime; ++f) {
        ProcessorBlock b;
        b.setFilter(static_cast<ProcessorBlock::Filter>(f), 1);
        EXPECT_EQ(b.byte(3), 1 << f);
        EXPECT_EQ(b.filter(static_cast<ProcessorBlock::Filter>(f)), 1);
    }
}

#include "processor/SettingTexts.h"

TEST(SettingTexts, NoteNames) {
    // Twelve notes make an octave and note 0 is C-2: 60 / 12 = 5, less 2, gives C3. Black keys mix
    // spellings, "C#" but "Bb", so the names come from a fixed choice and not from one rule.
    const std::pair<int, const char*> cases[] = {{0, "C-2"},  {24, "C0"},  {59, "B2"}, {60, "C3"},
                                                 {61, "C#3"}, {127, "G8"}, {70, "Bb3"}};
    for (const auto& [note, name] : cases)
        EXPECT_EQ(NoteName(note), name) << note;
}

TEST(SettingTexts, RatioTexts) {
    // One step is a quarter: 3 * 0.25 = 0.75. Steps outside 1 to 12 have no ratio and give an
    // empty text, which callers have to handle.
    EXPECT_EQ(RatioText(1), "1:0.25");
    EXPECT_EQ(RatioText(3), "1:0.75");
    EXPECT_EQ(RatioText(12), "1:3.00");
    EXPECT_EQ(RatioText(0), "");
    EXPECT_EQ(RatioText(13), "");
}
