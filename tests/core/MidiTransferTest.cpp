// The transfer logic under the MIDI commands: which values a dump cannot carry, pacing to
// the wire on a fake clock, joining SysEx pieces, and judging what arrives while waiting.

#include "Fakes.h"
#include "midi/DumpReceiver.h"
#include "midi/MidiStream.h"
#include "midi/Pacer.h"
#include "midi/WireCheck.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Time moves only when someone sleeps.
class FakeClock : public WireClock {
  public:
    int64_t now = 1000000;
    int64_t NowMicros() override { return now; }
    // A time already past leaves the clock where it is, so a late sender goes on at once and time
    // never runs backwards.
    void SleepUntil(int64_t micros) override { now = std::max(now, micros); }
};

// Builds a SysEx message of the given size, which must be at least 2: F0 first, F7 last and the
// index modulo 128 between them. Data bytes have to stay below 80h, since a higher one would be
// read as a status byte, and the running count lets a comparison notice a lost byte.
Bytes CountingMessage(size_t size) {
    Bytes message(size);
    message.front() = 0xF0;
    for (size_t i = 1; i + 1 < size; ++i)
        message[i] = static_cast<uint8_t>(i & 0x7F);
    message.back() = 0xF7;
    return message;
}

// --- The byte check ----------------------------------------------------------------------

TEST(WireCheck, AnImageOfSevenBitValuesCanBeSent) {
    // Patch number 127 is the largest value seven bits hold, and channel 16 for output 0 is stored
    // as 0Fh, so the chain entry stays just inside what SysEx data may carry.
    PatchSet set;
    set[4].patchName = "PIANO 2";
    set[4].procA.setTranspose(12);
    set[4].chainPatch[0] = "127";
    set[4].chainChan[0] = "16";
    set[4].chainOutput[0] = 0;
    EXPECT_TRUE(FindUnsendableValues(BuildAllPatchesImage(set), 1).empty());
    EXPECT_EQ(DescribeUnsendableValues({}), "");
}

// Each row puts one byte of 80h or more into an otherwise sendable set. The expected value is in
// the user's terms and stored is the byte itself: -5 is kept as 256 - 5 = 251 = FBh, while a delay
// time byte is reported as it stands, 90h.
TEST(WireCheck, NamesPatchFieldAndValueOfEachHighByte) {
    struct Case {
        const char* what;
        int patchIndex; // into an all-patches image
        void (*set)(Patch&);
        const char* field;
        int value;
        uint8_t stored;
        size_t recordOffset;
    };
    const Case cases[] = {
        {"negative transposition", 11, [](Patch& p) { p.procA.setTranspose(-5); },
         "processor A transposition", -5, 0xFB, 39 + 19},
        {"negative velocity offset", 0, [](Patch& p) { p.procB.setVelocityOffset(-1); },
         "processor B velocity offset", -1, 0xFF, 61 + 14},
        {"delay time high byte", 49, [](Patch& p) { p.procB.setByte(12, 0x90); },
         "processor B delay time (high byte)", 0x90, 0x90, 61 + 12},
        {"chain patch number 200", 2,
         [](Patch& p) {
             // Output 2 puts the entry in slot 2, whose patch number is at 24 + 2 * 2 = 28 in the
             // record. The slot's first byte is 20h and can be sent, so only the 200 is reported.
             p.chainPatch[3] = "200";
             p.chainChan[3] = "1";
             p.chainOutput[3] = 2;
         },
         "patch-chain entry of output 3: patch number", 200, 200, 24 + 2 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatchSet set;
        c.set(set[static_cast<size_t>(c.patchIndex)]);
        const auto found = FindUnsendableValues(BuildAllPatchesImage(set), 1);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].patchNumber, c.patchIndex + 1);
        EXPECT_EQ(found[0].field, c.field);
        EXPECT_EQ(found[0].value, c.value);
        EXPECT_EQ(found[0].stored, c.stored);
        // The image has 6 header bytes and then 83 bytes per patch, so the transposition of patch
        // 12 is at 6 + 83 * 11 + 58 = 977.
        EXPECT_EQ(found[0].imageOffset,
                  6 + 83 * static_cast<size_t>(c.patchIndex) + c.recordOffset);
    }
}

