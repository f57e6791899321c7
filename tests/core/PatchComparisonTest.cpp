/*
 * Checks the wording and the order of the differences reported between two patches, and then
 * between two whole sets. Each table row changes two default patches, compares them, and compares
 * them again the other way round with the sides swapped. Another test changes a processor block
 * byte by byte and holds the words against ProcessorSummary, so that the comparison and the
 * summary cannot drift apart.
 */
#include "files/PatchComparison.h"

#include "model/PatchSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

// Failures print the difference in words.
void PrintTo(const PatchDifference& d, std::ostream* os) {
    *os << "{" << d.what << " | " << d.ours << " | " << d.theirs << "}";
}

namespace {

// The pointer is only an address and must never be followed. Inputs use n from 0 to 8 and outputs
// start at 20, so no input shares an address with an output.
QPushButton* FakeButton(int n) {
    return reinterpret_cast<QPushButton*>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

void Connect(Patch& patch, int input, int output) {
    patch.connections.emplace_back(FakeButton(input), input, FakeButton(20 + output), output);
}

// The entry is the place in the patch's own list, the output is what the comparison goes by. Rows
// put the same output in different entries to show that the entry makes no difference.
void Chain(Patch& patch, int entry, int output, const char* number, const char* channel) {
    const auto i = static_cast<size_t>(entry);
    patch.chainOutput[i] = output;
    patch.chainPatch[i] = number;
    patch.chainChan[i] = channel;
}

using Change = std::function<void(Patch&)>;

// Both functions start from a default patch. The differences are written with ours first, in the
// order in which PatchDifferences must give them.
struct Case {
    const char* name;
    Change ours;
    Change theirs;
    std::vector<PatchDifference> differences;
};

} // namespace

TEST(PatchComparison, EachDifferenceInTheWordsOfTheListAndTheSheet) {
    const Case cases[] = {
        {"the same patch", [](Patch&) {}, [](Patch&) {}, {}},
        {"name",
         [](Patch& p) { p.patchName = "PIANO"; },
         [](Patch& p) { p.patchName = "ORGAN"; },
         {{"Name", "PIANO", "ORGAN"}}},
        {"no name on one side",
         [](Patch&) {},
         [](Patch& p) { p.patchName = "LEAD 2"; },
         {{"Name", "(no name)", "LEAD 2"}}},
        {"trailing spaces are the record's padding",
         [](Patch& p) { p.patchName = "BASS  "; },
         [](Patch& p) { p.patchName = "BASS"; },
         {}},
        {"an output with no connection is fed from input 1, as the record keeps it",
         [](Patch&) {},
         [](Patch& p) {
             // Input 0 is what an output without a connection counts as having, so this gives no
             // routing difference; the changed name shows that the patches were compared.
             Connect(p, 0, 3);
             p.patchName = "X";
         },
         {{"Name", "(no name)", "X"}}},
        {"routing per output, in the order of the outputs",
         [](Patch& p) {
             // Ports are counted from 0 here but shown by label: input 8 is M, input 6 is A and
             // output 9 is B. Output 3 is listed first although it was connected second.
             Connect(p, 1, 9);
             Connect(p, 8, 2);
         },
         [](Patch& p) { Connect(p, 6, 9); },
         {{"Routing", "output 3 from input M", "output 3 from input 1 (default)"},
          {"Routing", "output B from input 2", "output B from input A"}}},
        {"the order connections were made in is no difference",
         [](Patch& p) {
             Connect(p, 1, 0);
             Connect(p, 2, 1);
         },
         [](Patch& p) {
             Connect(p, 2, 1);
             Connect(p, 1, 0);
         },
         {}},
        {"patch chain per output",
         [](Patch& p) {
             // The rows follow the output, not the entry: output 0, shown as 1, comes before
             // output 3, shown as 4, although it sits in the later entry.
             Chain(p, 0, 3, "12", "3");
             Chain(p, 1, 0, "7", "1");
         },
         [](Patch& p) {
             Chain(p, 5, 3, "12", "4");
             Chain(p, 2, 6, "99", "16");
         },
         {{"Patch chain", "1: 7 ch 1", "none"},
          {"Patch chain", "4: 12 ch 3", "4: 12 ch 4"},
          {"Patch chain", "none", "7: 99 ch 16"}}},
        {"chain texts that write the same bytes, in another entry",
         [](Patch& p) { Chain(p, 0, 2, "012", "$A"); },
         [](Patch& p) { Chain(p, 7, 2, "12", "10"); },
         {}},
        {"a processor part that is on on both sides shows its summary phrases",
         [](Patch& p) {
             p.procA.setDelayRepeats(2);
             p.procA.setDelayTime(250);
         },
         [](Patch& p) {
             p.procA.setDelayRepeats(2);
             p.procA.setDelayTime(300);
         },
         {{"Processor A", "Delay 2 repeats, 250 ms", "Delay 2 repeats, 300 ms"}}},
        {"a part switched off on one side is spelled out with (off)",
         [](Patch& p) {
             p.procB.setCompanderOn(1);
             p.procB.setCompanderRatio(3);
             p.procB.setCompanderLevel(40);
         },
         [](Patch& p) {
             // Ratio and level equal ours, so the switch is the only difference, and the side that
             // is off still shows the settings it keeps.
             p.procB.setCompanderRatio(3);
             p.procB.setCompanderLevel(40);
         },
         {{"Processor B", "Compander 1:0.75 level 40", "Compander 1:0.75 level 40 (off)"}}},
        {"settings kept behind a switch that is off on both sides",
         [](Patch& p) { p.procA.setShiftFrom(3); },
         [](Patch& p) { p.procA.setShiftFrom(4); },
         {{"Processor A", "Shift by 4 (off)", "Shift by 5 (off)"}}},
        {"parts at rest on one side, both processors, in the summary's order",
         [](Patch& p) {
             // Channel value 16 reads Omni. The other side has nothing set, yet its resting values
             // are spelled out so that each difference has words for both sides.
             p.procA.setProcessingChannel(16);
             p.procA.setTranspose(-3);
             p.procB.setFilter(ProcessorBlock::PitchBend, 1);
         },
         [](Patch&) {},
         {{"Processor A", "Omni", "Channel 1"},
          {"Processor A", "Transpose -3", "Transpose 0"},
          {"Processor B", "Filters out PitchBend", "Filters out nothing"}}},
        {"a bit no part reads is named by its place in the block",
         [](Patch& p) { p.procA.setByte(1, 0x08); },
         [](Patch&) {},
         {{"Processor A", "byte 2: 08h", "byte 2: 00h"}}},
        {"the spare bits of the echo byte are no setting",
         [](Patch& p) { p.procB.setByte(ProcessorBlock::kAltEchoByte, 0xE0); },
         [](Patch&) {},
         {}},
    };
    for (const Case& c : cases) {
        Patch ours, theirs;
        c.ours(ours);
        c.theirs(theirs);
        EXPECT_EQ(PatchDifferences(ours, theirs), c.differences) << c.name;
        // Seen from the other side, the same differences with the sides swapped.
        std::vector<PatchDifference> swapped = c.differences;
        for (PatchDifference& d : swapped)
            std::swap(d.ours, d.theirs);
        EXPECT_EQ(PatchDifferences(theirs, ours), swapped) << c.name;
    }
}

// A processor part that is on on both sides is described with the very phrases the list's
// and the sheet's summary shows, whatever the setting.
TEST(PatchComparison, ProcessorWordsAreTheSummarysPhrases) {
    for (int k = 0; k < ProcessorBlock::kSize; ++k) {
        for (uint8_t value : {uint8_t{1}, uint8_t{0x45}, uint8_t{0x7F}}) {
            Patch ours, theirs;
            for (Patch* p : {&ours, &theirs}) {
                // A part that is off is worded with (off) instead of its plain summary phrase, so
                // both sides start with the parts on.
                p->procA.setByte(1, 0x77); // every switch on, tempo delay
                p->procA.setDelayRepeats(3);
                p->procA.setAltEchoOn(1);
                p->procA.setTranspose(2);
                p->procA.setSplitNote(60, 0);
                p->procA.setFilter(ProcessorBlock::SysEx, 1);
            }
            if (k == 1 || k == 2 || k == ProcessorBlock::kAltEchoByte)
                continue; // the switches themselves
            // Exclusive or with a nonzero mask makes sure that the byte differs; 01h, 45h and 7Fh
            // change one, three and seven bits.
            ours.procA.setByte(k, static_cast<uint8_t>(theirs.procA.byte(k) ^ value));
            const std::vector<PatchDifference> differences = PatchDifferences(ours, theirs);
            // An empty list would let the loop below pass without checking anything.
            ASSERT_FALSE(differences.empty()) << "byte " << k;
            const std::vector<std::string> summaryA = ProcessorSummary(ours.procA);
            const std::vector<std::string> summaryB = ProcessorSummary(theirs.procA);
            for (const PatchDifference& d : differences) {
                // Searching backwards from position 0 can match only at the start, so this asks
                // whether the text begins with the prefix.
                if (d.ours.rfind("byte ", 0) == 0)
                    continue; // bits no part reads
                EXPECT_NE(std::find(summaryA.begin(), summaryA.end(), d.ours), summaryA.end())
                    << "byte " << k << ": " << d.ours;
                EXPECT_NE(std::find(summaryB.begin(), summaryB.end(), d.theirs), summaryB.end())
                    << "byte " << k << ": " << d.theirs;
            }
        }
    }
}

TEST(PatchComparison, SetsAreComparedPatchByPatch) {
    PatchSet ours, theirs;
    for (int p = 0; p < kPatchCount; ++p) {
        ours[static_cast<size_t>(p)].patchName = "P" + std::to_string(p + 1);
        theirs[static_cast<size_t>(p)].patchName = "P" + std::to_string(p + 1);
    }
    EXPECT_EQ(DifferingPatchCount(CompareSets(ours, theirs)), 0);
    theirs[2].patchName = "OTHER";
    // Input 4 takes the place of the default input for this output, which makes one difference;
    // the transposition makes the second.
    Connect(theirs[49], 4, 4);
    theirs[49].procB.setTranspose(12);
    const SetDifferences differences = CompareSets(ours, theirs);
    EXPECT_EQ(DifferingPatchCount(differences), 2);
    for (int p = 0; p < kPatchCount; ++p) {
        const size_t count = differences[static_cast<size_t>(p)].size();
        EXPECT_EQ(count, p == 2 ? 1u : p == 49 ? 2u : 0u) << "patch " << p + 1;
    }
    // Routing is reported before the processors, so the transposition is at index 1.
    EXPECT_EQ(differences[49][1], (PatchDifference{"Processor B", "Transpose 0", "Transpose +12"}));
}
