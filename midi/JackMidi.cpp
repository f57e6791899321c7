#include "midi/JackMidi.h"

#include "midi/MidiTransport.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

using Clock = JackMidi::Clock;

// Runs calls one after another on a thread of its own; the caller waits for each at most
// a time limit. The thread is detached: it ends once its owner is gone and the last call
// has returned, however late the server lets that be, and the calls keep alive what they
// use.
class JackCallThread {
  public:
    JackCallThread() : state_(std::make_shared<State>()) {
        std::thread([state = state_] { Run(*state); }).detach();
    }
    ~JackCallThread() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->ending = true;
        state_->wake.notify_all();
    }
    JackCallThread(const JackCallThread&) = delete;
    JackCallThread& operator=(const JackCallThread&) = delete;

    // Runs the call when the thread gets to it, without waiting for it.
    void Post(std::function<void()> call) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->calls.push_back(std::move(call));
        state_->wake.notify_all();
    }

    // False when the call had not returned by the limit; it still runs to its end.
    bool Run(std::function<void()> call, Clock::duration limit) {
        auto done = std::make_shared<Done>();
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->calls.push_back([call = std::move(call), done] {
                call();
                std::lock_guard<std::mutex> doneLock(done->mutex);
                done->finished = true;
                done->wake.notify_all();
            });
            state_->wake.notify_all();
        }
        std::unique_lock<std::mutex> lock(done->mutex);
        return done->wake.wait_for(lock, limit, [&] { return done->finished; });
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> calls;
        bool ending = false;
    };
    struct Done {
        std::mutex mutex;
        std::condition_variable wake;
        bool finished = false;
    };

    static void Run(State& state) {
        for (;;) {
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(state.mutex);
                state.wake.wait(lock, [&] { return state.ending || !state.calls.empty(); });
                if (state.calls.empty())
                    return;
                call = std::move(state.calls.front());
                state.calls.pop_front();
            }
            call();
            call = nullptr; // may drop the last hold on the client, outside the lock
        }
    }

    std::shared_ptr<State> state_;
};

