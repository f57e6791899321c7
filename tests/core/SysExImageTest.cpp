/*
 * Checks the byte image of a patch dump, for one patch or for all 50, when it is built, read and
 * applied. An image is a six-byte header, records of 83 bytes, a checksum and an end byte. Reading
 * checks size, framing and record contents and throws on a violation, but a wrong checksum is
 * merely reported in the result. Loading takes two steps: the image is read and checked first, and
 * a separate call then writes it into a patch set.
 */
#include "files/SysExImage.h"
#include "Fakes.h"
#include "testsupport/FullPatchSet.h"

#include <gtest/gtest.h>

namespace {

// F0h opens a System Exclusive message in MIDI. Six bytes here mean that the first record starts
// at offset 6, which the tests below use as a plain number.
const Bytes kHeader = {0xF0, 0x00, 0x00, 0x07, 0x0E, 0x01};

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Turns the outcome into text, so a test can compare the exact message, and an image that is
// wrongly accepted shows up as "accepted". Exceptions of another type pass through and fail the
// test.
std::string RefusalOf(const Bytes& bytes) {
    try {
        ReadSysExImage(bytes);
    } catch (const SysExError& e) {
        return e.what();
    }
    return "accepted";
}

} // namespace

TEST(SysExImage, EmptyPatchAloneIsHeaderZerosChecksum7FAndF7) {
    // 6 + 83 + 2 = 91 bytes. The sum of the zeros is 0, so the checksum is 127 - 0 = 7Fh.
    const Bytes expected = Concat({kHeader, Bytes(83, 0), {0x7F, 0xF7}});
    EXPECT_EQ(BuildSinglePatchImage(Patch()), expected);
}

TEST(SysExImage, ChecksumOfPiano2Is75) {
    Patch p;
    p.patchName = "PIANO 2";
    const Bytes image = BuildSinglePatchImage(p);
    ASSERT_EQ(image.size(), 91u);
    EXPECT_EQ(image[89], 0x75);
    EXPECT_EQ(image[90], 0xF7);
    // The sum covers the 83 record bytes and leaves out the header: 138 mod 128 = 10, and 127 - 10
    // = 117 = 75h.
    EXPECT_EQ(DumpChecksum(image.data() + 6, 83), 0x75);
}

// Worked examples whose checksums were added up by hand, with non-zero bytes at the very end
// of the last record, so that a sum that stops one byte early gives a different result.
// The names are "PIANO 2" (codes 1F 18 10 1D 1E 00 08, sum 138); the last three bytes of a
// record are bytes 19..21 of processor block B.
TEST(SysExImage, WorkedSinglePatchChecksumWithNonZeroLastBytes) {
    // 138 + 21h + 43h + 65h = 138 + 33 + 67 + 101 = 339; 339 mod 128 = 83; 127 - 83 = 44 = 2Ch.
    Bytes worked = Concat({kHeader,
                           {0x1F, 0x18, 0x10, 0x1D, 0x1E, 0x00, 0x08},
                           Bytes(73, 0),
                           {0x21, 0x43, 0x65, 0x2C, 0xF7}});
    // Guards the hand-made bytes themselves: 6 + 7 + 73 + 5 = 91. The three non-zero bytes are at
    // offsets 86 to 88, directly before the checksum.
    ASSERT_EQ(worked.size(), 91u);

    Patch p;
    p.patchName = "PIANO 2";
    p.procB.setByte(19, 0x21);
    p.procB.setByte(20, 0x43);
    p.procB.setByte(21, 0x65);
    EXPECT_EQ(BuildSinglePatchImage(p), worked);

    // The same bytes go through the reader, so builder and reader are each held to the worked
    // number and not merely to each other.
    const SysExImage read = ReadSysExImage(worked);
    EXPECT_EQ(read.expectedChecksum, 0x2C);
    EXPECT_TRUE(read.checksumMatches());
}

