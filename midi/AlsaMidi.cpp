/*
 * Runs the editor's sequencer client on two threads. The caller's thread finds ports, connects
 * them and sends; the watcher started by Open sleeps in poll, hands incoming bytes to the receiver
 * and checks announcements against the chosen addresses. Both use one sequencer handle, while the
 * chosen addresses, the receiver and the output failure are shared under mutex_. A lost
 * destination is recorded in outputFailure_, which Send raises until ConnectOutput succeeds. The
 * watcher starts after the ports and the pipe exist, and is joined before they are closed.
 */
#include "midi/AlsaMidi.h"

#include "midi/MidiTransport.h"

#include <alsa/asoundlib.h>

#include <cerrno>

#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {

// Takes the place of ALSA's error handler, which prints to standard error; the parameters have to
// match the library's handler type.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

[[noreturn]] void Fail(const std::string& port, const std::string& what) {
    throw MidiError("ALSA port \"" + port + "\": " + what);
}

struct Address {
    int client = -1;
    int port = -1;
};

// Every port of another program's client that can be subscribed in the wanted direction.
template <typename Visit> void EachPort(snd_seq_t* seq, bool destinations, Visit visit) {
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    const int own = snd_seq_client_id(seq);
    // The capabilities are seen from the other port: a destination is written to, a source is read
    // from. Both bits are needed, as the SUBS one is what permits a lasting connection.
    const unsigned wanted = destinations ? SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE
                                         : SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    // The query finds the next client above the number in the structure, so -1 starts before
    // client 0. The port query below works the same way and has to be reset for each client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        // The system client carries the timer and the announcements, not MIDI, and the editor
        // should not be offered its own ports.
        if (id == own || id == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            const char* clientName = snd_seq_client_info_get_name(client);
            const char* portName = snd_seq_port_info_get_name(port);
            visit(std::string(clientName) + ":" + portName,
                  Address{id, snd_seq_port_info_get_port(port)}, clientName, portName);
        }
    }
}

// Two devices of the same model can give the same name; the first one found wins. A client of -1
// in the result means that no port has that name.
Address Find(snd_seq_t* seq, bool destinations, const std::string& wanted) {
    Address found;
    EachPort(seq, destinations, [&](const std::string& name, Address at, const char*, const char*) {
        if (name == wanted && found.client < 0)
            found = at;
    });
    return found;
}

} // namespace

