#pragma once
// The editor's clients on the ALSA sequencer: one to send, one to listen, each with one
// port. A SysEx message goes out in pieces (ALSA's hardware ports buffer 4096 bytes and
// drop what does not fit), each piece one event, drained to the kernel at once. What
// arrives is turned back into MIDI bytes and handed, in order, to a function on a listener
// thread of its own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

typedef struct _snd_seq snd_seq_t;

class AlsaMidi {
  public:
    using Receiver = std::function<void(const uint8_t* data, size_t size)>;
    static constexpr size_t kPieceSize = 256;

    // Returns null when there is no sequencer (no /dev/snd/seq). ALSA's own complaints
    // never reach standard error.
    static std::unique_ptr<AlsaMidi> Open(const std::string& clientName);
    ~AlsaMidi();
    AlsaMidi(const AlsaMidi&) = delete;
    AlsaMidi& operator=(const AlsaMidi&) = delete;

    // Ports of other clients, as "client name:port name": destinations take input,
    // sources give output.
    std::vector<std::string> Ports(bool destinations) const;

    // These raise MidiError naming the port.
    void ConnectOutput(const std::string& port);
    // One piece of at most kPieceSize bytes, as one event; the pacing is the caller's.
    void Send(const uint8_t* data, size_t size);

    void ConnectInput(const std::string& port, Receiver receiver);
    void DisconnectInput();

  private:
    AlsaMidi() = default;
    void Listen();
    void StopListening();

    snd_seq_t* out_ = nullptr;
    snd_seq_t* in_ = nullptr;
    int outPort_ = -1;
    int inPort_ = -1;
    int destClient_ = -1, destPort_ = -1;
    int sourceClient_ = -1, sourcePort_ = -1;
    std::string destination_;
    int wake_[2] = {-1, -1}; // a pipe that ends the listener's poll
    std::atomic<bool> listening_{false};
    std::thread listener_;
    Receiver receiver_;
};
