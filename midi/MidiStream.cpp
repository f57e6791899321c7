/*
 * Cuts a raw MIDI byte stream into messages and names short ones by their status byte. An
 * unfinished SysEx message is kept between calls of Feed, so the stream may be split at any point.
 * EndSysEx hands the collected message to the callback, while Reset alone drops it unreported.
 */
#include "midi/MidiStream.h"

const char* ShortMessageName(uint8_t status) {
    // Channel messages carry the channel in the low four bits: 0x93 masks to 0x90, a note on.
    switch (status & 0xF0) {
    case 0x80:
        return "note off";
    case 0x90:
        return "note on";
    case 0xA0:
        return "key pressure";
    case 0xB0:
        return "control change";
    case 0xC0:
        return "program change";
    case 0xD0:
        return "channel pressure";
    case 0xE0:
        return "pitch bend";
    default:
        break;
    }
    // From 0xF0 up the low bits select the message itself, so the whole byte is compared.
    switch (status) {
    case 0xF1:
        return "time code quarter frame";
    case 0xF2:
        return "song position";
    case 0xF3:
        return "song select";
    case 0xF6:
        return "tune request";
    case 0xF8:
        return "clock";
    case 0xFA:
        return "start";
    case 0xFB:
        return "continue";
    case 0xFC:
        return "stop";
    case 0xFE:
        return "active sensing";
    case 0xFF:
        return "system reset";
    default:
        return "undefined status byte";
    }
}

void MidiMessageAssembler::Reset() {
    inSysEx_ = false;
    sysEx_.clear();
    sysExLength_ = 0;
}

void MidiMessageAssembler::EndSysEx(MidiMessage::Kind kind,
                                    const std::function<void(MidiMessage)>& out) {
    // A broken message stays BrokenSysEx even when it is over the limit.
    if (kind == MidiMessage::Kind::SysEx && sysExLength_ > maxSysEx_)
        kind = MidiMessage::Kind::LongSysEx;
    MidiMessage message;
    message.kind = kind;
    message.bytes = std::move(sysEx_);
    message.length = sysExLength_;
    // Cleared before the callback runs, so the assembler is already ready for a new message then.
    Reset();
    out(std::move(message));
}

void MidiMessageAssembler::Feed(const uint8_t* data, size_t size,
                                const std::function<void(MidiMessage)>& out) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        if (byte >= 0xF8) { // real-time: may come anywhere, even inside a SysEx message
            out({MidiMessage::Kind::Short, {byte}, 1});
            continue;
        }
        if (inSysEx_) {
            if (byte < 0x80 || byte == 0xF7) {
                ++sysExLength_;
                // Bytes past the limit are counted but not stored, which bounds memory yet keeps
                // the true length.
                if (sysExLength_ <= maxSysEx_)
                    sysEx_.push_back(byte);
                if (byte == 0xF7)
                    EndSysEx(MidiMessage::Kind::SysEx, out);
                continue;
            }
            // The interrupting status byte is then handled below: F0 12 90 gives a broken message
            // of length 2, then a short one for 90.
            EndSysEx(MidiMessage::Kind::BrokenSysEx, out);
        }
        if (byte == 0xF0) {
            inSysEx_ = true;
            sysEx_.assign(1, byte);
            sysExLength_ = 1;
        } else if (byte >= 0x80 && byte != 0xF7) {
            out({MidiMessage::Kind::Short, {byte}, 1});
        }
        // Data bytes of short messages (running status included) and a stray F7 belong to
        // no dump; they are passed over.
    }
}
