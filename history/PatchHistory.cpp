#include "history/PatchHistory.h"

#include "files/DeviceRecord.h"
#include "files/SysExImage.h"
#include "toolkit/FileName.h"
#include "toolkit/MessageBox.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>
#include <stdexcept>

namespace {

// A database operation that failed; the history gives up for this run.
class HistoryFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// SQLite's primary result codes that get words of their own.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

QString Reason(const QSqlError& error, int busyTimeoutMs) {
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known) & 0xff;
    const QString said = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (!known)
        return said;
    switch (code) {
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("another program, perhaps another editor, kept the database "
                              "locked for more than %1 seconds")
            .arg(busyTimeoutMs / 1000.0);
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return QStringLiteral("the database file is damaged or is not a history (%1)").arg(said);
    case kSqliteFull:
        return QStringLiteral("the disk is full");
    case kSqliteReadOnly:
    case kSqliteCantOpen:
        return QStringLiteral("the database cannot be written there (%1)").arg(said);
    case kSqliteIoError:
        return QStringLiteral("the disk reported an error (%1)").arg(said);
    default:
        return said;
    }
}

// The names of the dump's patches, in patch order, without their padding; none for bytes of
// another size.
std::vector<QString> NamesInDump(const QByteArray& bytes) {
    const auto size = static_cast<size_t>(bytes.size());
    const size_t count = size == kSinglePatchImageSize  ? 1
                         : size >= kAllPatchesImageSize ? size_t(kPatchCount)
                                                        : 0;
    std::vector<QString> names;
    const auto* records = reinterpret_cast<const uint8_t*>(bytes.constData()) + kSysExHeaderSize;
    for (size_t i = 0; i < count; ++i) {
        std::string name = DecodeDeviceName(records + i * kRecordSize);
        name.erase(name.find_last_not_of(' ') + 1);
        names.push_back(QString::fromStdString(name));
    }
    return names;
}

// The names as the search reads them: one a line, in capitals as the device keeps them.
// Never null: a single patch without a name is searched as an empty text, which SQL keeps,
// not as a missing one, which it refuses.
QString SearchText(const std::vector<QString>& names) {
    QStringList list(names.begin(), names.end());
    const QString text = list.join(QLatin1Char('\n')).toUpper();
    return text.isNull() ? QStringLiteral("") : text;
}

int PatchCountOf(const QByteArray& bytes) {
    return static_cast<size_t>(bytes.size()) == kSinglePatchImageSize ? 1 : int(kPatchCount);
}

// A place or a file name as the database keeps it: as text, or as the name's bytes where they
// are not UTF-8. FileName keeps such bytes in the text as lone surrogates, which SQLite's
// conversion of text does not keep (two of them become another character).
QVariant Stored(const QString& name) {
    const QByteArray bytes = FileName::ToBytes(name);
    if (QString::fromUtf8(bytes) == name)
        return name.isNull() ? QStringLiteral("") : name;
    return bytes;
}

QString NameFrom(const QVariant& stored) {
    return stored.typeId() == QMetaType::QByteArray ? FileName::FromBytes(stored.toByteArray())
                                                    : stored.toString();
}

std::atomic<int> connectionNumber{0};

// Identical bytes are one content, found by this.
QByteArray ContentHash(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

QByteArray DumpBytes(const SysExImage& image) {
    QByteArray bytes(reinterpret_cast<const char*>(kSysExHeader), qsizetype(kSysExHeaderSize));
    for (const DeviceRecord& record : image.records)
        bytes.append(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()));
    bytes.append(char(image.foundChecksum));
    bytes.append(char(kEndOfExclusive));
    return bytes;
}