TEST(WireCheck, ASinglePatchImageCountsFromTheCurrentPatch) {
    Patch patch;
    patch.procA.setTranspose(-12);
    patch.procB.setTranspose(-3);
    // The caller passes the number of the patch in a single-patch image, 17 here. The description
    // spells out the first value found and only counts the rest.
    const auto found = FindUnsendableValues(BuildSinglePatchImage(patch), 17);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].patchNumber, 17);
    EXPECT_EQ(found[1].field, "processor B transposition");
    const std::string message = DescribeUnsendableValues(found);
    EXPECT_NE(message.find("Patch 17"), std::string::npos) << message;
    EXPECT_NE(message.find("processor A transposition is -12 (byte F4h)"), std::string::npos)
        << message;
    EXPECT_NE(message.find("1 more value is"), std::string::npos) << message;
}

// --- Pacing ------------------------------------------------------------------------------

struct Handed {
    int64_t at;
    Bytes piece;
};

// Runs SendPaced to its end and keeps a copy of each piece with the clock's reading when it was
// handed over. The callback takes no time on this clock, so the times show the waits for the wire
// and nothing more.
std::vector<Handed> SendOnFakeClock(FakeClock& clock, Pacer& pacer, const Bytes& message) {
    std::vector<Handed> handed;
    SendPaced(pacer, clock, message, [&](const uint8_t* data, size_t size) {
        handed.push_back({clock.now, Bytes(data, data + size)});
    });
    return handed;
}

TEST(Pacer, HandsTheDumpOverInPiecesNoFasterThanTheWire) {
    for (size_t pieceSize : {size_t{256}, size_t{0}}) {
        SCOPED_TRACE(pieceSize);
        FakeClock clock;
        const int64_t start = clock.now;
        Pacer pacer(pieceSize);
        const Bytes message = CountingMessage(4158);
        const auto handed = SendOnFakeClock(clock, pacer, message);
        Bytes joined;
        for (size_t i = 0; i < handed.size(); ++i) {
            if (pieceSize) {
                EXPECT_LE(handed[i].piece.size(), pieceSize);
            }
            if (i > 0) { // a piece goes only after the wire carried the one before it
                // At 320 microseconds a byte, a full piece keeps the wire busy for 81,920, so the
                // second may go no sooner than that after the first.
                EXPECT_GE(handed[i].at, handed[i - 1].at + WireMicros(handed[i - 1].piece.size()));
            }
            joined.insert(joined.end(), handed[i].piece.begin(), handed[i].piece.end());
        }
        EXPECT_EQ(joined, message);
        // 4158 = 16 * 256 + 62, so there are sixteen full pieces and one of 62 bytes; a piece size
        // of 0 hands the message over whole.
        EXPECT_EQ(handed.size(), pieceSize ? size_t{17} : size_t{1});
        EXPECT_EQ(handed.front().at, start);
        // Returns when the wire has carried the last byte: 4158 x 320 us = 1.33 s.
        EXPECT_EQ(clock.now - start, WireMicros(4158));
        EXPECT_EQ(WireMicros(4158), 1330560);
    }
}

// A driver that takes its time over each piece: the wire starts on a piece only once the
// driver has it, so the next piece counts from then, never from when the last was due.
TEST(Pacer, EachPieceCountsFromWhenTheDriverTookTheOneBefore) {
    for (size_t pieceSize : {size_t{256}, size_t{0}}) {
        SCOPED_TRACE(pieceSize);
        FakeClock clock;
        Pacer pacer(pieceSize);
        const Bytes message = CountingMessage(4158);
        std::vector<std::pair<int64_t, int64_t>> taken; // when handed, when the driver had it
        std::vector<size_t> sizes;
        const int64_t start = clock.now;
        SendPaced(pacer, clock, message, [&](const uint8_t*, size_t size) {
            const int64_t from = clock.now;
            // The driver takes 3000 microseconds for the first piece and 500 more for each one
            // after. The second piece is therefore due 3000 + 81,920 = 84,920 after the start; a
            // pacer that counted from the hand-over would be early by the driver's time.
            clock.now += 3000 + static_cast<int64_t>(sizes.size()) * 500;
            taken.push_back({from, clock.now});
            sizes.push_back(size);
        });
        ASSERT_EQ(taken.size(), pieceSize ? size_t{17} : size_t{1});
        for (size_t i = 1; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].first, taken[i - 1].second + WireMicros(sizes[i - 1])) << i;
        }
        // Returns once the wire has carried the last piece, counted from when it was taken.
        EXPECT_EQ(clock.now, taken.back().second + WireMicros(sizes.back()));
        // The driver's time comes on top of the wire's: 3000 for the single piece, and 17 * 3000 +
        // 500 * 136 = 119,000 for the seventeen.
        EXPECT_GT(clock.now - start, WireMicros(4158));
    }
}

