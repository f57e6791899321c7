/*
 * Checks how patches start out and how they are copied, which is what any move between the patch
 * set and the clipboard depends on. A copy must own its data and replace all of the target's
 * connections, with one exception: three spare bits in each processor block stay those of the
 * target. The copy tests work on local patches and leave the global set and clipboard alone.
 */
#include "model/PatchSet.h"

#include <gtest/gtest.h>

namespace {

// Distinct stand-ins for the window's buttons; the model never looks through them.
QPushButton* FakeButton(int n) {
    return reinterpret_cast<QPushButton*>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

// Lists what counts as an empty patch. A new field of the patch has to be added here, or the start
// test will not notice a wrong initial value.
void ExpectEmpty(const Patch& p) {
    EXPECT_TRUE(p.connections.empty());
    EXPECT_EQ(p.procA, ProcessorBlock());
    EXPECT_EQ(p.procB, ProcessorBlock());
    for (int i = 0; i < kChainEntryCount; ++i) {
        EXPECT_FALSE(p.chainEntryInUse(i));
        EXPECT_EQ(p.chainPatch[static_cast<size_t>(i)], "");
        EXPECT_EQ(p.chainChan[static_cast<size_t>(i)], "");
    }
    EXPECT_EQ(p.patchName, "");
}

} // namespace

TEST(PatchSet, StartsWithFiftyEmptyPatchesAndAnEmptyClipboard) {
    // The set and the clipboard are globals, so this holds only while no test run earlier in the
    // same process changes them.
    ASSERT_EQ(Patches.size(), 50u);
    for (const Patch& p : Patches)
        ExpectEmpty(p);
    ExpectEmpty(ClipboardPatch);
}

TEST(Patch, CopyIsDeepAndTakesTheSourceLengthAndOrder) {
    Patch source;
    for (int o = 0; o < kOutputPortCount; ++o)
        source.connections.emplace_back(FakeButton(o % 9), o % 9, FakeButton(20 + o), o);
    source.patchName = "LEAD";
    source.chainPatch[2] = "5";
    source.chainChan[2] = "10";
    source.chainOutput[2] = 3;
    source.procB.setTranspose(-12);

    Patch target;
    // Gives the target three connections of its own, so a copy that appends, or that keeps the old
    // length, fails the comparison.
    for (int o = 0; o < 3; ++o)
        target.connections.emplace_back(FakeButton(1), 1, FakeButton(20 + o), o);
    target = source;
    EXPECT_EQ(target, source);
    ASSERT_EQ(target.connections.size(), 10u);
    EXPECT_EQ(target.connections[7].outputButton, FakeButton(27));

    // Changes the target after the copy; the source must stay as it was, which shows that the two
    // share no storage.
    target.connections.emplace_back(FakeButton(0), 0, FakeButton(20), 0);
    target.patchName = "OTHER";
    target.chainOutput[2] = kChainEntryUnused;
    EXPECT_EQ(source.connections.size(), 10u);
    EXPECT_EQ(source.patchName, "LEAD");
    EXPECT_EQ(source.chainOutput[2], 3);
}

TEST(Patch, SelfAssignmentChangesNothing) {
    Patch p;
    p.connections.emplace_back(FakeButton(2), 2, FakeButton(24), 4);
    p.patchName = "SELF";
    // Taken before the assignment, because a copy that clears its target first would empty the
    // source too and leave nothing to compare with.
    const Patch before = p;
    Patch& alias = p;
    p = alias;
    EXPECT_EQ(p, before);
}

TEST(Patch, CopyKeepsTheTargetsSpareBitsOfByte13) {
    Patch source;
    source.procA.setByte(13, 0x1F);
    source.procB.setByte(13, 0x15);
    Patch target;
    target.procA.setByte(13, 0xE0);
    target.procB.setByte(13, 0xA0);
    target = source;
    // Bits 0 to 4 come from the source and bits 5 to 7 from the target: 0x1F with 0xE0 gives 0xFF,
    // and 0x15 with 0xA0 gives 0xB5.
    EXPECT_EQ(target.procA.byte(13), 0xFF);
    EXPECT_EQ(target.procB.byte(13), 0xB5);
}