namespace {

constexpr size_t kRingSize = 1 << 17; // room for many dumps either way
constexpr auto kCloseLimit = std::chrono::milliseconds(1000);
// How long a client whose server went waits for the library's notification thread to end.
constexpr auto kNotifierEndLimit = std::chrono::milliseconds(500);
constexpr auto kClosePoll = std::chrono::milliseconds(5);
constexpr auto kWatchTick = std::chrono::milliseconds(100);
using Length = uint32_t;

void Quiet(const char*) {}

std::string Quoted(const std::string& port) {
    return "JACK port \"" + port + "\"";
}

[[noreturn]] void Fail(const std::string& port, const std::string& what) {
    throw MidiError(Quoted(port) + ": " + what);
}

const char kStopped[] = "The JACK server stopped.";
// Openings given up on that have not returned yet: while there is one, the server is not
// asked again.
std::atomic<int> stuckOpenings{0};
const char kNotAnswering[] = "The JACK server is not answering (stopped or hung).";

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

JackMidi::JackMidi() : calls_(std::make_unique<JackCallThread>()) {}

std::shared_ptr<JackMidi> JackMidi::Open(const std::string& clientName, Events events,
                                         std::string& trouble) {
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    if (stuckOpenings > 0) {
        trouble = kNotAnswering;
        return nullptr;
    }
    std::shared_ptr<JackMidi> jack(new JackMidi);
    jack->events_ = std::move(events);
    jack->outRing_ = jack_ringbuffer_create(kRingSize);
    jack->inRing_ = jack_ringbuffer_create(kRingSize);
    jack->semaphoreReady_ = sem_init(&jack->wake_, 0, 0) == 0;
    if (!jack->outRing_ || !jack->inRing_ || !jack->semaphoreReady_) {
        trouble = "The editor could not set up its JACK client.";
        return nullptr;
    }

    // 0 while opening, 1 once open in time, 2 once the caller gave up: then the opening
    // closes what it opened when it returns at last.
    auto state = std::make_shared<std::atomic<int>>(0);
    const bool inTime = jack->calls_->Run(
        [jack, clientName, state] {
            jack_client_t* client =
                jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
            const auto settle = [&] {
                int opening = 0;
                if (state->compare_exchange_strong(opening, 1))
                    return true;
                --stuckOpenings;
                return false;
            };
            if (!client) {
                settle();
                return;
            }
            jack->out_ =
                jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            jack->in_ =
                jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
            jack_set_process_callback(client, &JackMidi::Process, jack.get());
            jack_on_info_shutdown(client, &JackMidi::Shutdown, jack.get());
            jack_set_port_registration_callback(
                client, [](jack_port_id_t, int, void* self) { GraphChanged(self); }, jack.get());
            jack_set_port_connect_callback(
                client, [](jack_port_id_t, jack_port_id_t, int, void* self) { GraphChanged(self); },
                jack.get());
            if (!jack->out_ || !jack->in_ || jack_activate(client) != 0) {
                jack_client_close(client);
                settle();
                return;
            }
            jack->ownPrefix_ = std::string(jack_get_client_name(client)) + ":";
            if (!settle()) {
                jack_deactivate(client);
                jack_client_close(client);
                return;
            }
            jack->client_ = client;
            jack->alive_ = true;
        },
        kCallLimit);
    ++stuckOpenings; // taken back below, or by the opening when it returns at last
    int opening = 0;
    if (!inTime && state->compare_exchange_strong(opening, 2)) {
        trouble = kNotAnswering;
        return nullptr;
    }
    --stuckOpenings;
    if (!jack->client_) {
        trouble = "No JACK server is running.";
        return nullptr;
    }
    jack->watching_ = true;
    jack->watcher_ = std::thread([raw = jack.get()] { raw->Watch(); });
    return jack;
}

void JackMidi::Close(std::shared_ptr<JackMidi> jack) {
    if (!jack)
        return;
    const auto deadline = Clock::now() + kCloseLimit;
    // A message handed over is the server's to take before the client goes.
    jack->WaitForOutputDrained(deadline);
    jack->StopWatching();
    jack->listening_ = false;
    // A client whose server went is closed before a new one opens: the JACK library's clients
    // in one program share the server's tables, and a new client would see the old server's
    // while this one is open. A client of a server that does not answer is closed when the
    // server lets it.
    const Clock::duration limit =
        !jack->alive_    ? Clock::duration(kCloseLimit)
        : jack->stalled_ ? Clock::duration::zero()
                         : std::max<Clock::duration>(deadline - Clock::now(), kCloseLimit / 2);
    jack->calls_->Run([jack] { jack->CloseClient(); }, limit);
}

void JackMidi::CloseClient() {
    if (!client_)
        return;
    if (Usable()) {
        jack_deactivate(client_);
    } else if (!alive_) {
        // Without deactivating, which would crash once the server went, and once the
        // library's notification thread has ended, which it does when the server has closed
        // the connection. The library stops that thread by cancelling it; cancelled while it
        // handles another client coming or going, as a server does when it ends, the thread
        // keeps the library's lock on the clients' semaphores for ever, and no client of
        // this program opens or closes again.
        const auto deadline = Clock::now() + kNotifierEndLimit;
        while (NotifierRuns() && Clock::now() < deadline)
            std::this_thread::sleep_for(kClosePoll);
    }
    jack_client_close(std::exchange(client_, nullptr));
}

bool JackMidi::NotifierRuns() const {
    const pid_t thread = notifier_;
    return thread != 0 && ::syscall(SYS_tgkill, ::getpid(), thread, 0) == 0;
}

JackMidi::~JackMidi() {
    StopWatching();
    // Only a client that was never handed out is still open here; nothing waits on it.
    if (client_)
        jack_client_close(client_);
    if (outRing_)
        jack_ringbuffer_free(outRing_);
    if (inRing_)
        jack_ringbuffer_free(inRing_);
    if (semaphoreReady_)
        sem_destroy(&wake_);
}

std::string JackMidi::Trouble() const {
    if (!alive_)
        return kStopped;
    if (stalled_)
        return kNotAnswering;
    return {};
}

bool JackMidi::Call(std::function<void()> call) {
    if (!Usable())
        return false;
    if (calls_->Run(std::move(call), kCallLimit))
        return true;
    stalled_ = true;
    sem_post(&wake_); // the watcher reports it to what is open
    return false;
}

void JackMidi::NotAnswering(const std::string& port) {
    throw MidiError(std::string(stalled_ ? kNotAnswering : kStopped) + " " + Quoted(port) +
                    " cannot be reached.");
}

int JackMidi::Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackMidi*>(arg);
    if (self->processThread_ == 0)
        self->processThread_ = ::gettid();
    ++self->periods_;
    bool news = false;

