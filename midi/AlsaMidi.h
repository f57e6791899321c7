#pragma once
// The editor's client on the ALSA sequencer, with one port to send from and one to listen
// on. A SysEx message goes out in pieces (ALSA's hardware ports buffer 4096 bytes and
// drop what does not fit), each piece one event, drained to the kernel at once. What
// arrives is turned back into MIDI bytes and handed, in order, to a function on a watching
// thread of its own. The same thread follows the sequencer's announcements and reports at
// once when the chosen destination or source goes (its port or its client ends) or is
// disconnected from the editor.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _snd_seq snd_seq_t;
typedef struct snd_seq_event snd_seq_event_t;

class AlsaMidi {
  public:
    using Receiver = std::function<void(const uint8_t* data, size_t size)>;
    // Called on the watching thread: output, the destination failed, else the source; the
    // message names the port and says what happened.
    using Failure = std::function<void(bool output, const std::string& message)>;
    static constexpr size_t kPieceSize = 256;

    // Returns null when there is no sequencer (no /dev/snd/seq). ALSA's own complaints
    // never reach standard error.
    static std::unique_ptr<AlsaMidi> Open(const std::string& clientName, Failure failed);
    ~AlsaMidi();
    AlsaMidi(const AlsaMidi&) = delete;
    AlsaMidi& operator=(const AlsaMidi&) = delete;

    struct PortName {
        std::string name;  // "client name:port name": finds the port again
        std::string shown; // "port name — client name (client:port)", as aconnect -l has them
    };
    // Ports of other clients: destinations take input, sources give output.
    std::vector<PortName> Ports(bool destinations) const;
    // How a port is shown: its name, its client's name and their numbers, without the blanks
    // some drivers pad names with.
    static std::string Shown(const std::string& client, const std::string& port, int clientId,
                             int portId);

    // These raise MidiError naming the port.
    void ConnectOutput(const std::string& port);
    // One piece of at most kPieceSize bytes, as one event; the pacing is the caller's.
    void Send(const uint8_t* data, size_t size);

    void ConnectInput(const std::string& port, Receiver receiver);
    void DisconnectInput();
    // Times the input overflowed since the last call; each lost one message or more.
    size_t TakeLost() { return lost_.exchange(0); }

  private:
    AlsaMidi() = default;
    void Watch();
    void StopWatching();
    // An announcement of the sequencer: a client or port ended, a connection was removed.
    void Announced(const snd_seq_event_t& event);
    // What became of the port at that address, which was connected to the editor.
    std::string WhatHappened(const std::string& port, int client, int portId, bool output);

    // Sending is the caller's thread's, reading the watcher's; the library keeps their
    // buffers apart, and everything else is a single call to the kernel.
    snd_seq_t* seq_ = nullptr;
    int outPort_ = -1;
    int inPort_ = -1;
    int announcePort_ = -1;
    int wake_[2] = {-1, -1}; // a pipe that ends the watcher's poll
    std::atomic<bool> watching_{false};
    std::atomic<size_t> lost_{0};
    std::thread watcher_;
    Failure failed_;

    // The chosen ports, shared with the watcher; a failure is reported once.
    std::mutex mutex_;
    int destClient_ = -1, destPort_ = -1;
    int sourceClient_ = -1, sourcePort_ = -1;
    std::string destination_;
    std::string source_;
    std::string outputFailure_; // raised by Send until the output is connected again
    bool listening_ = false;
    Receiver receiver_;
};
