/*
 * Puts one transport over two MIDI systems, choosing ALSA or JACK by the port's system field. The
 * calls that list or open ports go through Reach first, which opens what is missing; Send does
 * not, and relies on the destination the last OpenDestination left. Bytes and failures come in
 * through callbacks, which queue them to this object's thread before a signal goes out.
 */
#include "midi/SystemMidiTransport.h"

#include "midi/AlsaMidi.h"
#include "midi/JackMidi.h"

#include <QMetaObject>

namespace {

const char kClientName[] = "Quelm Editor";

} // namespace

SystemMidiTransport::SystemMidiTransport() = default;

SystemMidiTransport::~SystemMidiTransport() {
    // The listener threads end before anything they call into goes.
    JackMidi::Close(std::move(jack_));
    alsa_.reset();
}

// Does not return, so callers may use the system's pointer right after their null check. Kept JACK
// trouble is preferred, as it says more than the general message.
void SystemMidiTransport::Gone(const MidiPort& port) const {
    if (port.system == MidiPort::System::Jack && !jackTrouble_.empty())
        throw MidiError(jackTrouble_ + " JACK port \"" + port.name.toStdString() +
                        "\" cannot be reached.");
    throw MidiError(
        port.Label().toStdString() + ": " +
        (port.system == MidiPort::System::Alsa ? "the ALSA sequencer" : "the JACK server") +
        " is not running any more.");
}

void SystemMidiTransport::Reach() {
    // Dropping the client here leaves jack_ null, so the same call goes on to open a new one
    // below. Its trouble is read first, while the client is still there to ask.
    if (jack_ && !jack_->Usable()) {
        jackTrouble_ = jack_->Trouble();
        JackMidi::Close(std::move(jack_));
    }
    if (!alsa_)
        alsa_ = AlsaMidi::Open(kClientName, [this](bool output, const std::string& message) {
            Failed(output, message);
        });
    if (!jack_) {
        JackMidi::Events events;
        events.received = [this](const uint8_t* data, size_t size) { Deliver(data, size); };
        events.taken = [this](size_t bytes) {
            QMetaObject::invokeMethod(
                this, [this, bytes] { emit Taken(static_cast<qint64>(bytes)); },
                Qt::QueuedConnection);
        };
        events.failed = [this](bool output, const std::string& message) {
            Failed(output, message);
        };
        // The test below goes by the exact text: with other wording, a server never seen would
        // count as trouble.
        std::string trouble;
        jack_ = JackMidi::Open("quelm-editor", std::move(events), trouble);
        // A server never seen is simply not there; one that went is named when a port on
        // it is asked for.
        if (jack_)
            jackTrouble_.clear();
        else if (!jackTrouble_.empty() || trouble != "No JACK server is running.")
            jackTrouble_ = trouble;
    }
}

bool SystemMidiTransport::HasMidiSystem() {
    Reach();
    return alsa_ || jack_;
}

QList<MidiPort> SystemMidiTransport::Ports(bool destinations) {
    Reach();
    QList<MidiPort> ports;
    if (alsa_)
        for (const AlsaMidi::PortName& port : alsa_->Ports(destinations))
            ports.append({MidiPort::System::Alsa, QString::fromStdString(port.name),
                          QString::fromStdString(port.shown)});
    if (jack_)
        for (const JackMidi::PortName& port : jack_->Ports(destinations))
            ports.append({MidiPort::System::Jack, QString::fromStdString(port.name),
                          QString::fromStdString(port.shown)});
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
    // Cleared before connecting, so that when the port is gone Send raises instead of sending to
    // the destination opened before.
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
    }
    destination_ = port;
    hasDestination_ = true;
}

size_t SystemMidiTransport::PieceSize() const {
    // JACK takes a message whole, hence 0. That is also the answer before any destination was
    // opened, since a default MidiPort is on JACK.
    return destination_.system == MidiPort::System::Alsa ? AlsaMidi::kPieceSize : 0;
}

void SystemMidiTransport::Send(const uint8_t* data, size_t size) {
    if (!hasDestination_)
        throw MidiError("No MIDI output destination is open.");
    if (destination_.system == MidiPort::System::Alsa) {
        if (!alsa_)
            Gone(destination_);
        alsa_->Send(data, size); // drained to the kernel when it returns
        // Emitted before Send returns, so directly connected slots run inside this call. For JACK
        // the signal comes later, through events.taken.
        emit Taken(static_cast<qint64>(size));
        return;
    }
    if (!jack_)
        Gone(destination_);
    jack_->Send(data, size);
}

void SystemMidiTransport::OpenSource(const MidiPort& port) {
    Reach();
    // ALSA is given the receiver with each connection; JACK got its own in Reach, when the client
    // was opened.
    auto deliver = [this](const uint8_t* data, size_t size) { Deliver(data, size); };
    const std::string name = port.name.toStdString();
    if (port.system == MidiPort::System::Alsa) {
        if (!alsa_)
            Gone(port);
        alsa_->ConnectInput(name, deliver);
    } else {
        if (!jack_)
            Gone(port);
        jack_->ConnectInput(name);
    }
}

void SystemMidiTransport::CloseSource() {
    // Which system holds the open source is not recorded, so both are told.
    if (alsa_)
        alsa_->DisconnectInput();
    if (jack_)
        jack_->DisconnectInput();
}

size_t SystemMidiTransport::TakeLostMessages() {
    return (jack_ ? jack_->TakeLost() : 0) + (alsa_ ? alsa_->TakeLost() : 0);
}

void SystemMidiTransport::Deliver(const uint8_t* data, size_t size) {
    // Copies the bytes, because the queued call runs after this function has returned and data may
    // be gone by then.
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QMetaObject::invokeMethod(
        this, [this, bytes] { emit Received(bytes); }, Qt::QueuedConnection);
}

void SystemMidiTransport::Failed(bool output, const std::string& message) {
    const QString text = QString::fromStdString(message);
    // The queued call is tied to this object: Qt drops it when the transport is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, output, text] {
            if (output)
                emit SendFailed(text);
            else
                emit ListenFailed(text);
        },
        Qt::QueuedConnection);
}