    void* out = jack_port_get_buffer(self->out_, frames);
    jack_midi_clear_buffer(out);
    while (const size_t length = PeekMessage(self->outRing_)) {
        if (self->messagesRead_ < self->withdrawnThrough_) {
            jack_ringbuffer_read_advance(self->outRing_, sizeof(Length) + length);
            ++self->messagesRead_;
            continue;
        }
        jack_midi_data_t* event = jack_midi_event_reserve(out, 0, length);
        if (!event) {
            // Nothing else in this period and still no room: it will never fit.
            if (jack_midi_get_event_count(out) == 0) {
                jack_ringbuffer_read_advance(self->outRing_, sizeof(Length) + length);
                ++self->messagesRead_;
                self->droppedSize_ = length;
                ++self->dropped_;
                news = true;
            }
            break;
        }
        ++self->messagesRead_;
        jack_ringbuffer_read_advance(self->outRing_, sizeof(Length));
        jack_ringbuffer_read(self->outRing_, reinterpret_cast<char*>(event), length);
        self->takenBytes_ += length;
        news = true;
    }

    if (self->listening_) {
        void* in = jack_port_get_buffer(self->in_, frames);
        const jack_nframes_t count = jack_midi_get_event_count(in);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0)
                continue;
            // What does not fit is lost, as on a full MIDI input; the rest comes in order.
            if (PutMessage(self->inRing_, event.buffer, event.size))
                news = true;
            else
                ++self->lost_;
        }
    }
    if (news)
        sem_post(&self->wake_);
    return 0;
}

void JackMidi::Shutdown(jack_status_t, const char*, void* arg) {
    auto* self = static_cast<JackMidi*>(arg);
    // Told by the notification thread, or by the process thread when a period failed.
    if (const pid_t thread = ::gettid(); thread != self->processThread_)
        self->notifier_ = thread;
    self->alive_ = false;
    sem_post(&self->wake_);
}

void JackMidi::GraphChanged(void* arg) {
    auto* self = static_cast<JackMidi*>(arg);
    self->notifier_ = ::gettid();
    self->graphChanged_ = true;
    sem_post(&self->wake_);
}

std::vector<JackMidi::PortName> JackMidi::Ports(bool destinations) {
    auto names = std::make_shared<std::vector<PortName>>();
    if (!Call([this, names, destinations] {
            const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                                destinations ? JackPortIsInput : JackPortIsOutput);
            const auto size = static_cast<size_t>(jack_port_name_size());
            std::vector<char> first(size), second(size);
            for (const char** p = ports; p && *p; ++p) {
                if (std::strncmp(*p, ownPrefix_.c_str(), ownPrefix_.size()) == 0)
                    continue;
                PortName port{*p, {}};
                first[0] = second[0] = '\0';
                char* aliases[2] = {first.data(), second.data()};
                jack_port_t* found = jack_port_by_name(client_, *p);
                if (found && jack_port_get_aliases(found, aliases) > 0 && first[0] != '\0') {
                    port.name = first.data();
                    port.shown = port.name + " (" + *p + ")";
                }
                names->push_back(std::move(port));
            }
            jack_free(ports);
        }))
        return {};
    return *names;
}

