#include "midi/AlsaMidi.h"

#include "midi/MidiTransport.h"

#include <alsa/asoundlib.h>

#include <poll.h>
#include <unistd.h>

namespace {

void Quiet(const char*, int, const char*, int, const char*, ...) {}

[[noreturn]] void Fail(const std::string& port, const std::string& what) {
    throw MidiError("ALSA port \"" + port + "\": " + what);
}

struct Address {
    int client = -1;
    int port = -1;
};

// Every port of another program's client that can be subscribed in the wanted direction;
// ownClient is the editor's other client, left out as well.
template <typename Visit>
void EachPort(snd_seq_t* seq, int ownClient, bool destinations, Visit visit) {
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    const int own = snd_seq_client_id(seq);
    const unsigned wanted = destinations ? SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE
                                         : SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == own || id == ownClient || id == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            const std::string name = std::string(snd_seq_client_info_get_name(client)) + ":" +
                                     snd_seq_port_info_get_name(port);
            visit(name, Address{id, snd_seq_port_info_get_port(port)});
        }
    }
}

Address Find(snd_seq_t* seq, int ownClient, bool destinations, const std::string& wanted) {
    Address found;
    EachPort(seq, ownClient, destinations, [&](const std::string& name, Address at) {
        if (name == wanted && found.client < 0)
            found = at;
    });
    return found;
}

snd_seq_t* OpenClient(const std::string& name, int direction) {
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", direction, 0) < 0)
        return nullptr;
    snd_seq_set_client_name(seq, name.c_str());
    return seq;
}

} // namespace

std::unique_ptr<AlsaMidi> AlsaMidi::Open(const std::string& clientName) {
    snd_lib_error_set_handler(Quiet);
    std::unique_ptr<AlsaMidi> alsa(new AlsaMidi);
    alsa->out_ = OpenClient(clientName, SND_SEQ_OPEN_OUTPUT);
    alsa->in_ = OpenClient(clientName, SND_SEQ_OPEN_INPUT);
    if (!alsa->out_ || !alsa->in_)
        return nullptr;
    alsa->outPort_ = snd_seq_create_simple_port(
        alsa->out_, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    alsa->inPort_ = snd_seq_create_simple_port(
        alsa->in_, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (alsa->outPort_ < 0 || alsa->inPort_ < 0 || pipe(alsa->wake_) != 0)
        return nullptr;
    return alsa;
}

AlsaMidi::~AlsaMidi() {
    StopListening();
    if (out_)
        snd_seq_close(out_);
    if (in_)
        snd_seq_close(in_);
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
}

std::vector<std::string> AlsaMidi::Ports(bool destinations) const {
    std::vector<std::string> names;
    // Both of the editor's clients are left out.
    snd_seq_t* lister = destinations ? out_ : in_;
    snd_seq_t* other = destinations ? in_ : out_;
    EachPort(lister, snd_seq_client_id(other), destinations,
             [&](const std::string& name, Address) { names.push_back(name); });
    return names;
}

void AlsaMidi::ConnectOutput(const std::string& port) {
    const Address to = Find(out_, snd_seq_client_id(in_), true, port);
    if (to.client < 0)
        Fail(port, "the port is not there any more.");
    if (destClient_ >= 0)
        snd_seq_disconnect_to(out_, outPort_, destClient_, destPort_);
    destClient_ = destPort_ = -1;
    const int result = snd_seq_connect_to(out_, outPort_, to.client, to.port);
    if (result < 0)
        Fail(port, std::string("the editor's output could not be connected to it: ") +
                       snd_strerror(result) + ".");
    destClient_ = to.client;
    destPort_ = to.port;
    destination_ = port;
}

void AlsaMidi::Send(const uint8_t* data, size_t size) {
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    event.source.port = static_cast<unsigned char>(outPort_);
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    snd_seq_ev_set_sysex(&event, static_cast<unsigned>(size), const_cast<uint8_t*>(data));
    int result = snd_seq_event_output(out_, &event);
    if (result >= 0)
        result = snd_seq_drain_output(out_);
    if (result < 0)
        Fail(destination_, std::string("sending failed: ") + snd_strerror(result) + ".");
}

void AlsaMidi::ConnectInput(const std::string& port, Receiver receiver) {
    StopListening();
    const Address from = Find(in_, snd_seq_client_id(out_), false, port);
    if (from.client < 0)
        Fail(port, "the port is not there any more.");
    if (sourceClient_ >= 0)
        snd_seq_disconnect_from(in_, inPort_, sourceClient_, sourcePort_);
    sourceClient_ = sourcePort_ = -1;
    const int result = snd_seq_connect_from(in_, inPort_, from.client, from.port);
    if (result < 0)
        Fail(port, std::string("it could not be connected to the editor's input: ") +
                       snd_strerror(result) + ".");
    sourceClient_ = from.client;
    sourcePort_ = from.port;
    snd_seq_drop_input(in_);
    receiver_ = std::move(receiver);
    listening_ = true;
    listener_ = std::thread([this] { Listen(); });
}

void AlsaMidi::DisconnectInput() {
    StopListening();
    if (sourceClient_ >= 0)
        snd_seq_disconnect_from(in_, inPort_, sourceClient_, sourcePort_);
    sourceClient_ = sourcePort_ = -1;
}

void AlsaMidi::StopListening() {
    if (!listener_.joinable())
        return;
    listening_ = false;
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = write(wake_[1], &stop, 1);
    listener_.join();
    char drained; // the byte written above; the listener only looked at it
    [[maybe_unused]] const ssize_t read_ = read(wake_[0], &drained, 1);
}

void AlsaMidi::Listen() {
    snd_seq_nonblock(in_, 1);
    snd_midi_event_t* decoder = nullptr;
    if (snd_midi_event_new(16, &decoder) < 0)
        return;
    snd_midi_event_no_status(decoder, 1); // every message with its status byte
    const int count = snd_seq_poll_descriptors_count(in_, POLLIN);
    std::vector<pollfd> fds(static_cast<size_t>(count) + 1);
    snd_seq_poll_descriptors(in_, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
    fds[0] = {wake_[0], POLLIN, 0};
    uint8_t bytes[16];
    while (listening_) {
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents & POLLIN)
            break;
        snd_seq_event_t* event = nullptr;
        while (snd_seq_event_input(in_, &event) >= 0 && event) {
            if (event->type == SND_SEQ_EVENT_SYSEX) {
                receiver_(static_cast<const uint8_t*>(event->data.ext.ptr), event->data.ext.len);
                continue;
            }
            const long size = snd_midi_event_decode(decoder, bytes, sizeof bytes, event);
            if (size > 0)
                receiver_(bytes, static_cast<size_t>(size));
        }
    }
    snd_midi_event_free(decoder);
}
