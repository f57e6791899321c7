/*
 * Hands out the transport for the MIDI commands: from the maker set by SetMidiTransportMaker, else
 * the system one.
 */
#include "midi/MidiTransport.h"

#include "midi/SystemMidiTransport.h"

namespace {

// Built on first call, so it is ready even during static initialization.
std::function<std::unique_ptr<MidiTransport>()>& Maker() {
    static std::function<std::unique_ptr<MidiTransport>()> maker;
    return maker;
}

} // namespace

QString MidiPort::Label() const {
    return (system == System::Alsa ? QStringLiteral("ALSA: ") : QStringLiteral("JACK: ")) +
           (shown.isEmpty() ? name : shown);
}

std::unique_ptr<MidiTransport> MakeMidiTransport() {
    if (Maker())
        return Maker()();
    return std::make_unique<SystemMidiTransport>();
}

void SetMidiTransportMaker(std::function<std::unique_ptr<MidiTransport>()> maker) {
    Maker() = std::move(maker);
}