QByteArray DumpBytes(const std::vector<uint8_t>& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

QString PassageText(Passage passage) {
    switch (passage) {
    case Passage::Opened:
        return QStringLiteral("Opened");
    case Passage::Saved:
        return QStringLiteral("Saved");
    case Passage::Received:
        return QStringLiteral("Received");
    case Passage::Sent:
        return QStringLiteral("Sent");
    case Passage::NotSent:
        return QStringLiteral("Not sent");
    }
    return QString();
}

// The database connection, on the history's thread only (Qt's connections belong to the
// thread that made them).
class PatchHistory::Connection {
  public:
    Connection(const QString& path, int busyTimeoutMs)
        : name_(QStringLiteral("quelm-history-%1").arg(++connectionNumber)),
          busyTimeoutMs_(busyTimeoutMs) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw HistoryFailure("Qt's SQLite driver is not installed (on Debian, the package "
                                 "libqt6sql6-sqlite)");
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw HistoryFailure(
                QStringLiteral("the folder %1 cannot be made").arg(folder).toStdString());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open())
            Fail(db.lastError());
        // Read before anything is written, so that a file this editor cannot use (damaged,
        // or from a newer editor) stays exactly as it is.
        KnownVersion();
        // Readers and one writer at a time, from any number of editors; a commit is in the
        // write-ahead log before it returns, so a killed editor loses nothing it committed.
        const QVariant mode = Value(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (mode.toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw HistoryFailure("the database cannot be shared between editors (its journal "
                                 "stays in " +
                                 mode.toString().toStdString() + " mode)");
        Exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        Migrate();
    }

    ~Connection() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

    QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }

    [[noreturn]] void Fail(const QSqlError& error) const {
        throw HistoryFailure(Reason(error, busyTimeoutMs_).toStdString());
    }

    QSqlQuery Prepare(const QString& sql) const {
        QSqlQuery query(Db());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            Fail(query.lastError());
        return query;
    }

    void Exec(QSqlQuery& query) const {
        if (!query.exec())
            Fail(query.lastError());
    }

    void Exec(const QString& sql) const {
        QSqlQuery query(Db());
        if (!query.exec(sql))
            Fail(query.lastError());
    }

    // The first column of the first row; invalid when there is no row.
    QVariant Value(const QString& sql) const {
        QSqlQuery query(Db());
        query.setForwardOnly(true);
        if (!query.exec(sql))
            Fail(query.lastError());
        return query.next() ? query.value(0) : QVariant();
    }

    // The database's layout version, refused when a newer editor wrote it.
    int KnownVersion() const {
        const int version = Value(QStringLiteral("PRAGMA user_version")).toInt();
        if (version > kSchemaVersion)
            throw HistoryFailure(
                QStringLiteral("the database was written by a newer version of the editor "
                               "(layout %1; this one knows up to %2)")
                    .arg(version)
                    .arg(kSchemaVersion)
                    .toStdString());
        return version;
    }

    // Runs the work in one transaction that takes the write lock at once, so that two editors
    // never both read and then both try to write.
    template <typename F> void Write(F&& work) {
        Exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            work();
            Exec(QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery rollback(Db());
            rollback.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }

  private:
    // Brings the layout up to kSchemaVersion one version at a time; each step in the same
    // transaction as the version it sets, so an editor killed meanwhile leaves the old one.
    void Migrate() {
        int version = Value(QStringLiteral("PRAGMA user_version")).toInt();
        if (version == kSchemaVersion)
            return;
        Write([&] {
            // Another editor may have moved it on while this one waited for the lock.
            version = KnownVersion();
            if (version < 1)
                CreateVersion1();
            if (version < 2)
                MoveToVersion2();
            if (version < 3)
                MoveToVersion3();
            Exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
        });
    }

  public:
    // Version 1: the dumps, each kept once by the hash of its bytes, and their passages.
    void CreateVersion1() {
        Exec(QStringLiteral("CREATE TABLE content (id INTEGER PRIMARY KEY,"
                            " hash BLOB NOT NULL UNIQUE, patch_count INTEGER NOT NULL,"
                            " bytes BLOB NOT NULL)"));
        Exec(QStringLiteral("CREATE TABLE passage (id INTEGER PRIMARY KEY,"
                            " content_id INTEGER NOT NULL REFERENCES content(id),"
                            " at INTEGER NOT NULL, kind INTEGER NOT NULL, place TEXT NOT NULL,"
                            " set_name TEXT NOT NULL DEFAULT '', label TEXT NOT NULL DEFAULT '')"));
        Exec(QStringLiteral("CREATE INDEX passage_at ON passage (at)"));
        Exec(QStringLiteral("CREATE INDEX passage_content ON passage (content_id)"));
    }

  private:
    // Version 2: the patch names of each content in a table of their own, so that a search
    // reads a few pages of names instead of every dump; filled from the dumps kept so far.
    // Received dumps are found by port.
    void MoveToVersion2() {
        Exec(QStringLiteral("CREATE TABLE patch_names (content_id INTEGER PRIMARY KEY"
                            " REFERENCES content(id), names TEXT NOT NULL)"));
        Exec(QStringLiteral("CREATE INDEX passage_place ON passage (kind, place, at)"));
        QSqlQuery contents = Prepare(QStringLiteral("SELECT id, bytes FROM content"));
        Exec(contents);
        QSqlQuery insert =
            Prepare(QStringLiteral("INSERT INTO patch_names (content_id, names) VALUES (?, ?)"));
        while (contents.next()) {
            insert.bindValue(0, contents.value(0));
            insert.bindValue(1, SearchText(NamesInDump(contents.value(1).toByteArray())));
            Exec(insert);
        }
    }

    // Version 3: each content's patch count beside its id in an index, so that listing the
    // entries reads the index instead of one large row (the dump) per entry.
    void MoveToVersion3() {
        Exec(QStringLiteral("CREATE INDEX content_held ON content (id, patch_count)"));
    }

    QString name_;
    int busyTimeoutMs_;
};

namespace {

PatchHistory* instance = nullptr;

void DeleteInstance() {
    delete instance;
    instance = nullptr;
}

void MakeInstance(const QString& path) {
    instance = new PatchHistory(path);
    QObject::connect(instance, &PatchHistory::Unusable, instance, [](const QString& message) {
        MessageBox::Tell(nullptr, QStringLiteral("History"), message);
    });
}

// The program's history is written to the end as the program ends, before Qt SQL closes its
// connections under it: Qt SQL does that in a routine of its own, added when its list of
// drivers is first used, and the application's destructor runs the newest routines first.
// So Qt SQL's is made to be added first.
void DeleteInstanceAtExit() {
    QSqlDatabase::drivers();
    qAddPostRoutine(DeleteInstance);
}

} // namespace

PatchHistory* PatchHistory::Instance() {
    if (!instance) {
        DeleteInstanceAtExit();
        MakeInstance(DefaultPath());
    }
    return instance;
}

void PatchHistory::UseDatabase(const QString& path) {
    if (!instance)
        DeleteInstanceAtExit();
    DeleteInstance();
    MakeInstance(path);
}

QString PatchHistory::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/history.sqlite");
}

