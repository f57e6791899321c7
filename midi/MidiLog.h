#pragma once
// View > MIDI Log: every MIDI message the editor sent or received, with its time, port, size,
// first bytes and what the editor made of it, the most recent kMaxEntries of them. It is
// what a user copies into a bug report.
//
// Messages are noted as they come, at the cost of copying a few fields; the table takes
// them over in batches at most ten times a second, so a flood of messages costs the window
// one insertion (and one removal at the top) per batch, never one layout per message.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class QLabel;
class QTreeView;

struct MidiLogEntry {
    enum class Way { Sent, Received, Note };
    qint64 at = 0; // milliseconds since the epoch
    Way way = Way::Note;
    QString port;
    qint64 size = 0;       // bytes of the message; 0 for a note without a message
    QByteArray firstBytes; // at most kFirstBytes of them
    QString meaning;       // what the editor made of it
};

class MidiLog : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kMaxEntries = 1000;
    static constexpr int kFirstBytes = 8;
    static constexpr int kBatchEveryMs = 100;
    enum Column { Time, Way, Port, Size, FirstBytes, Meaning, ColumnCount };

    explicit MidiLog(QObject* parent = nullptr);

    // A message the editor sent or received; data is the whole message or its start, size
    // its length in bytes.
    void Add(MidiLogEntry::Way way, const QString& port, const uint8_t* data, size_t count,
             qint64 size, const QString& meaning);
    // Something that happened to the MIDI connection, without a message of its own.
    void Note(const QString& port, const QString& what);
    // Takes what was noted since the last batch into the table now.
    void Flush();
    void Clear();

    // The whole log as text, a heading and one line per message, tab-separated.
    QString Text() const;
    // Messages dropped from the top since the log began, to stay within kMaxEntries.
    qint64 Dropped() const { return dropped_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static QString TimeText(qint64 at);
    static QString HexText(const QByteArray& bytes, qint64 size);
    static QString WayText(MidiLogEntry::Way way);

  signals:
    // A batch was taken into the table.
    void Flushed();

  private:
    void Queue(MidiLogEntry entry);
    QString Cell(const MidiLogEntry& entry, int column) const;

    std::deque<MidiLogEntry> entries_;
    std::vector<MidiLogEntry> pending_;
    QTimer batch_;
    qint64 dropped_ = 0;
};

// The log's window: the table, a line saying how much is kept, Copy, Clear and Close.
// Non-modal; Escape closes it.
class MidiLogWindow : public QWidget {
    Q_OBJECT
  public:
    MidiLogWindow(MidiLog& log, QWidget* owner);

  private:
    void Copy();
    void UpdateKept();

    MidiLog& log_;
    QTreeView* view_ = nullptr;
    QLabel* kept_ = nullptr;
    bool atBottom_ = true;
};
