#pragma once
// Paces a SysEx message to the MIDI wire: 31250 baud, ten bits a byte, 320 microseconds a
// byte. A message goes to the driver in pieces; a piece is handed over only once the wire
// has carried the piece before it, and the next message waits until the wire has carried
// the last one. Time comes from a clock the caller gives, so tests run on a fake one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

constexpr int64_t kMicrosPerWireByte = 320;

constexpr int64_t WireMicros(size_t bytes) {
    return static_cast<int64_t>(bytes) * kMicrosPerWireByte;
}

// Microseconds on a steady clock, and sleeping until a moment of it.
class WireClock {
  public:
    virtual ~WireClock() = default;
    virtual int64_t NowMicros() = 0;
    virtual void SleepUntil(int64_t micros) = 0;
};

class SteadyWireClock : public WireClock {
  public:
    int64_t NowMicros() override;
    void SleepUntil(int64_t micros) override;
};

class Pacer {
  public:
    // pieceSize 0 hands each message over whole.
    explicit Pacer(size_t pieceSize = 0) : pieceSize_(pieceSize) {}

    void SetPieceSize(size_t pieceSize) { pieceSize_ = pieceSize; }

    // Begins a message. Its first piece is due once the wire has carried everything handed
    // over before. A message still being handed over is replaced: call Busy() first.
    void Start(std::vector<uint8_t> message, int64_t now);

    // Pieces of the current message are left to hand over.
    bool Busy() const { return sent_ < message_.size(); }
    // When the next piece may go; with no piece left, when the wire is free again.
    int64_t DueAt() const { return Busy() ? nextDue_ : wireFreeAt_; }
    bool WireFree(int64_t now) const { return now >= wireFreeAt_; }

    // The next piece when it is due at now; empty when it is not due yet or none is left.
    // The caller hands it to the driver at once, then calls HandedOver.
    std::vector<uint8_t> TakePiece(int64_t now);
    // The driver has taken the piece (or Cancel's F7) by now. The wire carries it from then
    // on, so the next piece is due its wire time after now: a driver slow to take a piece
    // pushes the rest back rather than letting the next one run ahead of the wire.
    void HandedOver(int64_t now);

    // Stops between pieces. When part of the message went, returns the F7 that ends it on
    // the receiving side (hand it over like a piece); otherwise returns nothing.
    std::vector<uint8_t> Cancel(int64_t now);

    size_t Sent() const { return sent_; }
    size_t Total() const { return message_.size(); }
    // Bytes of the current message that the wire has carried by now, as far as pacing knows.
    size_t OnTheWire(int64_t now) const;

  private:
    size_t pieceSize_;
    std::vector<uint8_t> message_;
    size_t sent_ = 0;
    size_t handing_ = 0; // the size of the piece being handed over
    int64_t nextDue_ = 0;
    int64_t wireFreeAt_ = INT64_MIN;
    int64_t startedAt_ = 0;
};

// Hands the whole message over, piece by piece on the clock, and returns once the wire has
// carried it. Each piece counts from when handOver returned.
void SendPaced(Pacer& pacer, WireClock& clock, std::vector<uint8_t> message,
               const std::function<void(const uint8_t*, size_t)>& handOver);