void JackMidi::ConnectOutput(const std::string& port) {
    auto found = std::make_shared<int>(0); // 1: connected, -1: no such port, other: error
    const bool answered = Call([this, port, found] {
        if (!jack_port_by_name(client_, port.c_str())) {
            *found = -1;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (destination_ == port && outputFailure_.empty() &&
                jack_port_connected_to(out_, port.c_str())) {
                *found = 1;
                return;
            }
            destination_.clear();
            ++outputGeneration_;
        }
        const auto deadline = Clock::now() + kCallLimit / 2;
        // What was handed over for the port before goes there, not to this one.
        WaitForOutputDrained(deadline);
        jack_port_disconnect(client_, out_);
        const int result = jack_connect(client_, jack_port_name(out_), port.c_str());
        if (result != 0 && result != EEXIST) {
            *found = result;
            return;
        }
        // The server takes the connection into its graph at the start of a period; a
        // message handed over in a period that had already begun would go nowhere.
        WaitForPeriods(2, deadline + kCallLimit / 4);
        std::lock_guard<std::mutex> lock(mutex_);
        destination_ = port;
        outputFailure_.clear();
        ++outputGeneration_;
        *found = 1;
    });
    if (!answered)
        NotAnswering(port);
    if (*found == -1)
        throw MidiPortGone(Quoted(port) + " is not there any more.");
    if (*found != 1)
        Fail(port, "the editor's output could not be connected to it.");
}

void JackMidi::Send(const uint8_t* data, size_t size) {
    std::string failure;
    std::string port;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failure = outputFailure_;
        port = destination_;
    }
    if (!failure.empty())
        throw MidiError(failure);
    if (!Usable())
        NotAnswering(port);
    if (!PutMessage(outRing_, data, size))
        Fail(port, "the editor's output is full; the message was not sent.");
    ++messagesPut_;
}

