#include "midi/MidiStream.h"

void MidiMessageAssembler::Reset() {
    inSysEx_ = false;
    sysEx_.clear();
    sysExLength_ = 0;
}

void MidiMessageAssembler::EndSysEx(MidiMessage::Kind kind,
                                    const std::function<void(MidiMessage)>& out) {
    if (kind == MidiMessage::Kind::SysEx && sysExLength_ > maxSysEx_)
        kind = MidiMessage::Kind::LongSysEx;
    MidiMessage message;
    message.kind = kind;
    message.bytes = std::move(sysEx_);
    message.length = sysExLength_;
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
                if (sysExLength_ <= maxSysEx_)
                    sysEx_.push_back(byte);
                if (byte == 0xF7)
                    EndSysEx(MidiMessage::Kind::SysEx, out);
                continue;
            }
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