std::unique_ptr<AlsaMidi> AlsaMidi::Open(const std::string& clientName, Failure failed) {
    // The handler holds for the whole process and is set before the sequencer is opened, so that a
    // machine without one gives a quiet null.
    snd_lib_error_set_handler(Quiet);
    std::unique_ptr<AlsaMidi> alsa(new AlsaMidi);
    alsa->failed_ = std::move(failed);
    if (snd_seq_open(&alsa->seq_, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
        // Returning destroys the half-built object, and a null handle tells the destructor that
        // there is nothing to close.
        alsa->seq_ = nullptr;
        return nullptr;
    }
    snd_seq_set_client_name(alsa->seq_, clientName.c_str());
    alsa->outPort_ = snd_seq_create_simple_port(
        alsa->seq_, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    alsa->inPort_ = snd_seq_create_simple_port(
        alsa->seq_, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // The sequencer announces on its system port every client and port that comes or
    // goes and every connection made or removed; this port, which no one else sees, hears it.
    // Without them, sending and getting still work; a port that goes is then found by the
    // next command.
    alsa->announcePort_ = snd_seq_create_simple_port(
        alsa->seq_, "announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
        SND_SEQ_PORT_TYPE_APPLICATION);
    // With -1 here the watcher never takes an event for an announcement, since event port numbers
    // are not negative.
    if (alsa->announcePort_ >= 0 &&
        snd_seq_connect_from(alsa->seq_, alsa->announcePort_, SND_SEQ_CLIENT_SYSTEM,
                             SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0)
        alsa->announcePort_ = -1;
    // The pipe is made only once both ports exist. On failure the destructor closes whatever was
    // opened; no thread runs yet, so StopWatching returns at once.
    if (alsa->outPort_ < 0 || alsa->inPort_ < 0 || pipe(alsa->wake_) != 0)
        return nullptr;
    // The kernel keeps what arrives in a pool of 28-byte cells until the listener reads it,
    // and drops an event that does not fit. The default 200 cells do not hold a dump
    // written to the interface at once with clock bytes between its pieces; 2000 do.
    snd_seq_set_client_pool_input(alsa->seq_, 2000);
    // Set before the thread starts, or Watch could find it false and end at once. The thread comes
    // last because it reads the handle, port numbers and pipe without a lock. The raw pointer
    // stays good when the unique_ptr is moved, and the destructor joins the thread before the
    // object goes.
    alsa->watching_ = true;
    alsa->watcher_ = std::thread([raw = alsa.get()] { raw->Watch(); });
    return alsa;
}

AlsaMidi::~AlsaMidi() {
    // The watcher uses both the handle and the pipe, so it has to end before either is closed.
    StopWatching();
    if (seq_)
        snd_seq_close(seq_);
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
}

std::string AlsaMidi::Shown(const std::string& client, const std::string& port, int clientId,
                            int portId) {
    // Cuts blanks at the end only. Client "Synth  " and port "MIDI 1 " at 20:0 become "MIDI 1 —
    // Synth (20:0)".
    const auto trimmed = [](const std::string& text) {
        const size_t end = text.find_last_not_of(' ');
        return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    };
    return trimmed(port) + " — " + trimmed(client) + " (" + std::to_string(clientId) + ":" +
           std::to_string(portId) + ")";
}

std::vector<AlsaMidi::PortName> AlsaMidi::Ports(bool destinations) const {
    std::vector<PortName> names;
    EachPort(seq_, destinations,
             [&](const std::string& name, Address at, const char* client, const char* port) {
                 // The name keeps its blanks, because Find compares it with the untrimmed name
                 // that EachPort builds.
                 names.push_back({name, Shown(client, port, at.client, at.port)});
             });
    return names;
}

void AlsaMidi::ConnectOutput(const std::string& port) {
    const Address to = Find(seq_, true, port);
    if (to.client < 0)
        throw MidiPortGone("ALSA port \"" + port + "\": the port is not there any more.");
    // Held to the end, kernel calls included, so that the watcher cannot judge an announcement
    // against a half-changed destination. The one caused by the disconnection below is then
    // compared with the new address.
    std::lock_guard<std::mutex> lock(mutex_);
    // After a failure the address is still the old one, so the empty failure text is what tells a
    // living connection from a lost one at the same address.
    if (to.client == destClient_ && to.port == destPort_ && outputFailure_.empty())
        return; // still connected there
    if (destClient_ >= 0)
        snd_seq_disconnect_to(seq_, outPort_, destClient_, destPort_);
    // Forgotten before the new attempt: if that fails, no destination is left and announcements
    // about the old one concern nobody.
    destClient_ = destPort_ = -1;
    destination_.clear();
    const int result = snd_seq_connect_to(seq_, outPort_, to.client, to.port);
    if (result < 0)
        Fail(port, std::string("the editor's output could not be connected to it: ") +
                       snd_strerror(result) + ".");
    destClient_ = to.client;
    destPort_ = to.port;
    destination_ = port;
    outputFailure_.clear();
}

// The event goes to whatever is subscribed to the output port. The address copied under the lock
// serves only to explain an error, and the lock is released before the output calls, which may
// block while the kernel has no room.
void AlsaMidi::Send(const uint8_t* data, size_t size) {
    std::string port;
    int client = -1, portId = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!outputFailure_.empty())
            throw MidiError(outputFailure_);
        port = destination_;
        client = destClient_;
        portId = destPort_;
    }
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    event.source.port = static_cast<unsigned char>(outPort_);
    snd_seq_ev_set_subs(&event);
    // Direct means no queue and no timestamp: the event is delivered as soon as it is drained.
    snd_seq_ev_set_direct(&event);
    // The event holds only a pointer to the data, and the cast is there because the macro takes a
    // non-const one. Output and drain both happen before the return, so the caller's buffer need
    // not last longer than the call.
    snd_seq_ev_set_sysex(&event, static_cast<unsigned>(size), const_cast<uint8_t*>(data));
    int result = snd_seq_event_output(seq_, &event);
    // Output only puts the event in the library's buffer; draining is what passes it to the
    // kernel.
    if (result >= 0)
        result = snd_seq_drain_output(seq_);
    if (result >= 0)
        return;
    // The destination may have gone a moment before the announcement of it came: say so
    // rather than the bare error, and raise the same until the output is connected again.
    std::string what = WhatHappened(port, client, portId, true);
    if (what.empty())
        Fail(port, std::string("sending failed: ") + snd_strerror(result) + ".");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // ConnectOutput or the watcher may have run since the copy was taken. A new destination
        // must not inherit the old one's failure, and a failure already recorded keeps its text.
        // Recording it here also keeps Announced from reporting the same loss again.
        if (destClient_ == client && destPort_ == portId && outputFailure_.empty())
            outputFailure_ = what;
    }
    throw MidiError(what);
}

void AlsaMidi::ConnectInput(const std::string& port, Receiver receiver) {
    // The old source is given up first, so a failure below leaves no input rather than the
    // previous one.
    DisconnectInput();
    const Address from = Find(seq_, false, port);
    if (from.client < 0)
        throw MidiPortGone("ALSA port \"" + port + "\": the port is not there any more.");
    const int result = snd_seq_connect_from(seq_, inPort_, from.client, from.port);
    if (result < 0)
        Fail(port, std::string("it could not be connected to the editor's input: ") +
                       snd_strerror(result) + ".");
    // Until this block has run listening_ is false, so Watch drops what arrives between the
    // connection and here.
    std::lock_guard<std::mutex> lock(mutex_);
    sourceClient_ = from.client;
    sourcePort_ = from.port;
    source_ = port;
    receiver_ = std::move(receiver);
    listening_ = true;
}

void AlsaMidi::DisconnectInput() {
    int client = -1, port = -1;
    {
        // Watch calls the receiver with this mutex held, so once the block is left no call to the
        // old receiver is running or can begin. The address is cleared before the disconnection,
        // whose announcement is therefore not taken for a failure. With no source, client stays -1
        // and nothing is disconnected.
        std::lock_guard<std::mutex> lock(mutex_);
        listening_ = false;
        receiver_ = nullptr;
        client = std::exchange(sourceClient_, -1);
        port = std::exchange(sourcePort_, -1);
        source_.clear();
    }
    if (client >= 0)
        snd_seq_disconnect_from(seq_, inPort_, client, port);
}

void AlsaMidi::StopWatching() {
    if (!watcher_.joinable())
        return;
    watching_ = false;
    // The poll has no timeout and would not notice the flag alone; a byte in the pipe wakes it.
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = write(wake_[1], &stop, 1);
    watcher_.join();
}

// Asks the kernel from the widest to the narrowest: is the client there, then the port, then the
// connection. An empty answer means that all three are. It reads no state guarded by mutex_, so
// both threads call it without the lock.
std::string AlsaMidi::WhatHappened(const std::string& port, int client, int portId, bool output) {
    const std::string name = "ALSA port \"" + port + "\"";
    snd_seq_client_info_t* clientInfo;
    snd_seq_client_info_alloca(&clientInfo);
    if (snd_seq_get_any_client_info(seq_, client, clientInfo) < 0)
        return name + " is not there any more: its program or device left the sequencer.";
    snd_seq_port_info_t* portInfo;
    snd_seq_port_info_alloca(&portInfo);
    if (snd_seq_get_any_port_info(seq_, client, portId, portInfo) < 0)
        return name + " is not there any more.";
    // Still there: the editor may have connected it again meanwhile.
    snd_seq_port_subscribe_t* subscription;
    snd_seq_port_subscribe_alloca(&subscription);
    snd_seq_addr_t editor{}, other{};
    editor.client = static_cast<unsigned char>(snd_seq_client_id(seq_));
    editor.port = static_cast<unsigned char>(output ? outPort_ : inPort_);
    other.client = static_cast<unsigned char>(client);
    other.port = static_cast<unsigned char>(portId);
    // A connection is looked up by sender and destination together, and the editor is the sender
    // only for output.
    snd_seq_port_subscribe_set_sender(subscription, output ? &editor : &other);
    snd_seq_port_subscribe_set_dest(subscription, output ? &other : &editor);
    if (snd_seq_get_port_subscription(seq_, subscription) == 0)
        return {};
    return name + " was disconnected from the editor.";
}

// Runs on the watching thread, and must be called without mutex_, which it takes itself.
void AlsaMidi::Announced(const snd_seq_event_t& event) {
    // Which address the announcement is about; a removed connection is about its far end.
    int client = -1, port = -1;
    switch (event.type) {
    case SND_SEQ_EVENT_CLIENT_EXIT:
        // The port stays -1, which matches any port of that client: the end of client 20 concerns
        // a destination at 20:0, while the end of port 20:1 does not.
        client = event.data.addr.client;
        break;
    case SND_SEQ_EVENT_PORT_EXIT:
        client = event.data.addr.client;
        port = event.data.addr.port;
        break;
    case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
        break;
    default:
        return;
    }
    const int editor = snd_seq_client_id(seq_);
    const auto concerns = [&](bool output, int atClient, int atPort) {
        if (atClient < 0)
            return false;
        if (event.type != SND_SEQ_EVENT_PORT_UNSUBSCRIBED)
            return client == atClient && (port < 0 || port == atPort);
        const snd_seq_connect_t& c = event.data.connect;
        return output ? c.sender.client == editor && c.sender.port == outPort_ &&
                            c.dest.client == atClient && c.dest.port == atPort
                      : c.dest.client == editor && c.dest.port == inPort_ &&
                            c.sender.client == atClient && c.sender.port == atPort;
    };
    // One device can be both destination and source, so both are checked, and its end can give two
    // reports.
    for (const bool output : {true, false}) {
        std::string name;
        int atClient = -1, atPort = -1;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // With a failure already recorded, or nothing listened to, the address stays -1 and
            // concerns answers false. That is how one loss is reported once.
            if (output && outputFailure_.empty()) {
                name = destination_;
                atClient = destClient_;
                atPort = destPort_;
            } else if (!output && listening_) {
                name = source_;
                atClient = sourceClient_;
                atPort = sourcePort_;
            }
        }
        if (!concerns(output, atClient, atPort))
            continue;
        const std::string what = WhatHappened(name, atClient, atPort, output);
        if (what.empty())
            continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (output) {
                // The lock was released while the kernel was asked, so the choice is compared
                // again before it is marked as failed.
                if (destClient_ != atClient || destPort_ != atPort || !outputFailure_.empty())
                    continue; // chosen again meanwhile
                outputFailure_ = what;
            } else {
                if (sourceClient_ != atClient || sourcePort_ != atPort || !listening_)
                    continue;
                // A lost source is forgotten entirely. A lost destination keeps its address, and
                // its failure text makes Send raise and ConnectOutput connect anew.
                listening_ = false;
                receiver_ = nullptr;
                sourceClient_ = sourcePort_ = -1;
                source_.clear();
            }
        }
        // Called with the lock released, so the function may use methods that take mutex_.
        failed_(output, what);
    }
}