TEST(Pacer, TheNextMessageWaitsUntilTheWireIsFree) {
    FakeClock clock;
    Pacer pacer(0);
    pacer.Start(CountingMessage(91), clock.now);
    const int64_t first = clock.now;
    ASSERT_EQ(pacer.TakePiece(clock.now).size(), 91u);
    clock.now += 1000; // the user sends again at once
    // Starting a message does not make the wire free. The first 91 bytes take 29,120 microseconds
    // and 1000 have gone by; until the other 28,120 have passed, TakePiece gives an empty piece
    // and the message stays waiting.
    pacer.Start(CountingMessage(91), clock.now);
    EXPECT_TRUE(pacer.TakePiece(clock.now).empty());
    EXPECT_EQ(pacer.DueAt(), first + WireMicros(91));
    clock.now = pacer.DueAt();
    EXPECT_EQ(pacer.TakePiece(clock.now).size(), 91u);
}

TEST(Pacer, CancelEndsAPartlySentMessageWithF7) {
    FakeClock clock;
    Pacer pacer(256);
    // Cancel gives back what must still be sent to close the message: F7 if some but not all of it
    // has gone, otherwise nothing. Without that F7 the receiver would be left inside an open SysEx
    // message.
    pacer.Start(CountingMessage(4158), clock.now);
    EXPECT_TRUE(pacer.Cancel(clock.now).empty()) << "nothing went yet: nothing to end";

    pacer.Start(CountingMessage(4158), clock.now);
    for (int i = 0; i < 3; ++i) {
        clock.now = pacer.DueAt();
        ASSERT_EQ(pacer.TakePiece(clock.now).size(), 256u);
    }
    EXPECT_EQ(pacer.Sent(), 768u);
    EXPECT_EQ(pacer.Cancel(clock.now), Bytes{0xF7});
    EXPECT_FALSE(pacer.Busy());
    // Cancelling drops the 4158 - 768 = 3390 bytes not yet sent, so nothing comes even once the
    // wire is free.
    EXPECT_TRUE(pacer.TakePiece(pacer.DueAt()).empty());

    // The wire may still be carrying the last piece of the cancelled message, so the clock first
    // moves to when the new one is due. Its 91 bytes fit in one piece, F7 included.
    pacer.Start(CountingMessage(91), clock.now);
    clock.now = pacer.DueAt();
    ASSERT_EQ(pacer.TakePiece(clock.now).size(), 91u);
    EXPECT_TRUE(pacer.Cancel(clock.now).empty()) << "all of it went: nothing to end";
}

// --- Joining what arrives ----------------------------------------------------------------

std::vector<MidiMessage> Assemble(const std::vector<Bytes>& chunks, size_t maxSysEx = 65536) {
    // One assembler takes the chunks in turn, because a SysEx message may be open at the end of
    // one chunk and go on in the next.
    MidiMessageAssembler assembler(maxSysEx);
    std::vector<MidiMessage> messages;
    for (const Bytes& chunk : chunks)
        assembler.Feed(chunk.data(), chunk.size(),
                       [&](MidiMessage m) { messages.push_back(std::move(m)); });
    return messages;
}