PatchHistory::PatchHistory(const QString& databasePath, int busyTimeoutMs, QObject* parent)
    : QObject(parent), path_(databasePath), busyTimeoutMs_(busyTimeoutMs) {
    thread_ = std::thread([this] { Work(); });
}

PatchHistory::~PatchHistory() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PatchHistory::Post(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void PatchHistory::Run(const Job& job) {
    Post(job);
    Flush();
}

void PatchHistory::Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !working_; });
}

bool PatchHistory::Usable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_;
}

void PatchHistory::Work() {
    std::unique_ptr<Connection> connection;
    for (;;) {
        Job job;
        bool failed = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                break; // stopping, with everything written
            job = std::move(jobs_.front());
            jobs_.pop_front();
            working_ = true;
            failed = failed_;
        }
        if (!failed) {
            try {
                if (!connection)
                    connection = std::make_unique<Connection>(path_, busyTimeoutMs_);
                job(*connection);
            } catch (const HistoryFailure& failure) {
                connection.reset();
                GiveUp(QString::fromStdString(failure.what()));
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            working_ = false;
        }
        idle_.notify_all();
    }
    connection.reset();
}

void PatchHistory::GiveUp(const QString& reason) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
    }
    emit Unusable(QStringLiteral("The history of patch sets cannot be kept: %1.\n\nIts database "
                                 "is %2. The editor works on without the history until it is "
                                 "started again; what is opened, saved, sent or received "
                                 "meanwhile is not kept.")
                      .arg(reason, QDir::toNativeSeparators(path_)));
}