void JackMidi::ConnectInput(const std::string& port) {
    DisconnectInput();
    auto found = std::make_shared<int>(0);
    const bool answered = Call([this, port, found] {
        if (!jack_port_by_name(client_, port.c_str())) {
            *found = -1;
            return;
        }
        const int result = jack_connect(client_, port.c_str(), jack_port_name(in_));
        if (result != 0 && result != EEXIST) {
            *found = result;
            return;
        }
        *found = 1;
    });
    if (!answered)
        NotAnswering(port);
    if (*found == -1)
        throw MidiPortGone(Quoted(port) + " is not there any more.");
    if (*found != 1)
        Fail(port, "it could not be connected to the editor's input.");
    {
        std::lock_guard<std::mutex> lock(inputMutex_);
        jack_ringbuffer_read_advance(inRing_, jack_ringbuffer_read_space(inRing_)); // old news
        lost_ = 0;
        listening_ = true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    source_ = port;
    ++inputGeneration_;
}

void JackMidi::DisconnectInput() {
    {
        std::lock_guard<std::mutex> lock(inputMutex_);
        listening_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        source_.clear();
        ++inputGeneration_;
    }
    Call([this] { jack_port_disconnect(client_, in_); });
}

void JackMidi::WaitForOutputDrained(Clock::time_point deadline) {
    while (Usable() && jack_ringbuffer_read_space(outRing_) > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void JackMidi::WaitForPeriods(uint64_t periods, Clock::time_point deadline) {
    const uint64_t until = periods_ + periods;
    while (Usable() && periods_ < until && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void JackMidi::StopWatching() {
    if (!watcher_.joinable())
        return;
    watching_ = false;
    sem_post(&wake_);
    watcher_.join();
}

void JackMidi::Watch() {
    std::vector<uint8_t> message;
    uint64_t lastPeriods = periods_;
    Clock::time_point lastPeriodSeen = Clock::now();
    Clock::time_point lastPortCheck = Clock::now();
    bool closing = false;
    while (watching_) {
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += std::chrono::nanoseconds(kWatchTick).count();
        until.tv_sec += until.tv_nsec / 1'000'000'000;
        until.tv_nsec %= 1'000'000'000;
        while (sem_timedwait(&wake_, &until) != 0 && errno == EINTR) {
        }
        if (!watching_)
            return;

        if (const size_t taken = takenBytes_.exchange(0))
            events_.taken(taken);
        {
            std::lock_guard<std::mutex> lock(inputMutex_);
            while (listening_) {
                const size_t length = PeekMessage(inRing_);
                if (length == 0)
                    break;
                message.resize(length);
                jack_ringbuffer_read_advance(inRing_, sizeof(Length));
                jack_ringbuffer_read(inRing_, reinterpret_cast<char*>(message.data()), length);
                events_.received(message.data(), message.size());
            }
        }

        const Clock::time_point now = Clock::now();
        if (periods_ != lastPeriods) {
            lastPeriods = periods_;
            lastPeriodSeen = now;
        } else if (alive_ && now - lastPeriodSeen > kStallLimit) {
            stalled_ = true;
        }
        if (!Usable()) {
            Report(Trouble());
            if (!alive_ && !closing) {
                // Closed at once, so that no client opened later in this program sees the
                // old server's tables (see Close); Close later finds it closed.
                closing = true;
                calls_->Post([this] { CloseClient(); });
            }
            continue;
        }
        if (dropped_.exchange(0) != 0) {
            std::string destination;
            uint64_t generation = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                destination = destination_;
                generation = outputGeneration_;
            }
            if (!destination.empty())
                FailOutput(Quoted(destination) + ": the JACK server could not pass the " +
                               std::to_string(droppedSize_.load()) + "-byte message on.",
                           generation);
        }
        const bool loose =
            outputLoose_.since != Clock::time_point{} || inputLoose_.since != Clock::time_point{};
        if (graphChanged_.exchange(false) || loose || now - lastPortCheck > 4 * kWatchTick) {
            lastPortCheck = now;
            CheckPorts();
        }
    }
}

JackMidi::WatchedPorts JackMidi::Watched() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {outputFailure_.empty() ? destination_ : std::string(), source_, outputGeneration_,
            inputGeneration_};
}

void JackMidi::CheckPorts() {
    const auto [destination, source, outputGeneration, inputGeneration] = Watched();
    // Both read the graph the server shares with its clients; neither waits on the server.
    // A client that leaves is disconnected first and its ports go a moment later: a port
    // found disconnected counts as such only when it is still there a little later. And a
    // connection the server has answered enters that graph only at the start of a period:
    // until a period has begun since the port was found disconnected, a server stopped or
    // hung in the middle of connecting may be all that is wrong, which the stall tells.
    const auto trouble = [this](const std::string& port, jack_port_t* own,
                                Loose& loose) -> std::string {
        if (!jack_port_by_name(client_, port.c_str()))
            return Quoted(port) + " is not there any more.";
        if (jack_port_connected_to(own, port.c_str())) {
            loose.since = {};
            return {};
        }
        if (loose.since == Clock::time_point{}) {
            loose.since = Clock::now();
            loose.periods = periods_;
            return {};
        }
        // The period counted next may have begun before; the one after it began since.
        if (Clock::now() - loose.since < 2 * kWatchTick || periods_ < loose.periods + 2)
            return {};
        return Quoted(port) + " was disconnected from the editor.";
    };
    if (destination.empty())
        outputLoose_ = {};
    else if (const std::string failure = trouble(destination, out_, outputLoose_); !failure.empty())
        FailOutput(failure, outputGeneration);
    if (source.empty())
        inputLoose_ = {};
    else if (const std::string failure = trouble(source, in_, inputLoose_); !failure.empty())
        FailInput(failure, inputGeneration);
}

void JackMidi::Report(const std::string& serverTrouble) {
    const auto [destination, source, outputGeneration, inputGeneration] = Watched();
    const std::string what = serverTrouble == kStopped ? " went with it." : " cannot be reached.";
    if (!destination.empty())
        FailOutput(serverTrouble + " " + Quoted(destination) + what, outputGeneration);
    if (!source.empty())
        FailInput(serverTrouble + " " + Quoted(source) + what, inputGeneration);
}

void JackMidi::FailOutput(const std::string& message, uint64_t generation) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation != outputGeneration_ || !outputFailure_.empty())
            return;
        outputFailure_ = message;
    }
    // What waits in the ring was reported as not sent: the period drops it.
    withdrawnThrough_ = messagesPut_.load();
    events_.failed(true, message);
}

void JackMidi::FailInput(const std::string& message, uint64_t generation) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation != inputGeneration_ || source_.empty())
            return;
        source_.clear();
        ++inputGeneration_;
    }
    listening_ = false;
    events_.failed(false, message);
}