TEST(MidiMessageAssembler, JoinsSysExPiecesAroundRealTimeBytes) {
    const Bytes dump = CountingMessage(4158);
    std::vector<Bytes> chunks;
    // The dump is cut into 17 chunks with an F8 after each. MIDI allows real-time bytes in the
    // middle of a SysEx message; they are passed on as short messages and must leave no trace in
    // the joined bytes.
    for (size_t at = 0; at < dump.size(); at += 256) {
        chunks.emplace_back(dump.begin() + static_cast<std::ptrdiff_t>(at),
                            dump.begin() +
                                static_cast<std::ptrdiff_t>(std::min(at + 256, dump.size())));
        chunks.push_back({0xF8}); // clock between the pieces
    }
    chunks.insert(chunks.begin(), Bytes{0x90, 60, 100, 61, 100}); // note on, running status
    const auto messages = Assemble(chunks);
    size_t shorts = 0;
    std::vector<Bytes> sysEx;
    for (const MidiMessage& m : messages) {
        if (m.kind == MidiMessage::Kind::Short)
            ++shorts;
        else if (m.kind == MidiMessage::Kind::SysEx)
            sysEx.push_back(m.bytes);
        else
            ADD_FAILURE() << "unexpected message kind";
    }
    EXPECT_EQ(shorts, 1 + 17u); // the note (once) and every clock
    ASSERT_EQ(sysEx.size(), 1u);
    EXPECT_EQ(sysEx[0], dump);
}

TEST(MidiMessageAssembler, ReportsBrokenAndOverlongSysEx) {
    // The status byte 90h ends the SysEx message after F0 00 00 07, hence the length of 4, and
    // then begins a note on, which is still delivered.
    auto broken = Assemble({{0xF0, 0x00, 0x00, 0x07, 0x90, 60, 1}});
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[0].kind, MidiMessage::Kind::BrokenSysEx);
    EXPECT_EQ(broken[0].length, 4u);
    EXPECT_EQ(broken[1].kind, MidiMessage::Kind::Short);

    // Past the limit the bytes are counted but no longer all kept, so the length is the true 100
    // while at most 50 bytes are held, and the message is reported once.
    auto overlong = Assemble({CountingMessage(100)}, 50);
    ASSERT_EQ(overlong.size(), 1u);
    EXPECT_EQ(overlong[0].kind, MidiMessage::Kind::LongSysEx);
    EXPECT_EQ(overlong[0].length, 100u);
    EXPECT_LE(overlong[0].bytes.size(), 50u);
}

// --- Judging what arrives ----------------------------------------------------------------

MidiMessage SysExMessage(Bytes bytes) {
    MidiMessage m;
    m.kind = MidiMessage::Kind::SysEx;
    // The length has to be taken before the move below takes the contents out of the argument.
    m.length = bytes.size();
    m.bytes = std::move(bytes);
    return m;
}

