#pragma once
// An in-memory MIDI system for window tests: ports are plain lists, what is sent is kept,
// and arrivals come through a queued call as they would from a listener thread.

#include "midi/MidiTransport.h"

#include <QMetaObject>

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
    std::optional<MidiPort> openDestination;
    std::optional<MidiPort> openSource;
    size_t lost = 0; // messages the editor's input could not take, until it asks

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

    bool HasMidiSystem() override { return system; }
    QList<MidiPort> Destinations() override { return destinations; }
    QList<MidiPort> Sources() override { return sources; }
    void OpenDestination(const MidiPort& port) override {
        if (!destinations.contains(port))
            throw MidiError(port.Label().toStdString() + ": the port is not there any more.");
        openDestination = port;
    }
    size_t PieceSize() const override { return pieceSize; }
    void Send(const uint8_t* data, size_t size) override {
        if (!sendFailure.isEmpty())
            throw MidiError(sendFailure.toStdString());
        pieces.append(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    }
    void OpenSource(const MidiPort& port) override {
        if (!sources.contains(port))
            throw MidiError(port.Label().toStdString() + ": the port is not there any more.");
        openSource = port;
    }
    void CloseSource() override { openSource.reset(); }
    size_t TakeLostMessages() override { return std::exchange(lost, 0); }
};
