#pragma once
// An in-memory MIDI system for window tests: ports are plain lists, what is sent is kept,
// and arrivals, takings and failures come through queued calls as they would from the
// transport's own threads. Faults are put in by hand: a server that stops taking
// (takes = false), a destination or a source that fails.

#include "midi/MidiTransport.h"
#include "midi/Pacer.h"

#include <QMetaObject>
#include <QThread>

#include <optional>
#include <utility>

class FakeMidiTransport : public MidiTransport {
  public:
    bool system = true;
    QList<MidiPort> destinations;
    QList<MidiPort> sources;
    size_t pieceSize = 0;
    QList<QByteArray> pieces; // each Send, in order
    QString sendFailure;      // when set, Send raises it
    int sendTakesMicros = 0;  // how long Send keeps the caller, as a busy driver would
    // When each Send began and returned, on the pacer's steady clock.
    QList<std::pair<int64_t, int64_t>> sendTimes;
    std::optional<MidiPort> openDestination;
    std::optional<MidiPort> openSource;
    size_t lost = 0;   // messages the editor's input could not take, until it asks
    bool takes = true; // false: what is sent stays untaken, as with a stopped server
    QList<QByteArray>* keptAfter = nullptr; // gets the pieces when the transport goes

    ~FakeMidiTransport() override {
        if (keptAfter)
            *keptAfter = pieces;
    }

    QByteArray SentBytes() const {
        QByteArray all;
        for (const QByteArray& piece : pieces)
            all += piece;
        return all;
    }

    // Bytes arriving from the open source; nothing arrives when no source is open.
    void Deliver(const QByteArray& bytes) {
        QMetaObject::invokeMethod(
            this,
            [this, bytes] {
                if (openSource)
                    emit Received(bytes);
            },
            Qt::QueuedConnection);
    }

    // The system takes bytes that were handed over.
    void Take(qint64 bytes) {
        Queue([this, bytes] { emit Taken(bytes); });
    }
    // The open destination or source fails with that message.
    void FailSend(const QString& message) {
        Queue([this, message] {
            openDestination.reset();
            emit SendFailed(message);
        });
    }
    void FailListen(const QString& message) {
        Queue([this, message] {
            openSource.reset();
            emit ListenFailed(message);
        });
    }

    bool HasMidiSystem() override { return system; }
    QList<MidiPort> Destinations() override { return destinations; }
    QList<MidiPort> Sources() override { return sources; }
    void OpenDestination(const MidiPort& port) override {
        if (!system)
            throw MidiError(port.Label().toStdString() + ": the MIDI system is not running.");
        if (!destinations.contains(port))
            throw MidiPortGone(port.Label().toStdString() + ": the port is not there any more.");
        openDestination = port;
    }
    size_t PieceSize() const override { return pieceSize; }
    void Send(const uint8_t* data, size_t size) override {
        if (!sendFailure.isEmpty())
            throw MidiError(sendFailure.toStdString());
        const int64_t began = SteadyWireClock().NowMicros();
        if (sendTakesMicros > 0)
            QThread::usleep(static_cast<unsigned long>(sendTakesMicros));
        pieces.append(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        sendTimes.append({began, SteadyWireClock().NowMicros()});
        if (takes)
            Take(qint64(size));
    }
    void OpenSource(const MidiPort& port) override {
        if (!system)
            throw MidiError(port.Label().toStdString() + ": the MIDI system is not running.");
        if (!sources.contains(port))
            throw MidiPortGone(port.Label().toStdString() + ": the port is not there any more.");
        openSource = port;
    }
    void CloseSource() override { openSource.reset(); }
    size_t TakeLostMessages() override { return std::exchange(lost, 0); }

  private:
    template <typename F> void Queue(F call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    }
};