void PatchHistory::Record(Passage passage, const QByteArray& bytes, const QString& where,
                          const QString& setName) {
    const qint64 when = QDateTime::currentMSecsSinceEpoch();
    Post([=](Connection& c) {
        const QByteArray hash = ContentHash(bytes);
        c.Write([&] {
            QSqlQuery find = c.Prepare(QStringLiteral("SELECT id FROM content WHERE hash = ?"));
            find.bindValue(0, hash);
            c.Exec(find);
            qint64 content = 0;
            if (find.next()) {
                content = find.value(0).toLongLong();
            } else {
                QSqlQuery add = c.Prepare(QStringLiteral(
                    "INSERT INTO content (hash, patch_count, bytes) VALUES (?, ?, ?)"));
                add.bindValue(0, hash);
                add.bindValue(1, PatchCountOf(bytes));
                add.bindValue(2, bytes);
                c.Exec(add);
                content = add.lastInsertId().toLongLong();
                QSqlQuery names = c.Prepare(
                    QStringLiteral("INSERT INTO patch_names (content_id, names) VALUES (?, ?)"));
                names.bindValue(0, content);
                names.bindValue(1, SearchText(NamesInDump(bytes)));
                c.Exec(names);
            }
            QSqlQuery add = c.Prepare(
                QStringLiteral("INSERT INTO passage (content_id, at, kind, place, set_name) "
                               "VALUES (?, ?, ?, ?, ?)"));
            add.bindValue(0, content);
            add.bindValue(1, when);
            add.bindValue(2, static_cast<int>(passage));
            add.bindValue(3, Stored(where));
            add.bindValue(4, Stored(setName));
            c.Exec(add);
        });
        emit Changed();
    });
}

void PatchHistory::MarkNotSent(const QByteArray& bytes, const QString& where) {
    Post([=](Connection& c) {
        const QByteArray hash = ContentHash(bytes);
        c.Write([&] {
            QSqlQuery query = c.Prepare(QStringLiteral(
                "UPDATE passage SET kind = ? WHERE id = (SELECT p.id FROM passage p JOIN content c "
                "ON c.id = p.content_id WHERE c.hash = ? AND p.kind = ? AND p.place = ? "
                "ORDER BY p.id DESC LIMIT 1)"));
            query.bindValue(0, static_cast<int>(Passage::NotSent));
            query.bindValue(1, hash);
            query.bindValue(2, static_cast<int>(Passage::Sent));
            query.bindValue(3, Stored(where));
            c.Exec(query);
        });
        emit Changed();
    });
}

namespace {

// The patch count is read from the index beside the content's id: SQLite would otherwise
// look the content up by its row, which holds the whole dump.
const QString kEntryColumns =
    QStringLiteral("SELECT p.id, p.at, p.kind, p.place, p.set_name, p.label, p.content_id, "
                   "c.patch_count FROM passage p JOIN content c INDEXED BY content_held "
                   "ON c.id = p.content_id ");

HistoryEntry EntryAt(const QSqlQuery& query) {
    HistoryEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.when = query.value(1).toLongLong();
    entry.passage = static_cast<Passage>(query.value(2).toInt());
    entry.where = NameFrom(query.value(3));
    entry.setName = NameFrom(query.value(4));
    entry.label = query.value(5).toString();
    entry.contentId = query.value(6).toLongLong();
    entry.patchCount = query.value(7).toInt();
    return entry;
}

} // namespace

std::vector<HistoryEntry> PatchHistory::ReadNewest(Connection& c, int count) {
    std::vector<HistoryEntry> entries;
    QSqlQuery query =
        c.Prepare(kEntryColumns + QStringLiteral("ORDER BY p.at DESC, p.id DESC LIMIT ?"));
    query.bindValue(0, count);
    c.Exec(query);
    while (query.next())
        entries.push_back(EntryAt(query));
    return entries;
}

std::vector<HistoryEntry> PatchHistory::Entries() {
    return NewestEntries(-1);
}

std::vector<HistoryEntry> PatchHistory::NewestEntries(int count) {
    std::vector<HistoryEntry> entries;
    Run([&](Connection& c) { entries = ReadNewest(c, count); });
    return entries;
}

void PatchHistory::ReadEntries(QObject* context,
                               std::function<void(std::vector<HistoryEntry>)> done) {
    Post([this, context = QPointer<QObject>(context), done = std::move(done)](Connection& c) {
        std::vector<HistoryEntry> entries = ReadNewest(c, -1);
        // This object lives as long as its thread, on the window thread.
        QMetaObject::invokeMethod(
            this,
            [context, done, entries = std::move(entries)]() mutable {
                if (context)
                    done(std::move(entries));
            },
            Qt::QueuedConnection);
    });
}

