#pragma once
// The history of patch sets: every set (or single patch) the editor opened, saved, received or
// sent, kept in a SQLite database in the program's data folder. Identical bytes are kept once,
// with every time they passed through the editor.
//
// The database is opened at the first use, on the history's own thread, which also does every
// write: recording never makes the window wait for the disk or for another editor's lock. A
// history that cannot be used (locked past the timeout, damaged, an unwritable folder, a full
// disk) says so once through Unusable() and does nothing more in this run; the editor works on.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// What happened to the bytes. The numbers are stored: never reuse one.
// NotSent: a send that ended before the MIDI system had the whole dump.
enum class Passage { Opened = 0, Saved = 1, Received = 2, Sent = 3, NotSent = 4 };

// The word for a passage, as the History window shows it: "Opened", "Saved", ...
QString PassageText(Passage passage);

struct SysExImage;
// The bytes of the dump the image was read from, its checksum as found: what a file held
// before anything after its dump, or what the device sent.
QByteArray DumpBytes(const SysExImage& image);
// A built dump (BuildAllPatchesImage, BuildSinglePatchImage) as the history keeps it.
QByteArray DumpBytes(const std::vector<uint8_t>& image);

// One passage of a patch set through the editor.
struct HistoryEntry {
    qint64 id = 0;
    // When, in milliseconds since 1970 UTC.
    qint64 when = 0;
    Passage passage = Passage::Opened;
    // The file's path, or the MIDI port as MidiPort::Label() names it.
    QString where;
    // The file's name when the set passed through a file; empty for MIDI.
    QString setName;
    // The user's own words about it ("Gig 12 March"); empty until typed.
    QString label;
    // Entries whose bytes are identical share their content.
    qint64 contentId = 0;
    // 1 for a single-patch dump, 50 for all patches.
    int patchCount = 0;
};

class PatchHistory : public QObject {
    Q_OBJECT
  public:
    // The program's history, in DefaultPath(); made at the first call, opened at the first use.
    // Its message when it cannot be used goes to an information box.
    static PatchHistory* Instance();
    // The database file in the desktop's data folder for the program.
    static QString DefaultPath();
    // Tests: the program's history is kept in this database file from now on; the one before
    // writes what it was given and closes.
    static void UseDatabase(const QString& path);

    // A history in the given database file. Another program holding the database longer than
    // busyTimeoutMs makes it unusable for this run.
    explicit PatchHistory(const QString& databasePath, int busyTimeoutMs = kBusyTimeoutMs,
                          QObject* parent = nullptr);
    // Writes what was recorded before it returns.
    ~PatchHistory() override;

    static constexpr int kBusyTimeoutMs = 5000;
    // The version of the database layout this editor writes (SQLite's user_version).
    static constexpr int kSchemaVersion = 3;

    QString DatabasePath() const { return path_; }

    // Keeps the bytes (a dump of one patch or of all patches) with this passage. Returns at
    // once; the history's thread writes it.
    void Record(Passage passage, const QByteArray& bytes, const QString& where,
                const QString& setName = QString());
    // The newest passage of these bytes sent to the port becomes not sent: the send that
    // recorded it ended before the MIDI system had them whole. Returns at once.
    void MarkNotSent(const QByteArray& bytes, const QString& where);

    // The calls below wait for what was recorded before them. When the history cannot be used
    // they find nothing and change nothing.

    // Every entry, newest first.
    std::vector<HistoryEntry> Entries();
    // The newest count entries, newest first.
    std::vector<HistoryEntry> NewestEntries(int count);
    // Reads every entry, newest first, on the history's thread without waiting, and hands
    // them to done on the window thread, unless context is gone by then.
    void ReadEntries(QObject* context, std::function<void(std::vector<HistoryEntry>)> done);
    // The entry's bytes; none when it was deleted.
    std::optional<QByteArray> BytesOf(qint64 entryId);
    // The newest dump of all patches with that passage that is older than the time (in
    // milliseconds since 1970 UTC): at that place (a file's path, or a port as
    // MidiPort::Label() names it), or anywhere when the place is empty.
    std::optional<HistoryEntry>
    NewestAllPatches(Passage passage, const QString& where = QString(),
                     qint64 before = std::numeric_limits<qint64>::max());
    // The contents that hold a patch whose name contains the text, case aside; sorted.
    std::vector<qint64> ContentsWithPatchNamed(const QString& text);
    // The names of the content's patches, in patch order, without their padding.
    std::vector<QString> PatchNames(qint64 contentId);
    bool SetLabel(qint64 entryId, const QString& label);
    // Deletes the entry, and its bytes when no other entry has them.
    bool Remove(qint64 entryId);
    // Waits until everything recorded so far is written or given up.
    void Flush();

    // False once the history could not be used in this run.
    bool Usable() const;

  signals:
    // The first time the history cannot be used in this run, and only then: what went wrong,
    // where the database is, and that the editor works on without it.
    void Unusable(const QString& message);
    // An entry was recorded.
    void Changed();

  private:
    class Connection;
    using Job = std::function<void(Connection&)>;
    // The newest entries, newest first; all of them when count is negative.
    static std::vector<HistoryEntry> ReadNewest(Connection& c, int count);
    // Queues a job for the history's thread.
    void Post(Job job);
    // Runs a job on the history's thread and waits for it.
    void Run(const Job& job);
    void Work();
    // Called on the history's thread when the database failed: reported once, then dropped.
    void GiveUp(const QString& reason);

    QString path_;
    int busyTimeoutMs_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool working_ = false;
    bool stopping_ = false;
    bool failed_ = false;
    std::thread thread_;
};
