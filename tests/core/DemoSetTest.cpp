// The demo set in docs/demo: the committed files are what the demo-set builder writes, and
// the editor's readers load them as the studio they describe.

#include "testsupport/DemoSet.h"
#include "Fakes.h"
#include "files/SynthDefinition.h"
#include "files/SysExImage.h"
#include "midi/WireCheck.h"
#include "model/PatchSummary.h"
#include "processor/SettingTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

std::string ReadDemoFile(const char* name) {
    std::ifstream file(std::string(QUELM_DEMO_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The committed set as File > Open loads it.
PatchSet LoadDemoSet() {
    const std::string bytes = ReadDemoFile("studio.syx");
    const SysExImage image = ReadSysExImage(Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(image.records.size(), static_cast<size_t>(kPatchCount));
    EXPECT_TRUE(image.checksumMatches());
    PatchSet set;
    ApplySysExImage(image, set, 0, FakeInputs(), FakeOutputs());
    return set;
}

// The offset of the first byte where the two differ, or -1 when they are equal.
long FirstDifference(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(common);
}

std::string Trimmed(std::string name) {
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

} // namespace

TEST(DemoSet, DemoSetIsGenerated) {
    const Bytes image = BuildAllPatchesImage(DemoPatchSet(FakeInputs(), FakeOutputs()));
    EXPECT_EQ(FirstDifference(ReadDemoFile("studio.syx"), std::string(image.begin(), image.end())),
              -1)
        << "docs/demo/studio.syx is out of date: run make-demo-set docs/demo";
    EXPECT_EQ(FirstDifference(ReadDemoFile("studio.dat"), FormatSynthDefinition(DemoSynthTexts())),
              -1)
        << "docs/demo/studio.dat is out of date: run make-demo-set docs/demo";

    const PatchSet set = LoadDemoSet();
    const std::pair<int, const char*> names[] = {
        {1, "PIANO SPLT"}, {2, "DRUMS&BASS"},  {3, "LIVE A"},    {4, "LIVE B"}, {5, "DELAY LEAD"},
        {8, "WIND SOLO"},  {11, "SOUNDCHECK"}, {22, "PRACTICE"}, {23, ""},      {50, ""}};
    for (const auto& [number, name] : names)
        EXPECT_EQ(Trimmed(set[static_cast<size_t>(number - 1)].patchName), name) << number;

    SynthTexts texts;
    ApplySynthAssignments(ParseSynthDefinition(ReadDemoFile("studio.dat")).assignments, texts);
    EXPECT_EQ(texts.synthIn[0], "Keyboard");
    EXPECT_EQ(texts.synthIn[1], "Drum Pad");
    EXPECT_EQ(texts.synthOut[2], "Drum Box");
    EXPECT_EQ(texts.chanOut[2], "10");
    EXPECT_EQ(texts, DemoSynthTexts());
}

TEST(DemoSet, PatchesDoWhatTheirNamesSay) {
    const PatchSet set = LoadDemoSet();
    // PIANO SPLT: the keyboard through processor A, split at C3 into bass (channel 3) and
    // piano (channel 1); the drum pad on the drum box.
    const Patch& split = set[0];
    EXPECT_EQ(RoutingShortForm(split), "1:A  2:1  3:2  4:A  5:1  6:1  7:1  8:1  A:1  B:1");
    EXPECT_EQ(NoteName(split.procA.splitNote(0)), "C3");
    EXPECT_EQ(split.procA.splitChannel(0) + 1, 3);
    EXPECT_EQ(split.procA.splitChannel(1) + 1, 1);
    EXPECT_EQ(Join(ChainEntryTexts(split), "; "), "1: 1 ch 1; 4: 33 ch 3");
    EXPECT_FALSE(ProcessorInUse(split.procB));
    // LIVE A: the keyboard to two synths, the pad to the drum box, the merge to the sampler.
    EXPECT_EQ(RoutingShortForm(set[2]), "1:1  2:1  3:2  4:1  5:1  6:1  7:M  8:1  A:1  B:1");
    // LIVE B: strings an octave up.
    EXPECT_EQ(set[3].procA.transpose(), 12);
    // DELAY LEAD: two repeats at 120 bpm, an eighth (two sixteenths) apart.
    const ProcessorBlock& delay = set[4].procB;
    EXPECT_EQ(delay.delayRepeats(), 2);
    EXPECT_EQ(delay.delayNoteTempo(), 1);
    EXPECT_EQ(delay.delayTempo(), 120);
    EXPECT_EQ(delay.delayMultiplier(), 2);
    EXPECT_EQ(delay.delayTriplets(), 0);

    // Every value of the set can go over MIDI.
    const std::string bytes = ReadDemoFile("studio.syx");
    EXPECT_TRUE(FindUnsendableValues(Bytes(bytes.begin(), bytes.end()), 1).empty());
}
