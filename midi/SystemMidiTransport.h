#pragma once
// The transport over the system's MIDI: the ALSA sequencer and a running JACK server, each
// opened on its own when first needed, so either works without the other. A JACK client
// whose server stopped or stopped answering is given up and a new one opened on the next
// command, on whatever server runs then.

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
    [[noreturn]] void Gone(const MidiPort& port) const;
    // These come on the MIDI systems' own threads and go on on the window's.
    void Deliver(const uint8_t* data, size_t size);
    void Failed(bool output, const std::string& message);

    std::unique_ptr<AlsaMidi> alsa_;
    std::shared_ptr<JackMidi> jack_;
    std::string jackTrouble_; // why there is no JACK client, once there was trouble
    MidiPort destination_;
    bool hasDestination_ = false;
};