TEST(DumpReceiver, AcceptsOnlyAValidDumpOfTheAwaitedKind) {
    PatchSet set;
    set[0].patchName = "FIRST";
    set[49].patchName = "LAST";
    const Bytes one = BuildSinglePatchImage(set[0]);
    const Bytes all = BuildAllPatchesImage(set);
    Bytes badName = one;
    badName[6] = 50; // name code outside the device's 42 characters
    Bytes badChecksum = one;
    // A one-patch dump is 6 header bytes, 83 of record, the checksum at 89 and F7 at 90. A wrong
    // checksum does not refuse the dump: it is accepted, and checksumMatches tells the caller.
    badChecksum[89] ^= 0x01;
    Bytes otherProduct = one;
    otherProduct[5] = 0x02;
    Bytes tooLong = one;
    // Inserting before the F7 keeps the message properly ended, so only its size of 92 is wrong.
    tooLong.insert(tooLong.end() - 1, 0x00);
    const Bytes otherMaker = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    const Bytes otherThreeByteMaker = {0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7};

    const struct {
        const char* what;
        DumpKind awaited;
        Bytes bytes;
        DumpVerdict::Outcome outcome;
        const char* reasonHas;
    } cases[] = {
        {"one patch", DumpKind::OnePatch, one, DumpVerdict::Outcome::Accepted, ""},
        {"all patches", DumpKind::AllPatches, all, DumpVerdict::Outcome::Accepted, ""},
        {"checksum off", DumpKind::OnePatch, badChecksum, DumpVerdict::Outcome::Accepted, ""},
        {"all while one awaited", DumpKind::OnePatch, all, DumpVerdict::Outcome::Ignored,
         "This is a dump of all 50 patches (4158 bytes); waiting for a dump of one patch"},
        {"one while all awaited", DumpKind::AllPatches, one, DumpVerdict::Outcome::Ignored,
         "This is a dump of one patch (91 bytes); waiting for a dump of all 50"},
        {"92 bytes", DumpKind::OnePatch, tooLong, DumpVerdict::Outcome::Ignored,
         "wrong size: 92 bytes"},
        {"bad name code", DumpKind::OnePatch, badName, DumpVerdict::Outcome::Ignored,
         "Record 1, byte 6 of the dump: name character code: expected 0 to 41, found 50"},
        {"another maker", DumpKind::OnePatch, otherMaker, DumpVerdict::Outcome::Ignored,
         "another maker (6 bytes, beginning F0 43)"},
        {"another three-byte maker", DumpKind::AllPatches, otherThreeByteMaker,
         DumpVerdict::Outcome::Ignored, "another maker (6 bytes, beginning F0 00 20 33)"},
        {"same maker, not a dump", DumpKind::OnePatch, otherProduct, DumpVerdict::Outcome::Ignored,
         "not a patch dump (91 bytes, beginning F0 00 00 07 0E 02)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DumpVerdict verdict = JudgeDumpMessage(c.awaited, SysExMessage(c.bytes));
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_NE(verdict.reason.find(c.reasonHas), std::string::npos) << verdict.reason;
    }

    const DumpVerdict accepted = JudgeDumpMessage(DumpKind::AllPatches, SysExMessage(all));
    ASSERT_EQ(accepted.image.records.size(), 50u);
    EXPECT_EQ(DecodeDeviceName(accepted.image.records[49].data()), "LAST      ");
    EXPECT_FALSE(
        JudgeDumpMessage(DumpKind::OnePatch, SysExMessage(badChecksum)).image.checksumMatches());
}

// Bytes lost on the way in: a message that begins as a dump does, or as its maker's
// identifier does, and falls a little short of a dump is named as a dump with bytes missing.
TEST(DumpReceiver, ADumpWithBytesMissingIsNamedAsSuch) {
    PatchSet set;
    set[0].patchName = "FIRST";
    const Bytes all = BuildAllPatchesImage(set);
    const Bytes one = BuildSinglePatchImage(set[0]);
    // 151 bytes lost from the header on: it begins F0 00 00 and then record data.
    Bytes headLost(all.begin(), all.begin() + 3);
    // Three bytes of the header stay and the next 151 go, which leaves 4158 - 151 = 4007 bytes
    // whose start no longer carries the maker's full identifier.
    headLost.insert(headLost.end(), all.begin() + 3 + 151, all.end());
    Bytes middleLost = all;
    middleLost.erase(middleLost.begin() + 1000, middleLost.begin() + 1151);
    Bytes oneShort = one;
    oneShort.erase(oneShort.begin() + 20);
    Bytes halfOfOne(one.begin(), one.begin() + 40);
    // With F7 this makes 41 bytes, fewer than half of 91, so it is named as a dump of the wrong
    // size and not as one with bytes missing.
    halfOfOne.push_back(0xF7);
    Bytes otherMaker(1010, 0x01); // a maker whose identifier also begins 00 00
    otherMaker[0] = 0xF0;
    otherMaker[1] = 0x00;
    otherMaker[2] = 0x00;
    otherMaker[3] = 0x41;
    otherMaker.back() = 0xF7;

    const struct {
        const char* what;
        DumpKind awaited;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"header hit", DumpKind::AllPatches, headLost,
         "A dump of the patch bay with 151 bytes missing: check the cable or the interface. 4007 "
         "of its 4158 bytes came."},
        {"records hit", DumpKind::AllPatches, middleLost,
         "A dump of the patch bay with 151 bytes missing: check the cable or the interface. 4007 "
         "of its 4158 bytes came."},
        {"all patches, one awaited", DumpKind::OnePatch, middleLost,
         "A dump of the patch bay with 151 bytes missing: check the cable or the interface. 4007 "
         "of its 4158 bytes came."},
        {"one byte of one patch", DumpKind::OnePatch, oneShort,
         "A dump of the patch bay with 1 byte missing: check the cable or the interface. 90 of "
         "its 91 bytes came."},
        {"less than half of a dump", DumpKind::OnePatch, halfOfOne,
         "Patch dump of the wrong size: 41 bytes; waiting for a dump of one patch (91 bytes)."},
        {"another maker, far shorter than a dump", DumpKind::AllPatches, otherMaker,
         "SysEx message of another maker (1010 bytes, beginning F0 00 00 41)."},
    };
    // A dump with bytes missing is named by the size it falls short of, not by the kind awaited,
    // so a damaged full dump gets the same reason while one patch is awaited.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DumpVerdict verdict = JudgeDumpMessage(c.awaited, SysExMessage(c.bytes));
        EXPECT_EQ(verdict.outcome, DumpVerdict::Outcome::Ignored);
        EXPECT_EQ(verdict.reason, c.reason);
    }
}

