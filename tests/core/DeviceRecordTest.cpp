/*
 * Checks how a patch becomes the 83-byte record the device keeps, and how it is read back. Encode
 * and Decode wrap the two conversion calls, and the tests look at fixed offsets: name codes from
 * 0, routing from 10, chain flags at 21 and 22, two-byte chain slots from 23, processor blocks
 * from 39 and 61. Some go from patch to bytes, others start from a record and expect the same
 * bytes again.
 */
#include "files/DeviceRecord.h"
#include "Fakes.h"
#include "model/IntText.h"

#include <gtest/gtest.h>

namespace {

DeviceRecord Encode(const Patch& p) {
    DeviceRecord r{};
    EncodePatchRecord(p, r.data());
    return r;
}

Patch Decode(const DeviceRecord& r) {
    // Decoding fills a patch that already exists and can keep bits of it, so each call starts from
    // a fresh one.
    Patch p;
    DecodePatchRecord(p, r.data(), FakeInputs(), FakeOutputs());
    return p;
}

} // namespace

TEST(DeviceName, WorkedExamples) {
    struct Case {
        std::string name;
        DeviceName codes;
        std::string decoded;
    };
    // Code 0 is the space, 1 to 5 are ! # & - ', 6 to 15 the digits and 16 to 41 the letters A to
    // Z, so P is 16 + 15 = 31 = 1Fh. Lower-case letters have no code and become 0. Text past the
    // tenth character is cut off.
    const Case cases[] = {
        {"PIANO 2", {0x1F, 0x18, 0x10, 0x1D, 0x1E, 0x00, 0x08, 0, 0, 0}, "PIANO 2   "},
        {"Piano", {0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "P         "},
        {"STRINGS & PAD",
         {0x22, 0x23, 0x21, 0x18, 0x1D, 0x16, 0x22, 0x00, 0x03, 0x00},
         "STRINGS & "},
        {"", {}, "          "},
        {"!#&-'09AZ", {1, 2, 3, 4, 5, 6, 15, 16, 41, 0}, "!#&-'09AZ "},
        // One character outside the set is one space, however many bytes it takes.
        {"\xC3\x89T\xE2\x82\xAC"
         "A",
         {0, 0x23, 0, 0x10, 0, 0, 0, 0, 0, 0},
         " T A      "},
        {"\xF0\x9F\x8E\xB9"
         "123456789X",
         {0, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         " 123456789"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDeviceName(c.name), c.codes) << c.name;
        EXPECT_EQ(DecodeDeviceName(c.codes.data()), c.decoded) << c.name;
    }
}

// A name stored padded is the patch's name without the trailing spaces; written again, the
// record is what it was, byte for byte.
TEST(DeviceRecord, ANameLosesOnlyItsTrailingPaddingAndIsWrittenPaddedAgain) {
    const std::pair<DeviceName, std::string> cases[] = {
        {{0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "A"},
        {{0, 0x22, 0, 0, 0x1F, 0, 0, 0, 0, 0}, " S  P"}, // leading and inner spaces stay
        {{}, ""},
        {{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19}, "ABCDEFGHIJ"},
    };
    for (const auto& [codes, name] : cases) {
        DeviceRecord record{};
        std::copy(codes.begin(), codes.end(), record.begin());
        record[kRoutingOffset + 3] = 5;
        const Patch p = Decode(record);
        // Decoding into a patch trims the trailing spaces that DecodeDeviceName keeps: 10h and
        // nine zeros give A here, but A and nine spaces there.
        EXPECT_EQ(p.patchName, name);
        EXPECT_EQ(Encode(p), record) << name;
    }
}

TEST(DeviceRecord, EmptyRoutingEncodesZerosAndDecodesToTenConnectionsFromInputOne) {
    // A routing byte has no value for an unconnected output, and zero names the first input, so a
    // patch without connections comes back with ten.
    const DeviceRecord r = Encode(Patch());
    EXPECT_EQ(r, DeviceRecord{});
    const Patch p = Decode(r);
    EXPECT_EQ(p.patchName, ""); // the padding is the record's, not the name's
    ASSERT_EQ(p.connections.size(), 10u);
    for (int o = 0; o < 10; ++o) {
        const RoutingConnection& c = p.connections[static_cast<size_t>(o)];
        EXPECT_EQ(c.inputIndex, 0);
        EXPECT_EQ(c.outputIndex, o);
        EXPECT_EQ(c.inputButton, FakeInputs()[0]);
        EXPECT_EQ(c.outputButton, FakeOutputs()[static_cast<size_t>(o)]);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(p.chainEntryInUse(i));
    EXPECT_EQ(p.procA, ProcessorBlock());
    EXPECT_EQ(p.procB, ProcessorBlock());
}

TEST(DeviceRecord, RoutingBytesHoldTheInputFeedingEachOutput) {
    // The output picks the byte and the input is its value, both counted from 0: output 4 fed by
    // input 2 puts 2 in byte 10 + 4 = 14.
    Patch p;
    Connect(p, 2, 4);
    Connect(p, 8, 9);
    Connect(p, 6, 0);
    const DeviceRecord r = Encode(p);
    EXPECT_EQ(r[14], 2);
    EXPECT_EQ(r[19], 8);
    EXPECT_EQ(r[10], 6);
    EXPECT_EQ(r[11], 0);
    const Patch back = Decode(r);
    EXPECT_EQ(back.connections[4].inputButton, FakeInputs()[2]);
    EXPECT_EQ(back.connections[9].inputIndex, 8);
}

TEST(DeviceRecord, ChainEntryForOutputThree) {
    Patch p;
    p.chainPatch[0] = "5";
    p.chainChan[0] = "10";
    p.chainOutput[0] = 2;
    const DeviceRecord r = Encode(p);
    // Output 2 uses slot 2, so its flag is bit 2 of byte 21 and its bytes are at 23 + 2 * 2 = 27
    // and 28. The first holds the slot in its high four bits and the channel less one in its low
    // four, 2 and 9 giving 29h; the second is the patch number.
    EXPECT_EQ(r[21], 0x04);
    EXPECT_EQ(r[22], 0x00);
    EXPECT_EQ(r[27], 0x29);
    EXPECT_EQ(r[28], 0x05);
    const Patch back = Decode(r);
    // Entry j takes slot j.
    EXPECT_EQ(back.chainPatch[2], "5");
    EXPECT_EQ(back.chainChan[2], "10");
    EXPECT_EQ(back.chainOutput[2], 2);
    EXPECT_FALSE(back.chainEntryInUse(0));
    EXPECT_EQ(back.chainPatch[0], ""); // cleared by decoding, unlike "0" from the grids
}

TEST(DeviceRecord, ChainTextsKeepWhatTheDeviceHolds) {
    struct Case {
        const char* patchText;
        const char* channelText;
        uint8_t firstByte;
        uint8_t secondByte;
        const char* patchBack;
        const char* channelBack;
    };
    // The channel less one keeps its low four bits, the patch number its low eight. Channel 0
    // gives -1, stored as Fh and read as 16; 17 gives 16, stored as 0 and read as 1; -3 gives -4,
    // stored as Ch and read as 13. Patch 300 becomes 300 - 256 = 44.
    const Case cases[] = {
        {"1", "16", 0x7F, 1, "1", "16"},       {"1", "0", 0x7F, 1, "1", "16"},
        {"1", "17", 0x70, 1, "1", "1"},        {"300", "1", 0x70, 44, "44", "1"},
        {"200", "-3", 0x7C, 200, "200", "13"},
    };
    for (const Case& c : cases) {
        Patch p;
        p.chainPatch[5] = c.patchText;
        p.chainChan[5] = c.channelText;
        p.chainOutput[5] = 7;
        const DeviceRecord r = Encode(p);
        EXPECT_EQ(r[22], 0x08);
        EXPECT_EQ(r[37], c.firstByte) << c.patchText << "," << c.channelText;
        EXPECT_EQ(r[38], c.secondByte);
        const Patch back = Decode(r);
        EXPECT_EQ(back.chainPatch[7], c.patchBack);
        EXPECT_EQ(back.chainChan[7], c.channelBack);
        EXPECT_EQ(back.chainOutput[7], 7);
    }
}

TEST(DeviceRecord, LaterEntryForTheSameOutputOverwritesTheSlot) {
    Patch p;
    // Both entries feed output 0, so they share slot 0, and patch 9 from entry 4 replaces patch 3
    // in byte 24.
    for (size_t i : {size_t{1}, size_t{4}}) {
        p.chainPatch[i] = i == 1 ? "3" : "9";
        p.chainChan[i] = "2";
        p.chainOutput[i] = 0;
    }
    const DeviceRecord r = Encode(p);
    EXPECT_EQ(r[21], 0x01);
    EXPECT_EQ(r[24], 9);
}

TEST(DeviceRecord, ChainTextThatIsNotANumberRaisesTheConversionError) {
    Patch p;
    p.chainPatch[0] = "12";
    p.chainChan[0] = "";
    p.chainOutput[0] = 0;
    DeviceRecord r{};
    EXPECT_THROW(EncodePatchRecord(p, r.data()), ConversionError);
}

TEST(DeviceRecord, BlocksTravelWholeExceptTheSpareBitsOfByte13) {
    Patch p;
    for (int k = 0; k < ProcessorBlock::kSize; ++k) {
        p.procA.setByte(k, static_cast<uint8_t>(0x80 + k));
        p.procB.setByte(k, static_cast<uint8_t>(0xFF - k));
    }
    const DeviceRecord r = Encode(p);
    for (int k = 0; k < ProcessorBlock::kSize; ++k) {
        // Only the low five bits of byte 13 are stored: in block A 8Dh becomes 0Dh, in block B F2h
        // becomes 12h.
        const auto expectedA = static_cast<uint8_t>(k == 13 ? (0x80 + k) & 0x1F : 0x80 + k);
        const auto expectedB = static_cast<uint8_t>(k == 13 ? (0xFF - k) & 0x1F : 0xFF - k);
        EXPECT_EQ(r[39 + static_cast<size_t>(k)], expectedA) << k;
        EXPECT_EQ(r[61 + static_cast<size_t>(k)], expectedB) << k;
    }
    Patch target;
    // The target's own top three bits survive decoding: A0h stays, 0Dh comes from the record, and
    // the result is ADh.
    target.procA.setByte(13, 0xA0);
    DeviceRecord withSpareBits = r;
    withSpareBits[39 + 13] |= 0xE0; // ignored on reading
    DecodePatchRecord(target, withSpareBits.data(), FakeInputs(), FakeOutputs());
    EXPECT_EQ(target.procA.byte(13), 0xA0 | ((0x80 + 13) & 0x1F));
    EXPECT_EQ(target.procB.byte(0), 0xFF);
}

TEST(DeviceRecord, EveryValidRecordRoundTripsByteForByte) {
    // Sweep each field through its valid values on a background of valid content.
    for (int v = 0; v < 256; ++v) {
        DeviceRecord r{};
        for (size_t i = 0; i < 10; ++i)
            r[i] = static_cast<uint8_t>((v + i) % 42);
        for (size_t o = 0; o < 10; ++o)
            r[10 + o] = static_cast<uint8_t>((v + o) % 9);
        r[21] = static_cast<uint8_t>(v & 0x0F);
        r[22] = static_cast<uint8_t>((v >> 4) & 0x0F);
        for (size_t g = 0; g < 8; ++g) {
            // Slots 0 to 3 have their flags in byte 21, the others in byte 22. With v = 21h slots
            // 0 and 5 are used, and slot 5 holds 56h and 24h. Unused slots stay zero, as encoding
            // would not give back other bytes left there.
            const bool used = (((g < 4 ? r[21] : r[22]) >> (g & 3)) & 1) != 0;
            r[23 + 2 * g] = used ? static_cast<uint8_t>((g << 4) | ((v + g) & 0x0F)) : 0;
            r[24 + 2 * g] = used ? static_cast<uint8_t>(v ^ g) : 0;
        }
        for (size_t k = 39; k < 83; ++k)
            r[k] = static_cast<uint8_t>(v * 7 + k);
        r[39 + 13] &= 0x1F;
        r[61 + 13] &= 0x1F;
        ASSERT_EQ(CheckPatchRecord(r.data(), 1, 6), "");
        EXPECT_EQ(Encode(Decode(r)), r) << "v=" << v;
    }
}

TEST(DeviceRecord, CheckNamesTheRecordTheByteAndTheValues) {
    struct Case {
        size_t at;
        uint8_t value;
        std::string message;
    };
    const Case cases[] = {
        {3, 42, "Record 2, byte 92 of the file: name character code: expected 0 to 41, found 42."},
        {15, 9,
         "Record 2, byte 104 of the file: input index of a routing byte: expected 0 to 8, "
         "found 9."},
        {25, 0x81,
         "Record 2, byte 114 of the file: output slot of a patch-chain entry: expected "
         "0 to 7, found 8."},
    };
    for (const Case& c : cases) {
        // The record starts at offset 89, so byte 3 is reported as 89 + 3 = 92. Slot 1 is in use
        // with its own number, which leaves each case just the one bad value; 81h names slot 8,
        // one above the highest.
        DeviceRecord r{};
        r[21] = 0x02; // slot 1 in use
        r[25] = 0x10;
        r[c.at] = c.value;
        EXPECT_EQ(CheckPatchRecord(r.data(), 2, 89), c.message);
    }
    DeviceRecord unusedSlot{};
    unusedSlot[25] = 0xF0; // flag clear: never read
    EXPECT_EQ(CheckPatchRecord(unusedSlot.data(), 1, 6), "");
}
