#pragma once
// The editor's client on a JACK server: one MIDI output port and one MIDI input port.
// A message to send goes whole into one JACK MIDI event, as JACK clients expect SysEx.
//
// Nothing here blocks its caller on the server. Calls that wait for the server (opening,
// connecting, disconnecting, closing) run on a thread of their own, and the caller gives up
// on one after a time limit: a stopped server then counts as not answering. A watching
// thread, never the server's process thread, hands on what arrived and what the server took,
// and reports a failure as soon as it happens: the server shut down or stopped running
// periods, the chosen port went or was disconnected, a message could not be passed on.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <jack/jack.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>
#include <sys/types.h>

class JackCallThread;

class JackMidi {
  public:
    using Clock = std::chrono::steady_clock;
    // Called on the watching thread.
    struct Events {
        std::function<void(const uint8_t* data, size_t size)> received;
        std::function<void(size_t bytes)> taken;
        // output: the destination failed, else the source; the message names the port.
        std::function<void(bool output, const std::string& message)> failed;
    };

    // How long a call may wait for the server before it counts as not answering.
    static constexpr std::chrono::milliseconds kCallLimit{1500};
    // How long the server may run no period before it counts as not answering.
    static constexpr std::chrono::milliseconds kStallLimit{2000};

    // Opens a client on the server that JACK_DEFAULT_SERVER names (or the default server)
    // without starting one. Returns null, with what is wrong in trouble, when no server
    // answers within kCallLimit. JACK's own complaints never reach standard error.
    static std::shared_ptr<JackMidi> Open(const std::string& clientName, Events events,
                                          std::string& trouble);
    // Ends the client: what was handed over gets up to a second to be taken, then the
    // client is closed. Returns within about a second whatever the server does; a server
    // that does not answer is left to finish the closing on its own.
    static void Close(std::shared_ptr<JackMidi> jack);
    ~JackMidi();
    JackMidi(const JackMidi&) = delete;
    JackMidi& operator=(const JackMidi&) = delete;

    // False once the server shut down, dropped the client or stopped answering.
    bool Usable() const { return alive_ && !stalled_; }
    // What happened to the server when it is not usable.
    std::string Trouble() const;

    struct PortName {
        std::string name;  // the port's first alias where it has one, else its own name
        std::string shown; // with an alias, "alias (client:port)"; else empty
    };
    // MIDI ports of other clients: destinations take input, sources give output. A port is
    // found again by its alias as by its own name.
    std::vector<PortName> Ports(bool destinations);

    // These raise MidiError naming the port.
    void ConnectOutput(const std::string& port);
    // Hands a message over; the server's next period takes it. Raises the destination's
    // failure when it failed since it was connected.
    void Send(const uint8_t* data, size_t size);
    void ConnectInput(const std::string& port);
    void DisconnectInput();
    // Messages that arrived while the input ring was full, since the last call.
    size_t TakeLost() { return lost_.exchange(0); }

  private:
    JackMidi();
    bool Call(std::function<void()> call);
    // On the call thread: closes the client once the library can do so safely.
    void CloseClient();
    // Whether the library's thread that delivers the server's notifications still runs.
    bool NotifierRuns() const;
    [[noreturn]] void NotAnswering(const std::string& port);
    static int Process(jack_nframes_t frames, void* self);
    static void Shutdown(jack_status_t code, const char* reason, void* self);
    static void GraphChanged(void* self);
    void Watch();
    void StopWatching();
    // The ports the watcher looks after and the transfers they belong to; the destination
    // only while no failure of it has been reported.
    struct WatchedPorts {
        std::string destination, source;
        uint64_t outputGeneration, inputGeneration;
    };
    WatchedPorts Watched();
    void CheckPorts();
    // Reports what became of the server, once, to the destination and the source if open.
    void Report(const std::string& serverTrouble);
    void FailOutput(const std::string& message, uint64_t generation);
    void FailInput(const std::string& message, uint64_t generation);
    // Waits at most until the deadline and while the server is usable.
    void WaitForOutputDrained(std::chrono::steady_clock::time_point deadline);
    void WaitForPeriods(uint64_t periods, std::chrono::steady_clock::time_point deadline);

    std::unique_ptr<JackCallThread> calls_;
    Events events_;
    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_ringbuffer_t* outRing_ = nullptr;
    jack_ringbuffer_t* inRing_ = nullptr;
    std::string ownPrefix_; // "client name:"
    std::atomic<bool> alive_{false};
    std::atomic<bool> stalled_{false};
    std::atomic<bool> listening_{false};
    std::atomic<bool> watching_{false};
    std::atomic<bool> graphChanged_{false};
    std::atomic<size_t> dropped_{0};
    std::atomic<size_t> lost_{0};
    std::atomic<size_t> droppedSize_{0};
    std::atomic<size_t> takenBytes_{0};
    // Messages put into the output ring, and those of them up to which the period takes
    // none, since the destination failed while they waited: a server stopped, then going
    // on, must not send what the editor already reported as not sent.
    std::atomic<uint64_t> messagesPut_{0};
    std::atomic<uint64_t> withdrawnThrough_{0};
    uint64_t messagesRead_ = 0; // the period's own
    std::atomic<uint64_t> periods_{0};
    // The library's threads, once seen: the one that runs the periods and the one that
    // delivers the server's notifications.
    std::atomic<pid_t> processThread_{0};
    std::atomic<pid_t> notifier_{0};
    sem_t wake_;
    bool semaphoreReady_ = false;
    std::thread watcher_;

    // The ports watched, each with a number that changes whenever it is chosen again or
    // given up, so a failure found for one is not reported for the next.
    mutable std::mutex mutex_;
    std::string destination_;
    std::string source_;
    uint64_t outputGeneration_ = 0;
    uint64_t inputGeneration_ = 0;
    std::string outputFailure_; // raised by Send until the output is connected again
    std::mutex inputMutex_;     // one reader of inRing_ at a time
    // The watcher's own: since when a watched port was found disconnected, and the periods
    // counted then.
    struct Loose {
        Clock::time_point since{};
        uint64_t periods = 0;
    };
    Loose outputLoose_;
    Loose inputLoose_;
};
