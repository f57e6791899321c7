#pragma once
// The transport over the system's MIDI: the ALSA sequencer and a running JACK server, each
// opened on its own when first needed, so either works without the other.

#include "midi/MidiTransport.h"

#include <memory>

class AlsaMidi;
class JackMidi;

class SystemMidiTransport : public MidiTransport {
    Q_OBJECT
  public:
    SystemMidiTransport();
    ~SystemMidiTransport() override;

    bool HasMidiSystem() override;
    QList<MidiPort> Destinations() override;
    QList<MidiPort> Sources() override;
    void OpenDestination(const MidiPort& port) override;
    size_t PieceSize() const override;
    void Send(const uint8_t* data, size_t size) override;
    void OpenSource(const MidiPort& port) override;
    void CloseSource() override;
    size_t TakeLostMessages() override;

  private:
    // Opens what is not open yet; drops a JACK client whose server went away.
    void Reach();
    QList<MidiPort> Ports(bool destinations);
    void Deliver(const uint8_t* data, size_t size); // on a listener thread

    std::unique_ptr<AlsaMidi> alsa_;
    std::unique_ptr<JackMidi> jack_;
    MidiPort destination_;
    bool hasDestination_ = false;
};