std::optional<QByteArray> PatchHistory::BytesOf(qint64 entryId) {
    std::optional<QByteArray> bytes;
    Run([&](Connection& c) {
        QSqlQuery query = c.Prepare(QStringLiteral("SELECT c.bytes FROM passage p JOIN content c "
                                                   "ON c.id = p.content_id WHERE p.id = ?"));
        query.bindValue(0, entryId);
        c.Exec(query);
        if (query.next())
            bytes = query.value(0).toByteArray();
    });
    return bytes;
}

std::optional<HistoryEntry> PatchHistory::NewestAllPatches(Passage passage, const QString& where,
                                                           qint64 before) {
    std::optional<HistoryEntry> entry;
    Run([&](Connection& c) {
        QSqlQuery query = c.Prepare(
            kEntryColumns + QStringLiteral("WHERE p.kind = ? AND (? OR p.place = ?) AND "
                                           "c.patch_count = ? AND p.at < ? ORDER BY p.at DESC, "
                                           "p.id DESC LIMIT 1"));
        query.bindValue(0, static_cast<int>(passage));
        query.bindValue(1, where.isEmpty());
        query.bindValue(2, Stored(where));
        query.bindValue(3, int(kPatchCount));
        query.bindValue(4, before);
        c.Exec(query);
        if (query.next())
            entry = EntryAt(query);
    });
    return entry;
}

std::vector<qint64> PatchHistory::ContentsWithPatchNamed(const QString& text) {
    std::vector<qint64> contents;
    Run([&](Connection& c) {
        QSqlQuery query = c.Prepare(QStringLiteral(
            "SELECT content_id FROM patch_names WHERE instr(names, ?) > 0 ORDER BY content_id"));
        query.bindValue(0, text.toUpper());
        c.Exec(query);
        while (query.next())
            contents.push_back(query.value(0).toLongLong());
    });
    return contents;
}

std::vector<QString> PatchHistory::PatchNames(qint64 contentId) {
    std::vector<QString> names;
    Run([&](Connection& c) {
        QSqlQuery query = c.Prepare(QStringLiteral("SELECT bytes FROM content WHERE id = ?"));
        query.bindValue(0, contentId);
        c.Exec(query);
        if (query.next())
            names = NamesInDump(query.value(0).toByteArray());
    });
    return names;
}

bool PatchHistory::SetLabel(qint64 entryId, const QString& label) {
    bool done = false;
    Run([&](Connection& c) {
        c.Write([&] {
            QSqlQuery query =
                c.Prepare(QStringLiteral("UPDATE passage SET label = ? WHERE id = ?"));
            query.bindValue(0, label.isNull() ? QStringLiteral("") : label);
            query.bindValue(1, entryId);
            c.Exec(query);
            done = query.numRowsAffected() == 1;
        });
    });
    return done;
}

bool PatchHistory::Remove(qint64 entryId) {
    bool done = false;
    Run([&](Connection& c) {
        c.Write([&] {
            QSqlQuery find =
                c.Prepare(QStringLiteral("SELECT content_id FROM passage WHERE id = ?"));
            find.bindValue(0, entryId);
            c.Exec(find);
            if (!find.next())
                return;
            const qint64 content = find.value(0).toLongLong();
            find.finish();
            QSqlQuery remove = c.Prepare(QStringLiteral("DELETE FROM passage WHERE id = ?"));
            remove.bindValue(0, entryId);
            c.Exec(remove);
            done = true;
            QSqlQuery others =
                c.Prepare(QStringLiteral("SELECT 1 FROM passage WHERE content_id = ? LIMIT 1"));
            others.bindValue(0, content);
            c.Exec(others);
            if (others.next())
                return;
            others.finish();
            for (const char* table : {"patch_names WHERE content_id", "content WHERE id"}) {
                QSqlQuery drop =
                    c.Prepare(QStringLiteral("DELETE FROM %1 = ?").arg(QLatin1String(table)));
                drop.bindValue(0, content);
                c.Exec(drop);
            }
        });
    });
    return done;
}