void AlsaMidi::Watch() {
    snd_midi_event_t* decoder = nullptr;
    if (snd_midi_event_new(16, &decoder) < 0)
        return;
    snd_midi_event_no_status(decoder, 1); // every message with its status byte
    const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    // Slot 0 is for the pipe, the rest for the sequencer's own descriptors.
    std::vector<pollfd> fds(static_cast<size_t>(count) + 1);
    snd_seq_poll_descriptors(seq_, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
    fds[0] = {wake_[0], POLLIN, 0};
    uint8_t bytes[16];
    while (watching_) {
        // A signal can interrupt poll; the loop then tests watching_ and waits again.
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents & POLLIN)
            break;
        bool readable = false;
        for (size_t i = 1; i < fds.size(); ++i)
            readable = readable || (fds[i].revents & POLLIN) != 0;
        if (!readable)
            continue;
        // The handle blocks, as sending shares it: one read of what poll announced, then only
        // what that read brought into the library's buffer.
        bool first = true;
        while (first || snd_seq_event_input_pending(seq_, 0) > 0) {
            first = false;
            snd_seq_event_t* event = nullptr;
            const int got = snd_seq_event_input(seq_, &event);
            if (got == -ENOSPC) {
                // The input overflowed: the kernel dropped what it held, at least one message.
                ++lost_;
                continue;
            }
            if (got < 0 || !event)
                break;
            // Handled before the lock below, because Announced locks the same mutex, which is not
            // recursive.
            if (event->dest.port == announcePort_) {
                Announced(*event);
                continue;
            }
            // Held while the receiver runs, so a receiver must not call ConnectInput,
            // DisconnectInput, ConnectOutput or Send, which would wait for this lock on the same
            // thread.
            std::lock_guard<std::mutex> lock(mutex_);
            if (!listening_ || !receiver_ || event->source.client != sourceClient_ ||
                event->source.port != sourcePort_)
                continue; // left over from a source given up
            // SysEx bytes are passed on straight from the library's buffer, as they may be far
            // longer than the 16 bytes of the decoder. They last only until the next read, so the
            // receiver has to copy them.
            if (event->type == SND_SEQ_EVENT_SYSEX) {
                receiver_(static_cast<const uint8_t*>(event->data.ext.ptr), event->data.ext.len);
                continue;
            }
            const long size = snd_midi_event_decode(decoder, bytes, sizeof bytes, event);
            // An event with no MIDI form gives a negative size and is dropped.
            if (size > 0)
                receiver_(bytes, static_cast<size_t>(size));
        }
    }
    snd_midi_event_free(decoder);
}