TEST(SysExImage, WorkedAllPatchesChecksumWithNonZeroLastBytes) {
    // Patch 1 named "PIANO 2", patch 50's last two record bytes 7Fh and 5Ah:
    // 138 + 127 + 90 = 355; 355 mod 128 = 99; 127 - 99 = 28 = 1Ch.
    Bytes worked = Concat({kHeader, Bytes(4150, 0), {0x1C, 0xF7}});
    const Bytes name = {0x1F, 0x18, 0x10, 0x1D, 0x1E, 0x00, 0x08};
    std::copy(name.begin(), name.end(), worked.begin() + 6);
    // The last record ends at 6 + 50 * 83 - 1 = 4155, so these are its final two bytes, bytes 20
    // and 21 of processor block B.
    worked[4154] = 0x7F;
    worked[4155] = 0x5A;

    PatchSet set;
    set[0].patchName = "PIANO 2";
    set[49].procB.setByte(20, 0x7F);
    set[49].procB.setByte(21, 0x5A);
    EXPECT_EQ(BuildAllPatchesImage(set), worked);

    const SysExImage read = ReadSysExImage(worked);
    EXPECT_EQ(read.expectedChecksum, 0x1C);
    EXPECT_TRUE(read.checksumMatches());
}

TEST(SysExImage, UneditedPatchSetHas7FAtByte4156) {
    const Bytes image = BuildAllPatchesImage(PatchSet());
    // 6 + 50 * 83 + 2 = 4158. The size must be right before the fixed offsets below are read.
    ASSERT_EQ(image.size(), 4158u);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 6), kHeader);
    EXPECT_EQ(image[4156], 0x7F);
    EXPECT_EQ(image[4157], 0xF7);
}

TEST(SysExImage, AllPatchesImagePlacesRecordsAt6Plus83p) {
    const PatchSet set = FullPatchSet(FakeInputs(), FakeOutputs());
    const Bytes image = BuildAllPatchesImage(set);
    for (size_t p = 0; p < kPatchCount; ++p) {
        DeviceRecord record{};
        EncodePatchRecord(set[p], record.data());
        // Compares each record with one encoded separately: patch index 1 starts at 89, and index
        // 49 at 4073.
        EXPECT_TRUE(std::equal(record.begin(), record.end(), image.begin() + 6 + 83 * p)) << p;
    }
    // A full dump has one checksum over all 4150 record bytes, not one for each patch.
    EXPECT_EQ(image[4156], DumpChecksum(image.data() + 6, 4150));
}

TEST(SysExImage, AllPatchesRoundTrip) {
    const PatchSet set = FullPatchSet(FakeInputs(), FakeOutputs());
    const SysExImage image = ReadSysExImage(BuildAllPatchesImage(set));
    EXPECT_FALSE(image.singlePatch());
    EXPECT_TRUE(image.checksumMatches());
    PatchSet loaded;
    // A record holds port numbers but no buttons, so the button lists are passed in to rebuild the
    // connections.
    ApplySysExImage(image, loaded, 0, FakeInputs(), FakeOutputs());
    for (size_t p = 0; p < kPatchCount; ++p) {
        // Compares just the length of the original name; characters that the loaded name may have
        // after it do not count here.
        EXPECT_EQ(loaded[p].patchName.substr(0, set[p].patchName.size()), set[p].patchName);
        EXPECT_EQ(loaded[p].connections, set[p].connections) << p;
        EXPECT_EQ(loaded[p].chainPatch, set[p].chainPatch);
        EXPECT_EQ(loaded[p].chainChan, set[p].chainChan);
        EXPECT_EQ(loaded[p].chainOutput, set[p].chainOutput);
        EXPECT_EQ(loaded[p].procA, set[p].procA);
        EXPECT_EQ(loaded[p].procB, set[p].procB);
    }
    // Encoding the loaded set again compares every byte, including any that the field checks above
    // do not reach.
    EXPECT_EQ(BuildAllPatchesImage(loaded), BuildAllPatchesImage(set));
}

