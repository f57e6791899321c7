#pragma once
// The editor's client on a JACK server: one MIDI output port and one MIDI input port.
// A message to send goes whole into one JACK MIDI event, as JACK clients expect SysEx.
// What arrives is handed, in order, to a function on a listener thread of its own, never
// on the server's process thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <jack/jack.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

class JackMidi {
  public:
    using Receiver = std::function<void(const uint8_t* data, size_t size)>;

    // Opens a client on the server that JACK_DEFAULT_SERVER names (or the default server)
    // without starting one. Returns null when no server answers. JACK's own complaints
    // never reach standard error.
    static std::unique_ptr<JackMidi> Open(const std::string& clientName);
    ~JackMidi();
    JackMidi(const JackMidi&) = delete;
    JackMidi& operator=(const JackMidi&) = delete;

    // False once the server has shut down or dropped the client.
    bool Alive() const { return alive_; }

    // MIDI ports of other clients: destinations take input, sources give output.
    std::vector<std::string> Ports(bool destinations) const;

    // These raise MidiError naming the port.
    void ConnectOutput(const std::string& port);
    void Send(const uint8_t* data, size_t size);
    // Messages the server could not pass on since the last call (too large for a period).
    size_t TakeDropped() { return dropped_.exchange(0); }

    void ConnectInput(const std::string& port, Receiver receiver);
    void DisconnectInput();
    // Messages that arrived while the input ring was full, since the last call.
    size_t TakeLost() { return lost_.exchange(0); }

  private:
    JackMidi() = default;
    static int Process(jack_nframes_t frames, void* self);
    static void Shutdown(void* self);
    void Listen();
    void StopListening();
    // Waits until the output has handed every message to the server, then until the server
    // has begun that many more periods; at most a second, and not once the server is gone.
    void WaitForOutputDrained();
    void WaitForPeriods(uint64_t periods);

    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_ringbuffer_t* outRing_ = nullptr;
    jack_ringbuffer_t* inRing_ = nullptr;
    std::atomic<bool> alive_{false};
    std::atomic<bool> listening_{false};
    std::atomic<size_t> dropped_{0};
    std::atomic<size_t> lost_{0};
    std::atomic<uint64_t> periods_{0};
    sem_t arrived_;
    bool semaphoreReady_ = false;
    std::thread listener_;
    Receiver receiver_;
    std::string inputPort_;
};
