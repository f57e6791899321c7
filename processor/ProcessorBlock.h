#pragma once
// The 22-byte settings block of one MIDI processor, in the device's own byte order.

#include <array>
#include <cstddef>
#include <cstdint>

class ProcessorBlock {
  public:
    static constexpr int kSize = 22;
    static constexpr int kAltEchoByte = 13;
    // Bits of byte 13 that hold fields; the others are carried by the target of a copy.
    static constexpr uint8_t kAltEchoFieldMask = 0x1F;

    ProcessorBlock() = default;
    ProcessorBlock(const ProcessorBlock&) = default;
    // Block assignment: every byte is copied except bits 5..7 of byte 13, which keep the
    // value this block had.
    ProcessorBlock& operator=(const ProcessorBlock& other);

    uint8_t byte(int index) const { return bytes_[static_cast<std::size_t>(index)]; }
    void setByte(int index, uint8_t value) { bytes_[static_cast<std::size_t>(index)] = value; }

    // Byte 0: 0..15 = channel 1..16, 16 = omni.
    uint8_t processingChannel() const { return bytes_[0]; }
    void setProcessingChannel(int value) { bytes_[0] = LowByte(value); }

    // Byte 1, mode flags. One-bit writers store the lowest bit of the value given.
    int shiftOn() const { return Bit(1, 0); }
    void setShiftOn(int on) { SetBit(1, 0, (on & 1) != 0); }
    int shiftReassign() const { return Bit(1, 1); }
    void setShiftReassign(int on) { SetBit(1, 1, (on & 1) != 0); }
    int delayNoteTempo() const { return Bit(1, 2); }
    void setDelayNoteTempo(int on) { SetBit(1, 2, (on & 1) != 0); }
    int delayTriplets() const { return Bit(1, 4); }
    void setDelayTriplets(int on) { SetBit(1, 4, (on & 1) != 0); }
    int companderOn() const { return Bit(1, 5); }
    void setCompanderOn(int on) { SetBit(1, 5, (on & 1) != 0); }
    int crossoverOn() const { return Bit(1, 6); }
    void setCrossoverOn(int on) { SetBit(1, 6, (on & 1) != 0); }

    // Byte 2: 0..7, 0 = delay off.
    uint8_t delayRepeats() const { return bytes_[2]; }
    void setDelayRepeats(int value) { bytes_[2] = LowByte(value); }

    // Byte 3, filter flags: bit 0 note on/off, 1 aftertouch, 2 control change, 3 program
    // change, 4 pitch bend, 5 system exclusive, 6 system real-time.
    enum Filter {
        NoteOnOff = 0,
        Aftertouch,
        ControlChange,
        ProgramChange,
        PitchBend,
        SysEx,
        SysRealTime
    };
    int filter(Filter which) const { return Bit(3, which); }
    void setFilter(Filter which, int on) { SetBit(3, which, (on & 1) != 0); }

    // Bytes 4..6 and 7..10; an index past the end reads 0 and writes nothing.
    uint8_t splitNote(int index) const;
    void setSplitNote(int value, int index);
    uint8_t splitChannel(int index) const;
    void setSplitChannel(int value, int index);

    // Bytes 11 and 12 hold the delay value, read according to the delay mode: a time in
    // milliseconds (low + 128 x high), or a tempo (low + 128 x bit 0 of high) with a
    // multiplier (bits 1..4 of high).
    uint8_t delayLow() const { return bytes_[11]; }
    uint8_t delayHigh() const { return bytes_[12]; }
    int delayTime() const { return delayLow() + 128 * delayHigh(); }
    int delayTempo() const { return delayLow() + 128 * (delayHigh() & 1); }
    int delayMultiplier() const { return (delayHigh() >> 1) & 0x0F; }
    // The largest values the two bytes keep: each is written as MIDI data, 7 bits a byte.
    static constexpr int kMaxDelayTime = 16383;
    static constexpr int kMaxDelayTempo = 255;
    static constexpr int kMaxDelayMultiplier = 15;
    // Each writer stores its value in the bits its reader takes, 7 bits to a byte, and keeps
    // every other bit: the time fills both bytes; the tempo fills the low byte and bit 0 of
    // the high byte; the multiplier fills bits 1..4 of the high byte. Values outside
    // 0..kMax are cut to the bits they have.
    void setDelayTime(int ms);
    void setDelayTempo(int tempo);
    void setDelayMultiplier(int multiplier);

    // Byte 13: bits 0..3 alternate echo channel, bit 4 its switch.
    uint8_t altEchoChannel() const { return bytes_[13] & 0x0F; }
    void setAltEchoChannel(int value);
    int altEchoOn() const { return Bit(13, 4); }
    void setAltEchoOn(int on) { SetBit(13, 4, (on & 1) != 0); }

    int velocityOffset() const { return static_cast<int8_t>(bytes_[14]); }
    void setVelocityOffset(int value) { bytes_[14] = LowByte(value); }
    uint8_t companderRatio() const { return bytes_[15]; }
    void setCompanderRatio(int value) { bytes_[15] = LowByte(value); }
    uint8_t companderLevel() const { return bytes_[16]; }
    void setCompanderLevel(int value) { bytes_[16] = LowByte(value); }
    uint8_t shiftFrom() const { return bytes_[17]; }
    void setShiftFrom(int value) { bytes_[17] = LowByte(value); }
    uint8_t shiftTo() const { return bytes_[18]; }
    void setShiftTo(int value) { bytes_[18] = LowByte(value); }
    int transpose() const { return static_cast<int8_t>(bytes_[19]); }
    void setTranspose(int value) { bytes_[19] = LowByte(value); }
    uint8_t crossoverThreshold() const { return bytes_[20]; }
    void setCrossoverThreshold(int value) { bytes_[20] = LowByte(value); }
    uint8_t crossoverChannel() const { return bytes_[21]; }
    void setCrossoverChannel(int value) { bytes_[21] = static_cast<uint8_t>(value & 0x0F); }

    bool operator==(const ProcessorBlock& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const ProcessorBlock& other) const { return !(*this == other); }

  private:
    static uint8_t LowByte(int value) { return static_cast<uint8_t>(value & 0xFF); }
    int Bit(int index, int bit) const {
        return (bytes_[static_cast<std::size_t>(index)] >> bit) & 1;
    }
    void SetBit(int index, int bit, bool on);

    std::array<uint8_t, kSize> bytes_{};
};