TEST(SysExImage, SinglePatchGoesIntoTheCurrentPatchOnly) {
    Patch source;
    source.patchName = "SOLO";
    Connect(source, 3, 3);
    PatchSet set;
    set[2].patchName = "KEEP";
    // 16 is the index of the current patch, which matters for an image of a single patch; it is
    // counted from 0.
    ApplySysExImage(ReadSysExImage(BuildSinglePatchImage(source)), set, 16, FakeInputs(),
                    FakeOutputs());
    EXPECT_EQ(set[16].patchName, "SOLO");
    // The source has one connection, yet it is found at position 3: after loading, the list also
    // has entries for the outputs before it.
    EXPECT_EQ(set[16].connections[3].inputIndex, 3);
    EXPECT_EQ(set[2].patchName, "KEEP");
    EXPECT_TRUE(set[15].connections.empty());
}

TEST(SysExImage, LongerFileIsReadByItsFirst4158Bytes) {
    Bytes bytes = BuildAllPatchesImage(FullPatchSet(FakeInputs(), FakeOutputs()));
    // The filler follows the end byte and must affect neither the number of records nor the
    // checksum.
    bytes.resize(5000, 0x55);
    const SysExImage image = ReadSysExImage(bytes);
    EXPECT_EQ(image.records.size(), 50u);
    EXPECT_TRUE(image.checksumMatches());
}

TEST(SysExImage, RefusesOtherSizesWithTheSizesItReads) {
    // An empty file, the two neighbours of 91, and one byte less than a full dump. Sizes above
    // 4158 are not listed because they are accepted and cut.
    for (size_t size : {size_t{0}, size_t{90}, size_t{92}, size_t{4157}}) {
        Bytes bytes = BuildSinglePatchImage(Patch());
        bytes.resize(size, 0);
        EXPECT_EQ(RefusalOf(bytes), "The file is " + std::to_string(size) +
                                        " bytes long. A SysEx patch file holds 91 bytes (one "
                                        "patch) or 4158 bytes (all 50 patches).");
    }
}

TEST(SysExImage, RefusesAWrongHeaderOrEndByteSayingWhereWithHexMarkedValues) {
    Bytes wrongMaker = BuildSinglePatchImage(Patch());
    // Offsets in the messages count from 0, and values are two hex digits followed by h.
    wrongMaker[3] = 0x41;
    EXPECT_EQ(RefusalOf(wrongMaker), "Byte 3 of the file does not belong to a patch dump of this "
                                     "device: expected 07h, found 41h.");
    Bytes noEnd = BuildAllPatchesImage(PatchSet());
    noEnd[4157] = 0x00;
    EXPECT_EQ(RefusalOf(noEnd),
              "Byte 4157 of the file should end the dump: expected F7h, found 00h.");
}

TEST(SysExImage, RefusesARecordOutsideTheLayoutAndNamesIt) {
    Bytes bytes = BuildAllPatchesImage(PatchSet());
    bytes[6 + 83 * 4 + 12] = 9; // patch 5, routing byte of output 3
    // The checksum is made right again, so the refusal can come only from the routing byte.
    bytes[4156] = DumpChecksum(bytes.data() + 6, 4150);
    // The offset is 6 + 83 * 4 + 12 = 350. The record number counts from 1 but the byte offset
    // from 0, and 8 is the highest index of the nine inputs.
    EXPECT_EQ(RefusalOf(bytes), "Record 5, byte 350 of the file: input index of a routing byte: "
                                "expected 0 to 8, found 9.");
}

TEST(SysExImage, ChecksumMismatchIsReportedNotRefused) {
    Bytes bytes = BuildSinglePatchImage(Patch());
    // Overwrites the stored checksum of an empty patch, whose records still add up to 7Fh.
    bytes[89] = 0x12;
    const SysExImage image = ReadSysExImage(bytes);
    // Nothing is thrown, so a caller that cares about a damaged file has to ask for the match
    // itself; both values are available for a message.
    EXPECT_FALSE(image.checksumMatches());
    EXPECT_EQ(image.expectedChecksum, 0x7F);
    EXPECT_EQ(image.foundChecksum, 0x12);
}
