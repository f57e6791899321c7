/*
 * Builds patches and processor blocks in memory and compares the readable texts derived from them
 * with exact expected strings. Routing, chain entries, processor settings and port names each have
 * their own tests, and one test checks the routing summary against the encoded device record, so
 * that what is shown and what is saved cannot drift apart. Indexes in the model count from 0 while
 * the texts count from 1, which explains the shift by one between the values set and the words
 * expected. Each test builds its own objects, so the order of the tests does not matter.
 */
#include "model/PatchSummary.h"

#include "files/DeviceRecord.h"

#include <gtest/gtest.h>

namespace {

// Turns a number into a distinct non-null pointer, 16 bytes apart, e.g. 2 gives 0x1020. No button
// exists at that address, so the pointer may be stored and compared but must not be dereferenced.
QPushButton* FakeButton(int n) {
    return reinterpret_cast<QPushButton*>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

// Takes port indexes counted from 0. Outputs use button numbers from 20 up, which keeps their
// pointers apart from those of the inputs 0 to 8.
void Connect(Patch& patch, int input, int output) {
    patch.connections.emplace_back(FakeButton(input), input, FakeButton(20 + output), output);
}

} // namespace

TEST(PatchSummary, RoutingNamesTheFeedingInputOfEveryOutputAndMarksTheDefault) {
    Patch patch;
    // An output without a connection is fed by input 1, and the star marks that this is the
    // default and not a choice of the user.
    EXPECT_EQ(RoutingShortForm(patch), "1:1* 2:1* 3:1* 4:1* 5:1* 6:1* 7:1* 8:1* A:1* B:1*");
    // The first 59 characters end inside the second "(default)", which is enough to show the
    // wording and the separator between two outputs.
    EXPECT_EQ(RoutingInWords(patch).substr(0, 59),
              "output 1 from input 1 (default), output 2 from input 1 (def");
    Connect(patch, 2, 0); // input 3 into output 1
    Connect(patch, 8, 8); // merge into output A
    Connect(patch, 6, 9); // input A into output B
    Connect(patch, 0, 7); // input 1 into output 8, made by the user: no default
    // An output without a star gets a space in its place, so the columns stay aligned: hence two
    // spaces after "1:3" and "A:M". Output 8 shows "8:1" without a star because its connection to
    // input 1 is explicit.
    EXPECT_EQ(RoutingShortForm(patch), "1:3  2:1* 3:1* 4:1* 5:1* 6:1* 7:1* 8:1  A:M  B:A");
    EXPECT_EQ(RoutingInWords(patch).substr(0, 55),
              "output 1 from input 3, output 2 from input 1 (default),");
    EXPECT_NE(RoutingInWords(patch).find("output 8 from input 1, output A from input M, output B "
                                         "from input A"),
              std::string::npos);
    // The same routing as data: index 0 is output 1 and holds input index 2, index 9 is output B
    // and holds input index 6, which is input A.
    const auto sources = OutputSources(patch);
    EXPECT_EQ(sources[0].input, 2);
    EXPECT_FALSE(sources[0].byDefault);
    EXPECT_EQ(sources[1].input, 0);
    EXPECT_TRUE(sources[1].byDefault);
    EXPECT_EQ(sources[9].input, 6);
}

// What the summary says feeds each output is what the device record holds once saved.
TEST(PatchSummary, OutputSourcesAreWhatTheRecordWrites) {
    // The seed shifts both the inputs chosen and the gaps, so each output is tried with and
    // without a connection.
    for (int seed = 0; seed < 40; ++seed) {
        Patch patch;
        // Leaves out an output when (o * 7 + seed) is a multiple of 3: for seed 0 these are
        // outputs 0, 3, 6 and 9. The connected ones get input indexes 1, 2, 4, 5, 7 or 8, so a 0
        // in the record comes from an output left unconnected.
        for (int o = 0; o < kOutputPortCount; ++o)
            if ((o * 7 + seed) % 3 != 0)
                Connect(patch, (o + seed) % kInputPortCount, o);
        uint8_t record[kRecordSize] = {};
        EncodePatchRecord(patch, record);
        const auto sources = OutputSources(patch);
        for (int o = 0; o < kOutputPortCount; ++o) {
            const OutputSource& source = sources[static_cast<size_t>(o)];
            EXPECT_EQ(record[kRoutingOffset + static_cast<size_t>(o)], source.input)
                << "seed " << seed << ", output " << o;
            // The record holds just an input index and cannot tell a default from a choice, so
            // this flag is checked against the rule that made the gaps.
            EXPECT_EQ(source.byDefault, (o * 7 + seed) % 3 == 0) << "seed " << seed;
        }
    }
}

TEST(PatchSummary, ChainEntriesInUseOnlyInEntryOrder) {
    Patch patch;
    EXPECT_TRUE(ChainEntryTexts(patch).empty());
    // Output index 3 is printed as "4", while the patch and channel texts are printed as they
    // stand.
    patch.chainOutput[1] = 3;
    patch.chainPatch[1] = "12";
    patch.chainChan[1] = "3";
    patch.chainOutput[5] = 0;
    patch.chainPatch[5] = "255";
    patch.chainChan[5] = "16";
    patch.chainPatch[6] = "99"; // texts of an entry not in use mean nothing
    // Entry 1 comes before entry 5 although its output number is higher: the list follows the
    // entries, not the outputs.
    EXPECT_EQ(ChainEntryTexts(patch), (std::vector<std::string>{"4: 12 ch 3", "1: 255 ch 16"}));
}

TEST(PatchSummary, AProcessorIsInUseWhenAnySettingDiffersFromTheEmptyBlock) {
    EXPECT_FALSE(ProcessorInUse(ProcessorBlock()));
    ProcessorBlock carried;
    carried.setByte(ProcessorBlock::kAltEchoByte, 0xE0); // bits that hold no setting
    EXPECT_FALSE(ProcessorInUse(carried));
    // Puts 1 into a single byte at a time. The lowest bit of each byte belongs to a setting, so a
    // comparison that skips a byte fails here with its number.
    for (int k = 0; k < ProcessorBlock::kSize; ++k) {
        ProcessorBlock one;
        one.setByte(k, 1);
        EXPECT_TRUE(ProcessorInUse(one)) << "byte " << k;
    }
}

TEST(PatchSummary, ProcessorPhrasesTable) {
    // One row of the table: a function that changes an empty block and the phrases expected from
    // it, in order. The lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* name;
        void (*set)(ProcessorBlock&);
        std::vector<std::string> phrases;
    };
    const Case cases[] = {
        {"empty", [](ProcessorBlock&) {}, {"Channel 1"}},
        {"omni", [](ProcessorBlock& b) { b.setProcessingChannel(16); }, {"Omni"}},
        {"shift offset",
         [](ProcessorBlock& b) {
             // Channel index 2 reads as "Channel 3". Without the reassign bit, the value 4 is an
             // amount and is printed as "Shift by 5".
             b.setProcessingChannel(2);
             b.setShiftOn(1);
             b.setShiftFrom(4);
         },
         {"Channel 3", "Shift by 5"}},
        {"shift reassign",
         [](ProcessorBlock& b) {
             b.setShiftOn(1);
             b.setShiftReassign(1);
             b.setShiftFrom(0);
             b.setShiftTo(9);
         },
         {"Channel 1", "Shift from 1 to 10"}},
        {"delay in ms with echo and velocity",
         [](ProcessorBlock& b) {
             // The time is the low byte plus 128 times the high byte: 10 + 128 * 35 = 4490 ms.
             // Echo channel index 4 is printed as 5.
             b.setDelayRepeats(3);
             b.setByte(11, 10);
             b.setByte(12, 0x23);
             b.setAltEchoOn(1);
             b.setAltEchoChannel(4);
             b.setVelocityOffset(-12);
         },
         {"Channel 1", "Delay 3 repeats, 4490 ms, echo on channel 5, velocity -12"}},
        {"delay by tempo",
         [](ProcessorBlock& b) {
             // The two delay bytes of the row above, now read as a tempo: 10 plus 128 for bit 0 of
             // 0x23 gives 138, and bits 1 to 4 give the multiplier 1.
             b.setDelayRepeats(1);
             b.setDelayNoteTempo(1);
             // Adds the bit to what byte 1 holds already; a plain write would clear the note tempo
             // bit set just before.
             b.setByte(1, b.byte(1) | 0x10); // triplets
             b.setByte(11, 10);
             b.setByte(12, 0x23);
         },
         {"Channel 1", "Delay 1 repeat, tempo 138 x1 16th triplets"}},
        {"filters, crossover, compander, transpose",
         [](ProcessorBlock& b) {
             b.setFilter(ProcessorBlock::Aftertouch, 1);
             b.setFilter(ProcessorBlock::SysRealTime, 1);
             b.setCrossoverOn(1);
             b.setCrossoverThreshold(100);
             b.setCrossoverChannel(5);
             b.setCompanderOn(1);
             b.setCompanderRatio(3);
             b.setCompanderLevel(40);
             b.setTranspose(7);
         },
         {"Channel 1", "Filters out Aftertouch, System Real-Time",
          "Crossover at velocity 100 to channel 6", "Compander 1:0.75 level 40", "Transpose +7"}},
        {"a compander step without a ratio, as only a foreign file holds it",
         [](ProcessorBlock& b) {
             // Ratio texts exist for steps 1 to 12, so step 13 is reported by its number instead
             // of being dropped.
             b.setCompanderOn(1);
             b.setCompanderRatio(13);
             b.setCompanderLevel(40);
         },
         {"Channel 1", "Compander ratio step 13 level 40"}},
        {"splits",
         [](ProcessorBlock& b) {
             // The third split note stays 0, which is "C-2", and the three channels left at 0 are
             // printed as 1.
             b.setSplitNote(60, 0);
             b.setSplitNote(72, 1);
             b.setSplitChannel(15, 3);
         },
         {"Channel 1", "Splits C3 C4 C-2, channels 1 1 1 16"}},
        {"settings switched off stay quiet",
         [](ProcessorBlock& b) {
             // Each value is set without the switch it depends on, or, for the velocity, without
             // delay repeats, so no phrase may mention it.
             b.setShiftFrom(3);
             b.setCompanderRatio(3);
             b.setCrossoverThreshold(90);
             b.setVelocityOffset(5);
         },
         {"Channel 1"}},
    };
    for (const Case& c : cases) {
        ProcessorBlock block;
        c.set(block);
        EXPECT_EQ(ProcessorSummary(block), c.phrases) << c.name;
    }
}

TEST(PatchSummary, PortNamesFollowTheFrontPanel) {
    std::string inputs, outputs;
    for (int i = 0; i < kInputPortCount; ++i)
        inputs += InputPortName(i);
    for (int o = 0; o < kOutputPortCount; ++o)
        outputs += OutputPortName(o);
    EXPECT_EQ(inputs, "123456ABM");
    EXPECT_EQ(outputs, "12345678AB");
    // Index 9 is the first one past the nine inputs. Both name functions answer "?" for an index
    // out of range, at either end.
    EXPECT_EQ(InputPortName(9), "?");
    EXPECT_EQ(OutputPortName(-1), "?");
}
