#include "midi/JackMidi.h"

#include "midi/MidiTransport.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr size_t kRingSize = 1 << 17; // room for many dumps either way
using Length = uint32_t;

void Quiet(const char*) {}

[[noreturn]] void Fail(const std::string& port, const std::string& what) {
    throw MidiError("JACK port \"" + port + "\": " + what);
}

// Writes one length-prefixed message into the ring, or nothing when it does not fit.
bool PutMessage(jack_ringbuffer_t* ring, const uint8_t* data, size_t size) {
    const Length length = static_cast<Length>(size);
    if (jack_ringbuffer_write_space(ring) < sizeof length + size)
        return false;
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length), sizeof length);
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(data), size);
    return true;
}

// The length of the next whole message in the ring, or 0 when none is complete.
size_t PeekMessage(jack_ringbuffer_t* ring) {
    Length length = 0;
    if (jack_ringbuffer_read_space(ring) < sizeof length)
        return 0;
    jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), sizeof length);
    if (jack_ringbuffer_read_space(ring) < sizeof length + length)
        return 0;
    return length;
}

} // namespace

std::unique_ptr<JackMidi> JackMidi::Open(const std::string& clientName) {
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    jack_status_t status{};
    jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!client)
        return nullptr;
    std::unique_ptr<JackMidi> jack(new JackMidi);
    jack->client_ = client;
    jack->out_ = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack->in_ = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack->outRing_ = jack_ringbuffer_create(kRingSize);
    jack->inRing_ = jack_ringbuffer_create(kRingSize);
    jack->semaphoreReady_ = sem_init(&jack->arrived_, 0, 0) == 0;
    if (!jack->out_ || !jack->in_ || !jack->outRing_ || !jack->inRing_ || !jack->semaphoreReady_)
        return nullptr;
    jack_set_process_callback(client, &JackMidi::Process, jack.get());
    jack_on_shutdown(client, &JackMidi::Shutdown, jack.get());
    if (jack_activate(client) != 0)
        return nullptr;
    jack->alive_ = true;
    return jack;
}

JackMidi::~JackMidi() {
    StopListening();
    if (client_) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    if (outRing_)
        jack_ringbuffer_free(outRing_);
    if (inRing_)
        jack_ringbuffer_free(inRing_);
    if (semaphoreReady_)
        sem_destroy(&arrived_);
}

int JackMidi::Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackMidi*>(arg);
    ++self->periods_;

    void* out = jack_port_get_buffer(self->out_, frames);
    jack_midi_clear_buffer(out);
    while (const size_t length = PeekMessage(self->outRing_)) {
        jack_midi_data_t* event = jack_midi_event_reserve(out, 0, length);
        if (!event) {
            // Nothing else in this period and still no room: it will never fit.
            if (jack_midi_get_event_count(out) == 0) {
                jack_ringbuffer_read_advance(self->outRing_, sizeof(Length) + length);
                ++self->dropped_;
            }
            break;
        }
        jack_ringbuffer_read_advance(self->outRing_, sizeof(Length));
        jack_ringbuffer_read(self->outRing_, reinterpret_cast<char*>(event), length);
    }

    if (self->listening_) {
        void* in = jack_port_get_buffer(self->in_, frames);
        const jack_nframes_t count = jack_midi_get_event_count(in);
        bool any = false;
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0)
                continue;
            if (PutMessage(self->inRing_, event.buffer, event.size))
                any = true;
            else
                ++self->lost_;
        }
        if (any)
            sem_post(&self->arrived_);
    }
    return 0;
}

void JackMidi::Shutdown(void* arg) {
    auto* self = static_cast<JackMidi*>(arg);
    self->alive_ = false;
    sem_post(&self->arrived_);
}

std::vector<std::string> JackMidi::Ports(bool destinations) const {
    std::vector<std::string> names;
    if (!alive_)
        return names;
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        destinations ? JackPortIsInput : JackPortIsOutput);
    const std::string own = std::string(jack_get_client_name(client_)) + ":";
    for (const char** p = ports; p && *p; ++p)
        if (std::strncmp(*p, own.c_str(), own.size()) != 0)
            names.emplace_back(*p);
    jack_free(ports);
    return names;
}

void JackMidi::ConnectOutput(const std::string& port) {
    if (!alive_)
        Fail(port, "the JACK server has stopped.");
    if (!jack_port_by_name(client_, port.c_str()))
        Fail(port, "the port is not there any more.");
    if (jack_port_connected_to(out_, port.c_str()))
        return;
    // What was handed over for the port before goes there, not to this one.
    WaitForOutputDrained();
    jack_port_disconnect(client_, out_);
    const int result = jack_connect(client_, jack_port_name(out_), port.c_str());
    if (result != 0 && result != EEXIST)
        Fail(port, "the editor's output could not be connected to it.");
    // The server takes the connection into its graph at the start of a period; a message
    // handed over in a period that had already begun would go nowhere.
    WaitForPeriods(2);
}

void JackMidi::WaitForOutputDrained() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (alive_ && jack_ringbuffer_read_space(outRing_) > 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void JackMidi::WaitForPeriods(uint64_t periods) {
    const uint64_t until = periods_ + periods;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (alive_ && periods_ < until && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void JackMidi::Send(const uint8_t* data, size_t size) {
    if (!alive_)
        Fail("", "the JACK server has stopped.");
    if (!PutMessage(outRing_, data, size))
        throw MidiError("JACK: the editor's output is full; the message was not sent.");
}

void JackMidi::ConnectInput(const std::string& port, Receiver receiver) {
    StopListening();
    if (!alive_)
        Fail(port, "the JACK server has stopped.");
    if (!jack_port_by_name(client_, port.c_str()))
        Fail(port, "the port is not there any more.");
    jack_port_disconnect(client_, in_);
    const int result = jack_connect(client_, port.c_str(), jack_port_name(in_));
    if (result != 0 && result != EEXIST)
        Fail(port, "it could not be connected to the editor's input.");
    inputPort_ = port;
    receiver_ = std::move(receiver);
    jack_ringbuffer_read_advance(inRing_, jack_ringbuffer_read_space(inRing_)); // old news
    lost_ = 0;
    listening_ = true;
    listener_ = std::thread([this] { Listen(); });
}

void JackMidi::DisconnectInput() {
    StopListening();
    if (alive_)
        jack_port_disconnect(client_, in_);
}

void JackMidi::StopListening() {
    if (!listener_.joinable())
        return;
    listening_ = false;
    sem_post(&arrived_);
    listener_.join();
}

void JackMidi::Listen() {
    std::vector<uint8_t> message;
    for (;;) {
        while (sem_wait(&arrived_) != 0 && errno == EINTR) {
        }
        if (!listening_ || !alive_)
            return;
        while (const size_t length = PeekMessage(inRing_)) {
            message.resize(length);
            jack_ringbuffer_read_advance(inRing_, sizeof(Length));
            jack_ringbuffer_read(inRing_, reinterpret_cast<char*>(message.data()), length);
            receiver_(message.data(), message.size());
        }
    }
}
