/*
 * Copies blocks and packs settings into their bytes. Callers pass plain integers, and each writer
 * masks them to the bits its field owns. Fields that share a byte are merged into it, so setting
 * one leaves its neighbours unchanged.
 */
#include "processor/ProcessorBlock.h"

ProcessorBlock& ProcessorBlock::operator=(const ProcessorBlock& other) {
    // Must be saved before the array copy overwrites byte 13. With 0xE5 here and 0x12 in the
    // source, the result is 0xF2.
    const uint8_t keptBits = bytes_[kAltEchoByte] & static_cast<uint8_t>(~kAltEchoFieldMask);
    bytes_ = other.bytes_;
    bytes_[kAltEchoByte] =
        static_cast<uint8_t>((other.bytes_[kAltEchoByte] & kAltEchoFieldMask) | keptBits);
    return *this;
}

uint8_t ProcessorBlock::splitNote(int index) const {
    return index >= 0 && index <= 2 ? bytes_[static_cast<size_t>(4 + index)] : 0;
}

void ProcessorBlock::setSplitNote(int value, int index) {
    if (index >= 0 && index <= 2)
        bytes_[static_cast<size_t>(4 + index)] = LowByte(value);
}

uint8_t ProcessorBlock::splitChannel(int index) const {
    return index >= 0 && index <= 3 ? bytes_[static_cast<size_t>(7 + index)] : 0;
}

void ProcessorBlock::setSplitChannel(int value, int index) {
    if (index >= 0 && index <= 3)
        bytes_[static_cast<size_t>(7 + index)] = LowByte(value);
}

void ProcessorBlock::setAltEchoChannel(int value) {
    bytes_[13] = static_cast<uint8_t>((bytes_[13] & 0xF0) | (value & 0x0F));
}

void ProcessorBlock::setDelayTime(int ms) {
    // 500 ms is stored as 116 and 3, since 3 x 128 + 116 = 500.
    bytes_[11] = static_cast<uint8_t>(ms & 0x7F);
    bytes_[12] = static_cast<uint8_t>((ms >> 7) & 0x7F);
}

void ProcessorBlock::setDelayTempo(int tempo) {
    bytes_[11] = static_cast<uint8_t>(tempo & 0x7F);
    // A tempo of 200 stores 72 and sets bit 0, leaving the multiplier in bits 1..4 as it was.
    bytes_[12] = static_cast<uint8_t>((bytes_[12] & ~1u) | ((tempo >> 7) & 1));
}

void ProcessorBlock::setDelayMultiplier(int multiplier) {
    bytes_[12] = static_cast<uint8_t>((bytes_[12] & ~0x1Eu) | ((multiplier & 0x0F) << 1));
}

void ProcessorBlock::SetBit(int index, int bit, bool on) {
    uint8_t& b = bytes_[static_cast<size_t>(index)];
    b = static_cast<uint8_t>(on ? b | (1u << bit) : b & ~(1u << bit));
}