TEST(DumpReceiver, CountsAreWordedForOneAndForMany) {
    const struct {
        MidiMessage::Kind kind;
        size_t length;
        const char* reasonHas;
    } cases[] = {
        {MidiMessage::Kind::BrokenSysEx, 1, "broken off after 1 byte by"},
        {MidiMessage::Kind::BrokenSysEx, 2, "broken off after 2 bytes by"},
        {MidiMessage::Kind::LongSysEx, 70001, "SysEx message of 70001 bytes,"},
    };
    for (const auto& c : cases) {
        // Only F0 is held, whatever the length says, so the count in the reason has to come from
        // the length and not from the bytes kept.
        const DumpVerdict verdict =
            JudgeDumpMessage(DumpKind::OnePatch, {c.kind, {0xF0}, c.length});
        EXPECT_NE(verdict.reason.find(c.reasonHas), std::string::npos) << verdict.reason;
    }
    EXPECT_EQ(ByteCount(1), "1 byte");
    EXPECT_EQ(ByteCount(0), "0 bytes");
    const struct {
        size_t number;
        const char* text;
    } grouped[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {9998, "9,998"}, {1234567, "1,234,567"}};
    for (const auto& g : grouped)
        EXPECT_EQ(GroupedNumber(g.number), g.text);
}

// A flood of one kind is one line with a count, however many come; kinds keep the order in
// which they first came, and each line keeps the first message's full reason.
TEST(PassedOver, FoldsEachKindIntoOneLineWithACount) {
    PassedOver passed;
    passed.Add("SysEx of another maker",
               "SysEx message of another maker (6 bytes, beginning F0 43).", 3);
    passed.Add("Dump of one patch", "This is a dump of one patch (91 bytes).", 3);
    // i / 2000 goes from 0 to 9997 / 2000 = 4, so the last of these comes at 3 + 4 = 7 s. Their
    // reason says 7 bytes, but the line keeps the 6 of the first.
    for (int i = 0; i < 9998; ++i)
        passed.Add("SysEx of another maker",
                   "SysEx message of another maker (7 bytes, beginning F0 41).", 3 + i / 2000);
    ASSERT_EQ(passed.Lines().size(), 2u);
    // One message before the loop and 9998 in it make 9999; the text says 9,998 more because the
    // first has its own sentence. Changes counts each Add, the other kind's included, hence
    // 10,000.
    EXPECT_EQ(passed.Lines()[0].count, 9999u);
    EXPECT_EQ(PassedOver::Text(passed.Lines()[0]),
              "3 s: SysEx message of another maker (6 bytes, beginning F0 43).\n"
              "SysEx of another maker, 9,998 more, the last at 7 s.");
    EXPECT_EQ(PassedOver::Text(passed.Lines()[1]), "3 s: This is a dump of one patch (91 bytes).");
    EXPECT_EQ(passed.Changes(), 10000u);
    passed.Clear();
    EXPECT_TRUE(passed.Lines().empty());
}

TEST(DumpReceiver, ShortMessagesPassAndBrokenSysExIsListed) {
    // FEh is active sensing, which a device may send several times a second, so it is passed
    // rather than listed as ignored.
    EXPECT_EQ(JudgeDumpMessage(DumpKind::OnePatch, {MidiMessage::Kind::Short, {0xFE}, 1}).outcome,
              DumpVerdict::Outcome::Passed);
    const DumpVerdict broken =
        JudgeDumpMessage(DumpKind::OnePatch, {MidiMessage::Kind::BrokenSysEx, {0xF0, 0x00}, 40});
    EXPECT_EQ(broken.outcome, DumpVerdict::Outcome::Ignored);
    EXPECT_NE(broken.reason.find("broken off after 40 bytes"), std::string::npos);
}

} // namespace
