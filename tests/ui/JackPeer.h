#pragma once
// An outside JACK client for the MIDI tests: one input port that keeps what arrives, with
// the time it arrived, and one output port that sends messages whole. It can hold up the
// server's periods, as a hung client does.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class JackPeer {
  public:
    using Clock = std::chrono::steady_clock;
    struct Event {
        std::vector<uint8_t> bytes;
        Clock::time_point at;
    };

    explicit JackPeer(const char* name) {
        client_ = jack_client_open(name, JackNoStartServer, nullptr);
        if (!client_)
            return;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &JackPeer::Process, this);
        jack_on_shutdown(
            client_, [](void* self) { static_cast<JackPeer*>(self)->shutDown_ = true; }, this);
        jack_activate(client_);
    }
    ~JackPeer() {
        if (client_) {
            // A client whose server went is closed without deactivating, which would crash.
            if (!shutDown_)
                jack_deactivate(client_);
            jack_client_close(client_);
        }
    }
    bool Ready() const { return client_ && in_ && out_; }
    // Gives the port ("in" or "out") an alias, as a backend does for the hardware.
    bool Alias(const char* port, const char* alias) {
        return jack_port_set_alias(std::string(port) == "in" ? in_ : out_, alias) == 0;
    }
    std::string Name() const { return jack_get_client_name(client_); }
    // Disconnects the port ("in" or "out") from everything it is connected to.
    bool Disconnect(const char* port) {
        return jack_port_disconnect(client_, std::string(port) == "in" ? in_ : out_) == 0;
    }

    // Sent whole in the next period; the time it left is kept.
    void Send(std::vector<uint8_t> message) {
        std::lock_guard<std::mutex> lock(mutex_);
        outgoing_.push_back(std::move(message));
    }
    std::vector<Event> Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    std::vector<Clock::time_point> SentAt() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sentAt_;
    }
    // The next period does not end until Release, or for at most four seconds: the server
    // (synchronous, see jack-test-server.sh) waits for it and starts no other period, while
    // it still answers its clients' calls. Holding() once the period is held.
    void Hold() { held_ = true; }
    bool Holding() const { return holding_; }
    void Release() { held_ = false; }

  private:
    // A test client: a mutex in the process callback is good enough here.
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackPeer*>(arg);
        if (self->held_) {
            self->holding_ = true;
            const Clock::time_point until = Clock::now() + std::chrono::seconds(4);
            while (self->held_ && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            self->holding_ = false;
        }
        std::lock_guard<std::mutex> lock(self->mutex_);
        void* in = jack_port_get_buffer(self->in_, frames);
        for (jack_nframes_t i = 0; i < jack_midi_get_event_count(in); ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) == 0)
                self->received_.push_back(
                    {std::vector<uint8_t>(event.buffer, event.buffer + event.size), Clock::now()});
        }
        void* out = jack_port_get_buffer(self->out_, frames);
        jack_midi_clear_buffer(out);
        while (!self->outgoing_.empty()) {
            const std::vector<uint8_t>& message = self->outgoing_.front();
            if (jack_midi_event_write(out, 0, message.data(), message.size()) != 0)
                break;
            self->sentAt_.push_back(Clock::now());
            self->outgoing_.pop_front();
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    std::atomic<bool> shutDown_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> holding_{false};
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::mutex mutex_;
    std::deque<std::vector<uint8_t>> outgoing_;
    std::vector<Event> received_;
    std::vector<Clock::time_point> sentAt_;
};
