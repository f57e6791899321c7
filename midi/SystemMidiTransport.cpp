#include "midi/SystemMidiTransport.h"

#include "midi/AlsaMidi.h"
#include "midi/JackMidi.h"

#include <QMetaObject>

namespace {

const char kClientName[] = "Quelm Editor";

[[noreturn]] void Gone(const MidiPort& port) {
    throw MidiError(
        port.Label().toStdString() + ": " +
        (port.system == MidiPort::System::Alsa ? "the ALSA sequencer" : "the JACK server") +
        " is not running any more.");
}

} // namespace

SystemMidiTransport::SystemMidiTransport() = default;

SystemMidiTransport::~SystemMidiTransport() {
    // The listener threads end before anything they call into goes.
    jack_.reset();
    alsa_.reset();
}

void SystemMidiTransport::Reach() {
    if (jack_ && !jack_->Alive())
        jack_.reset();
    if (!alsa_)
        alsa_ = AlsaMidi::Open(kClientName);
    if (!jack_)
        jack_ = JackMidi::Open("quelm-editor");
}

bool SystemMidiTransport::HasMidiSystem() {
    Reach();
    return alsa_ || jack_;
}

QList<MidiPort> SystemMidiTransport::Ports(bool destinations) {
    Reach();
    QList<MidiPort> ports;
    if (alsa_)
        for (const std::string& name : alsa_->Ports(destinations))
            ports.append({MidiPort::System::Alsa, QString::fromStdString(name)});
    if (jack_)
        for (const std::string& name : jack_->Ports(destinations))
            ports.append({MidiPort::System::Jack, QString::fromStdString(name)});
    return ports;
}

QList<MidiPort> SystemMidiTransport::Destinations() {
    return Ports(true);
}

QList<MidiPort> SystemMidiTransport::Sources() {
    return Ports(false);
}

void SystemMidiTransport::OpenDestination(const MidiPort& port) {
    Reach();
    hasDestination_ = false;
    const std::string name = port.name.toStdString();
    if (port.system == MidiPort::System::Alsa) {
        if (!alsa_)
            Gone(port);
        alsa_->ConnectOutput(name);
    } else {
        if (!jack_)
            Gone(port);
        jack_->ConnectOutput(name);
        jack_->TakeDropped();
    }
    destination_ = port;
    hasDestination_ = true;
}

size_t SystemMidiTransport::PieceSize() const {
    return destination_.system == MidiPort::System::Alsa ? AlsaMidi::kPieceSize : 0;
}

void SystemMidiTransport::Send(const uint8_t* data, size_t size) {
    if (!hasDestination_)
        throw MidiError("No MIDI output destination is open.");
    if (destination_.system == MidiPort::System::Alsa) {
        alsa_->Send(data, size);
        return;
    }
    if (!jack_->Alive())
        Gone(destination_);
    if (jack_->TakeDropped())
        throw MidiError(destination_.Label().toStdString() +
                        ": the JACK server could not pass the last message on.");
    jack_->Send(data, size);
}

void SystemMidiTransport::OpenSource(const MidiPort& port) {
    Reach();
    auto deliver = [this](const uint8_t* data, size_t size) { Deliver(data, size); };
    const std::string name = port.name.toStdString();
    if (port.system == MidiPort::System::Alsa) {
        if (!alsa_)
            Gone(port);
        alsa_->ConnectInput(name, deliver);
    } else {
        if (!jack_)
            Gone(port);
        jack_->ConnectInput(name, deliver);
    }
}

void SystemMidiTransport::CloseSource() {
    if (alsa_)
        alsa_->DisconnectInput();
    if (jack_)
        jack_->DisconnectInput();
}

size_t SystemMidiTransport::TakeLostMessages() {
    return jack_ ? jack_->TakeLost() : 0;
}

void SystemMidiTransport::Deliver(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QMetaObject::invokeMethod(
        this, [this, bytes] { emit Received(bytes); }, Qt::QueuedConnection);
}
