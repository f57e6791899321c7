#pragma once
// The one seam between the MIDI commands and the MIDI systems: ports found by name, a
// destination to send to, a source to listen to. The editor uses the system's ALSA
// sequencer and JACK server; window tests put an in-memory transport in its place.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

struct MidiPort {
    enum class System { Alsa, Jack };
    MidiPort() = default;
    MidiPort(System on, QString named, QString shownAs = {})
        : system(on), name(std::move(named)), shown(std::move(shownAs)) {}

    System system = System::Jack;
    // What finds the port again, in a later run and after its device was unplugged and
    // plugged in again: ALSA "client name:port name"; JACK the port's alias where it has one
    // (a system port's alias names the hardware it stands for), else "client:port".
    QString name;
    // How it is shown where that says more than the name; empty: the name. ALSA: the port's
    // name, its client's name and their numbers, as aconnect -l lists them
    // ("VirMIDI 0-0 — Virtual Raw MIDI 0-0 (20:0)"); JACK: the alias with the port's own
    // name ("alsa_pcm:UM-ONE/midi_capture_1 (system:midi_capture_1)").
    QString shown;

    // What the user sees: the port and the system it is on.
    QString Label() const;
    bool operator==(const MidiPort& other) const {
        return system == other.system && name == other.name;
    }
};

// A failure of the MIDI system; the message names the port.
class MidiError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The port asked for by name is not among the system's ports any more (unplugged, or its
// program ended), while the system itself answers.
class MidiPortGone : public MidiError {
  public:
    using MidiError::MidiError;
};

class MidiTransport : public QObject {
    Q_OBJECT
  public:
    // True when an ALSA sequencer or a JACK server answers.
    virtual bool HasMidiSystem() = 0;
    // Other programs' ports, the editor's own left out.
    virtual QList<MidiPort> Destinations() = 0;
    virtual QList<MidiPort> Sources() = 0;

    // Finds the destination again by its name and sends to it from now on; raises
    // MidiPortGone when it is not there.
    virtual void OpenDestination(const MidiPort& port) = 0;
    // The largest piece the open destination takes at a time; 0 for whole messages.
    virtual size_t PieceSize() const = 0;
    // Hands bytes to the open destination at once; raises when the destination has failed
    // since it was opened. Taken reports the bytes once the system has them.
    virtual void Send(const uint8_t* data, size_t size) = 0;

    // Finds the source again by its name and listens to it until CloseSource; raises
    // MidiPortGone when it is not there.
    virtual void OpenSource(const MidiPort& port) = 0;
    virtual void CloseSource() = 0;
    // Messages from the source that were lost on the way in since the last call, because
    // the editor's input was full.
    virtual size_t TakeLostMessages() { return 0; }

  signals:
    // These come on the window's thread.
    // Bytes from the open source, in the order they came.
    void Received(const QByteArray& bytes);
    // Bytes of what Send handed over that the MIDI system now has: ALSA drained them to the
    // kernel, the JACK server's cycle took the message.
    void Taken(qint64 bytes);
    // The open destination takes nothing more: its port, its client or the server went, the
    // server stopped answering, or it could not take a message handed over. The message
    // names the port and says what happened. Open the destination again to go on.
    void SendFailed(const QString& message);
    // The open source gives nothing more, for the same kinds of reason; it is closed.
    void ListenFailed(const QString& message);
};

// The editor makes its transport on first use through this; tests put in their own.
std::unique_ptr<MidiTransport> MakeMidiTransport();
void SetMidiTransportMaker(std::function<std::unique_ptr<MidiTransport>()> maker);
