/*
 * Times messages against the wire by two moments: nextDue_, when the next piece may go, and
 * wireFreeAt_, when the wire has carried what was handed over. TakePiece moves both on as it cuts
 * a piece, and HandedOver moves them later when the driver was slow. SendPaced runs that cycle on
 * a clock.
 */
#include "midi/Pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

int64_t SteadyWireClock::NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SteadyWireClock::SleepUntil(int64_t micros) {
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::microseconds(micros)));
}

void Pacer::Start(std::vector<uint8_t> message, int64_t now) {
    message_ = std::move(message);
    sent_ = 0;
    // With now 1000 and wireFreeAt_ 4200, the first piece waits until 4200.
    nextDue_ = std::max(now, wireFreeAt_);
    startedAt_ = nextDue_;
}

std::vector<uint8_t> Pacer::TakePiece(int64_t now) {
    if (!Busy() || now < nextDue_)
        return {};
    const size_t left = message_.size() - sent_;
    const size_t size = pieceSize_ == 0 ? left : std::min(pieceSize_, left);
    const auto from = message_.begin() + static_cast<std::ptrdiff_t>(sent_);
    std::vector<uint8_t> piece(from, from + static_cast<std::ptrdiff_t>(size));
    sent_ += size;
    handing_ = size;
    // The wire starts on this piece when it is handed over, not when it was due: a late
    // piece pushes the rest back, so nothing ever runs ahead of the wire.
    nextDue_ = now + WireMicros(size);
    wireFreeAt_ = nextDue_;
    return piece;
}

void Pacer::HandedOver(int64_t now) {
    // A 3-byte piece taken at 0 makes the next due at 960; a driver returning at 500 moves that to
    // 1460.
    const int64_t carried = now + WireMicros(handing_);
    handing_ = 0;
    nextDue_ = std::max(nextDue_, carried);
    wireFreeAt_ = std::max(wireFreeAt_, carried);
}

std::vector<uint8_t> Pacer::Cancel(int64_t now) {
    // Read before the message is cleared, because Busy() is false afterwards.
    const bool partial = sent_ > 0 && Busy();
    message_.clear();
    sent_ = 0;
    if (!partial)
        return {};
    wireFreeAt_ = std::max(now, wireFreeAt_) + WireMicros(1);
    handing_ = 1;
    return {0xF7};
}

size_t Pacer::OnTheWire(int64_t now) const {
    if (now <= startedAt_)
        return 0;
    const auto carried = static_cast<size_t>((now - startedAt_) / kMicrosPerWireByte);
    return std::min(carried, sent_);
}

void SendPaced(Pacer& pacer, WireClock& clock, std::vector<uint8_t> message,
               const std::function<void(const uint8_t*, size_t)>& handOver) {
    pacer.Start(std::move(message), clock.NowMicros());
    for (;;) {
        const int64_t due = pacer.DueAt();
        // With no piece left DueAt is wireFreeAt_, so the last pass only sleeps.
        if (!pacer.Busy() && pacer.WireFree(clock.NowMicros()))
            return;
        clock.SleepUntil(due);
        const std::vector<uint8_t> piece = pacer.TakePiece(clock.NowMicros());
        if (!piece.empty()) {
            handOver(piece.data(), piece.size());
            pacer.HandedOver(clock.NowMicros());
        }
    }
}
