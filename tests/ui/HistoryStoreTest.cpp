// The history's database: what is recorded stays across runs, two editors at once and an
// editor killed while writing lose nothing, and a history that cannot be used says so once.

#include "files/SysExImage.h"
#include "history/PatchHistory.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <limits>
#include <set>

#include <signal.h>

namespace {

// A dump of all patches whose first patch is named name (the others "PATCH n").
QByteArray AllPatches(const std::string& name) {
    // Value initialisation leaves no field undefined, so two dumps built with the same name can be
    // compared byte for byte, as the tests of shared content do.
    PatchSet set{};
    for (size_t i = 0; i < set.size(); ++i)
        set[i].patchName = "PATCH " + std::to_string(i + 1);
    set[0].patchName = name;
    const Bytes image = BuildAllPatchesImage(set);
    // The constructor taking a pointer and a size copies the bytes, so the result outlives the
    // local image.
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

QByteArray OnePatch(const std::string& name) {
    Patch patch{};
    patch.patchName = name;
    const Bytes image = BuildSinglePatchImage(patch);
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

// The database as another program sees it, for what the history's own calls do not show.
class RawDatabase {
  public:
    explicit RawDatabase(const QString& path) {
        // The connection has a fixed name, and Qt replaces an older connection of the same name.
        // Only one RawDatabase may therefore be alive at a time; the tests close one by scope or
        // reset() before they open the next.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDatabase() {
        // The handle is a temporary that is gone by the end of this statement. Qt wants no
        // QSqlDatabase object left for a connection when removeDatabase() is called.
        QSqlDatabase::database(kName).close();
        QSqlDatabase::removeDatabase(kName);
    }
    QVariant Value(const QString& sql) const {
        QSqlQuery query(QSqlDatabase::database(kName));
        // A failed statement and an empty result both give an invalid QVariant, whose toInt() is
        // 0, so a comparison with an expected count above 0 fails instead of passing unnoticed.
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }
    bool Exec(const QString& sql) const {
        QSqlQuery query(QSqlDatabase::database(kName));
        return query.exec(sql);
    }

  private:
    // The test of the first layout uses the same name as a literal to bind a value on this
    // connection, so the two have to change together.
    static inline const QString kName = QStringLiteral("raw");
};

// The child process: records count entries at path, named "<tag> <n>", and says on its
// output after each one that it is written ("<n>\n"). count 0 goes on until killed.
int RunWriter(const QString& path, const QString& tag, int count) {
    PatchHistory history(path);
    QObject::connect(&history, &PatchHistory::Unusable, [](const QString& why) {
        std::fprintf(stderr, "%s\n", qPrintable(why)); // for the test's log
    });
    // The patch name takes only n % 1000 while the place keeps the full number: entry 1234 holds
    // the patch "W 234" and the place "<tag> 1234". The tests tell entries apart by the place.
    for (int n = 1; count == 0 || n <= count; ++n) {
        history.Record(Passage::Received, AllPatches("W " + std::to_string(n % 1000)),
                       tag + QStringLiteral(" %1").arg(n));
        // The number may be printed only after the flush and the check below it. The parent takes
        // each number it reads as a promise that this entry is in the database.
        history.Flush();
        if (!history.Usable())
            return 1;
        std::printf("%d\n", n);
        // Standard output is a pipe here and so is buffered in blocks; without this flush the
        // parent would see the numbers late, and a kill would discard those still in the buffer.
        std::fflush(stdout);
    }
    return 0;
}

// The child process: records count entries at path in the program's history, named
// "<n>", and ends once the first is written (the database is open), leaving the rest to be
// written as the program ends.
int RecordAndEnd(const QString& path, int count) {
    // The path is given before the first call of Instance(), so that the program's history is
    // opened at the test's file.
    PatchHistory::UseDatabase(path);
    for (int n = 1; n <= count; ++n) {
        PatchHistory::Instance()->Record(
            Passage::Received, AllPatches("E " + std::to_string(n % 1000)), QString::number(n));
        // Only the first entry is waited for. With a count of 200, up to 199 entries may still be
        // unwritten when this function returns, and another flush at the end would take away what
        // the test is about.
        if (n == 1)
            PatchHistory::Instance()->Flush();
    }
    return 0;
}

// A set drops order and duplicates, so its size is the number of different places: an entry that
// is missing makes it smaller, and one recorded twice does not hide the gap.
std::set<QString> PlacesOf(const std::vector<HistoryEntry>& entries) {
    std::set<QString> places;
    for (const HistoryEntry& entry : entries)
        places.insert(entry.where);
    return places;
}

} // namespace

class HistoryStoreTest : public QObject {
    Q_OBJECT
  private:
    // The folder and the databases in it are removed with the test object. Each test uses a file
    // name of its own, so none sees another's entries.
    QTemporaryDir dir_;
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  private slots:
    void entriesSurviveARestartAndIdenticalBytesAreKeptOnce() {
        const QString path = Path("restart.sqlite");
        const QByteArray gig = AllPatches("GIG");
        {
            // The block ends the first history before the second one opens the same file, which
            // stands for a restart of the editor.
            PatchHistory history(path);
            history.Record(Passage::Opened, gig, QStringLiteral("/music/gig.syx"),
                           QStringLiteral("gig.syx"));
            history.Record(Passage::Sent, gig, QStringLiteral("JACK: bay:in"));
            history.Record(Passage::Saved, OnePatch("SOLO"), QStringLiteral("/music/solo.syx"),
                           QStringLiteral("solo.syx"));
            history.Record(Passage::Received, AllPatches("STUDIO"), QStringLiteral("ALSA: bay"));
            const std::vector<HistoryEntry> recorded = history.Entries();
            QCOMPARE(recorded.size(), size_t(4));
            // Entries come newest first, so back() is the oldest one, the opened gig.syx; its
            // label is expected in the last row of the table below.
            QVERIFY(history.SetLabel(recorded.back().id, QStringLiteral("Gig 12 March")));
        }
        PatchHistory history(path);
        const std::vector<HistoryEntry> entries = history.Entries();
        QCOMPARE(entries.size(), size_t(4));
        struct Expected {
            Passage passage;
            const char* where;
            const char* setName;
            int patches;
            const char* label;
        };
        const Expected expected[] = {
            // newest first
            {Passage::Received, "ALSA: bay", "", 50, ""},
            {Passage::Saved, "/music/solo.syx", "solo.syx", 1, ""},
            {Passage::Sent, "JACK: bay:in", "", 50, ""},
            {Passage::Opened, "/music/gig.syx", "gig.syx", 50, "Gig 12 March"}};
        for (size_t i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].passage, expected[i].passage);
            QCOMPARE(entries[i].where, QString::fromLatin1(expected[i].where));
            QCOMPARE(entries[i].setName, QString::fromLatin1(expected[i].setName));
            QCOMPARE(entries[i].patchCount, expected[i].patches);
            QCOMPARE(entries[i].label, QString::fromLatin1(expected[i].label));
            // Equal times are allowed, because entries recorded one right after the other can fall
            // into the same millisecond.
            if (i > 0)
                QVERIFY(entries[i].when <= entries[i - 1].when);
        }
        // Counted from the newest, entry 2 is the sent gig and entry 3 the opened one. Both must
        // point to one content, while the saved solo patch, entry 1, has another.
        QCOMPARE(history.BytesOf(entries[2].id), std::optional<QByteArray>(gig));
        QCOMPARE(entries[2].contentId, entries[3].contentId);
        QVERIFY(entries[1].contentId != entries[3].contentId);
        QCOMPARE(history.PatchNames(entries[1].contentId), std::vector<QString>{"SOLO"});
        // What has been recorded may still be waiting to be written, so the history is flushed
        // before another connection counts the rows.
        history.Flush();
        RawDatabase raw(path);
        // Four passages but three contents: the gig, which was opened and sent, the solo patch and
        // the studio dump.
        QCOMPARE(raw.Value(QStringLiteral("SELECT count(*) FROM content")).toInt(), 3);
        // SQLite keeps the WAL mode in the database file itself, so a second connection reports
        // the mode the history has set.
        QCOMPARE(raw.Value(QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("wal"));
    }

    // A patch without a name is a patch like any other: a dump of one such patch, or of 50
    // with one among them, is kept, and the history stays usable for what comes after it.
    void dumpsOfPatchesWithoutNamesAreKept() {
        PatchHistory history(Path("unnamed.sqlite"));
        history.Record(Passage::Opened, OnePatch(""), QStringLiteral("/music/unnamed.syx"),
                       QStringLiteral("unnamed.syx"));
        history.Record(Passage::Received, AllPatches(""), QStringLiteral("ALSA: bay"));
        history.Record(Passage::Saved, OnePatch("AFTER"), QStringLiteral("/music/after.syx"),
                       QStringLiteral("after.syx"));
        const std::vector<HistoryEntry> entries = history.Entries();
        QCOMPARE(entries.size(), size_t(3));
        QVERIFY(history.Usable());
        // The oldest entry is the single patch without a name. It must give a list of one empty
        // name, not an empty list; a null QString compares equal to an empty one.
        QCOMPARE(history.PatchNames(entries[2].contentId), std::vector<QString>{QString()});
        QCOMPARE(history.ContentsWithPatchNamed(QStringLiteral("after")),
                 std::vector<qint64>{entries[0].contentId});
    }

    void searchFindsPatchNamesAndDeletingKeepsSharedBytes() {
        PatchHistory history(Path("search.sqlite"));
        history.Record(Passage::Opened, AllPatches("GIG MARCH"), QStringLiteral("a.syx"));
        history.Record(Passage::Saved, AllPatches("GIG MARCH"), QStringLiteral("b.syx"));
        history.Record(Passage::Received, OnePatch("REHEARSAL"), QStringLiteral("ALSA: bay"));
        const std::vector<HistoryEntry> entries = history.Entries();
        // Newest first, entry 0 is the rehearsal patch, entry 1 the saved dump and entry 2 the
        // opened one with the same bytes as entry 1.
        const qint64 gig = entries[1].contentId, rehearsal = entries[0].contentId;
        struct Case {
            const char* text;
            std::vector<qint64> contents;
        };
        // The search ignores case and finds text inside a name: "EARS" is in REHEARSAL. "a"
        // matches every name of the gig dump, GIG MARCH as well as PATCH 2 to PATCH 50, yet its
        // content is expected once. Results are expected by rising id, so min and max spare the
        // test from assuming which content got the lower one.
        const Case cases[] = {{"gig", {gig}},
                              {"EARS", {rehearsal}},
                              {"patch 50", {gig}},
                              {"nowhere", {}},
                              {"a", {std::min(gig, rehearsal), std::max(gig, rehearsal)}}};
        for (const Case& c : cases)
            QCOMPARE(history.ContentsWithPatchNamed(QString::fromLatin1(c.text)), c.contents);

        // Deleting one of two passages of the same bytes keeps the bytes for the other.
        QVERIFY(history.Remove(entries[1].id));
        QCOMPARE(history.BytesOf(entries[2].id),
                 std::optional<QByteArray>(AllPatches("GIG MARCH")));
        // entries is a copy taken before the removal, so the id of the removed passage can still
        // be asked for and must now give nothing.
        QVERIFY(!history.BytesOf(entries[1].id));
        // This was the last passage with these bytes. The content and its patch names must go with
        // it, as the search for "gig" and the row count below check.
        QVERIFY(history.Remove(entries[2].id));
        // Removing an id that is already gone reports false.
        QVERIFY(!history.Remove(entries[2].id));
        QCOMPARE(history.ContentsWithPatchNamed(QStringLiteral("gig")), std::vector<qint64>{});
        QCOMPARE(history.Entries().size(), size_t(1));
        history.Flush();
        RawDatabase raw(history.DatabasePath());
        QCOMPARE(raw.Value(QStringLiteral("SELECT count(*) FROM content")).toInt(), 1);
    }

    // The newest dump of all patches is found by its passage, at one place or any, and
    // before a time; single patches never count.
    void theNewestDumpOfAllPatchesIsFoundByPassagePlaceAndTime() {
        PatchHistory history(Path("newest.sqlite"));
        const QString bay = QStringLiteral("ALSA: bay");
        const QString other = QStringLiteral("JACK: other");
        history.Record(Passage::Received, AllPatches("OLD"), bay);
        history.Record(Passage::Sent, AllPatches("SENT FIRST"), other);
        // Times are in milliseconds. The pauses on both sides make sure that the first two entries
        // lie strictly before the moment taken between them and the later ones strictly after it.
        QTest::qSleep(5);
        const qint64 between = QDateTime::currentMSecsSinceEpoch();
        QTest::qSleep(5);
        history.Record(Passage::Received, AllPatches("NEW"), bay);
        history.Record(Passage::Received, AllPatches("OTHER"), other);
        history.Record(Passage::Received, OnePatch("ONE"), bay);
        history.Record(Passage::Sent, AllPatches("SENT"), bay);
        history.Record(Passage::Sent, OnePatch("SENT ONE"), bay);
        // The largest qint64 as the time limit lets each entry through, whatever its time.
        constexpr qint64 now = std::numeric_limits<qint64>::max();
        // An empty place means any place. The newest received entry at bay is the single patch
        // ONE, which does not count, so NEW is expected there; without a place it is OTHER,
        // recorded after NEW. Before the moment between, the only sent dump went to the other
        // place, so asking for bay gives none.
        const struct {
            Passage passage;
            QString where;
            qint64 before;
            const char* found; // the first patch's name; null for none
        } cases[] = {
            {Passage::Received, bay, now, "NEW"},
            {Passage::Received, bay, between, "OLD"},
            {Passage::Received, QString(), now, "OTHER"},
            {Passage::Sent, QString(), now, "SENT"},
            {Passage::Sent, QString(), between, "SENT FIRST"},
            {Passage::Sent, bay, between, nullptr},
            {Passage::Received, QStringLiteral("JACK: nobody"), now, nullptr},
            {Passage::Saved, QString(), now, nullptr},
        };
        for (const auto& c : cases) {
            const std::optional<HistoryEntry> newest =
                history.NewestAllPatches(c.passage, c.where, c.before);
            const QString found =
                newest ? history.PatchNames(newest->contentId).front() : QString();
            // Both sides are null strings when nothing is found, since fromLatin1() turns a null
            // pointer into a null QString. A dump found by mistake has a name and fails the
            // comparison.
            QCOMPARE(found, QString::fromLatin1(c.found));
        }
    }

    void aFirstVersionDatabaseIsBroughtUpToDate() {
        const QString path = Path("version1.sqlite");
        const QByteArray dump = AllPatches("OLD GIG");
        {
            // The first layout, as the first editor with a history wrote it.
            RawDatabase raw(path);
            // The passage is inserted before the content it refers to. SQLite accepts that as long
            // as the connection has not turned on the enforcement of foreign keys. user_version
            // comes last and marks the layout as version 1.
            for (const char* sql :
                 {"CREATE TABLE content (id INTEGER PRIMARY KEY, hash BLOB NOT NULL UNIQUE,"
                  " patch_count INTEGER NOT NULL, bytes BLOB NOT NULL)",
                  "CREATE TABLE passage (id INTEGER PRIMARY KEY, content_id INTEGER NOT NULL"
                  " REFERENCES content(id), at INTEGER NOT NULL, kind INTEGER NOT NULL,"
                  " place TEXT NOT NULL, set_name TEXT NOT NULL DEFAULT '',"
                  " label TEXT NOT NULL DEFAULT '')",
                  "CREATE INDEX passage_at ON passage (at)",
                  "CREATE INDEX passage_content ON passage (content_id)",
                  "INSERT INTO passage VALUES (1, 1, 1700000000000, 1, '/old.syx', 'old.syx',"
                  " 'Before')",
                  "PRAGMA user_version=1"})
                QVERIFY2(raw.Exec(QString::fromLatin1(sql)), sql);
            // The dump is binary, so it is bound as a value instead of being written into the SQL
            // text. The query is declared after raw and is thus destroyed before raw removes the
            // connection.
            QSqlQuery insert(QSqlDatabase::database(QStringLiteral("raw")));
            insert.prepare(QStringLiteral("INSERT INTO content VALUES (1, x'01', 50, ?)"));
            insert.bindValue(0, dump);
            QVERIFY(insert.exec());
        }
        PatchHistory history(path);
        const std::vector<HistoryEntry> entries = history.Entries();
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0].label, QStringLiteral("Before"));
        // The row was written with kind 1, so the number behind Passage::Saved is part of the file
        // format: renumbering the passages would change the meaning of entries already stored.
        QCOMPARE(entries[0].passage, Passage::Saved);
        // The first layout has no place for patch names. Finding "old gig" shows that they were
        // taken from the stored bytes when the database was brought up to date.
        QCOMPARE(history.ContentsWithPatchNamed(QStringLiteral("old gig")), std::vector<qint64>{1});
        // An upgraded database must also take new entries, here with bytes it already holds.
        history.Record(Passage::Opened, dump, QStringLiteral("/again.syx"));
        QCOMPARE(history.Entries().size(), size_t(2));
        QVERIFY(history.Usable());
        RawDatabase raw(path);
        QCOMPARE(raw.Value(QStringLiteral("PRAGMA user_version")).toInt(),
                 PatchHistory::kSchemaVersion);
    }

    void twoEditorsAtOnceBothKeepTheirEntries() {
        const QString path = Path("two.sqlite");
        constexpr int kEach = 150;
        QProcess first, second;
        for (QProcess* p : {&first, &second})
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The test starts its own executable, and main() turns to RunWriter() when it sees
        // --writer. Both children are started before either is waited for, so that their writing
        // can overlap.
        first.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--writer"), path, QStringLiteral("first"), QString::number(kEach)});
        second.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--writer"), path, QStringLiteral("second"), QString::number(kEach)});
        for (QProcess* p : {&first, &second}) {
            QVERIFY(p->waitForFinished(50000));
            // RunWriter() returns 1 as soon as its history becomes unusable, so a writer that gave
            // up because of the other one is noticed here.
            QCOMPARE(p->exitCode(), 0);
        }
        PatchHistory history(path);
        const std::set<QString> places = PlacesOf(history.Entries());
        // The tags keep the places apart: "first 1" to "first 150" and "second 1" to "second 150"
        // make 300. The loop below then names each of them, so that the right number of wrong
        // entries does not pass.
        QCOMPARE(places.size(), size_t(2 * kEach));
        for (int n = 1; n <= kEach; ++n)
            for (const char* tag : {"first", "second"})
                QVERIFY(places.count(QStringLiteral("%1 %2").arg(QLatin1String(tag)).arg(n)));
    }

    // A program that ends while its history is still writing loses nothing: the history is
    // written to the end before Qt SQL closes its connections.
    void whatIsRecordedJustBeforeTheProgramEndsIsKept() {
        const QString path = Path("ending.sqlite");
        constexpr int kCount = 200;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--record-and-end"), path, QString::number(kCount)});
        QVERIFY(child.waitForFinished(50000));
        // An exit code means something only after a normal exit, so a crash while the child shuts
        // down is ruled out first.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        PatchHistory history(path);
        // The child flushed only its first entry itself; the others are found here only if the end
        // of the program waited for them.
        QCOMPARE(PlacesOf(history.Entries()).size(), size_t(kCount));
    }

    void anEditorKilledWhileWritingLeavesEveryEntryItWrote() {
        const QString path = Path("killed.sqlite");
        // The rounds share one database, so the second and third writers open a file whose last
        // writer was killed. The tag differs by round, which keeps the numbers of one round from
        // passing for those of another.
        for (int round = 0; round < 3; ++round) {
            const QString tag = QStringLiteral("round%1").arg(round);
            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--writer"), path, tag, QStringLiteral("0")});
            // Until it has written a few dozen, then killed in the middle of the next.
            int written = 0;
            // The kill comes after at least 40, 47 and 54 entries, so it does not fall at the same
            // count each time.
            while (written < 40 + 7 * round) {
                // waitForReadyRead() also returns false when the child has ended, so a writer that
                // fails early ends the test instead of leaving it in this loop.
                QVERIFY(writer.waitForReadyRead(20000));
                // Only whole lines are read. If "47" has arrived without its line end, it stays in
                // the buffer and is not taken for a finished number, nor is a lone "4".
                while (writer.canReadLine())
                    written = writer.readLine().trimmed().toInt();
            }
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(10000));
            // Numbers printed before the kill may still have been in the pipe. They were promised
            // as well, so they raise the count that is checked.
            while (writer.canReadLine())
                written = writer.readLine().trimmed().toInt();

            PatchHistory history(path);
            const std::set<QString> places = PlacesOf(history.Entries());
            QVERIFY(history.Usable());
            // Only entries up to the last number read are required. The writer may have been
            // killed after writing the next entry but before printing it, so there can be more in
            // the database, and that is no error.
            for (int n = 1; n <= written; ++n)
                QVERIFY2(
                    places.count(tag + QStringLiteral(" %1").arg(n)),
                    qPrintable(tag + QStringLiteral(": entry %1 of %2 lost").arg(n).arg(written)));
            // Reading is not enough: the database must also take a new entry after the kill.
            history.Record(Passage::Opened, AllPatches("AFTER"), QStringLiteral("after"));
            history.Flush();
            QVERIFY(history.Usable());
        }
    }

    // Each row names a way to make the database unusable and a piece of the message expected for
    // it, so a changed wording of these messages has to be changed here too.
    void aHistoryThatCannotBeUsedSaysSoOnceAndDoesNothing_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("words");
        QTest::newRow("damaged file") << "damaged"
                                      << "damaged or is not a history";
        QTest::newRow("folder cannot be made") << "folder"
                                               << "cannot be made";
        QTest::newRow("newer layout") << "newer"
                                      << "newer version of the editor";
        QTest::newRow("locked by another") << "locked"
                                           << "kept the database locked";
    }

    void aHistoryThatCannotBeUsedSaysSoOnceAndDoesNothing() {
        QFETCH(QString, situation);
        QFETCH(QString, words);
        QString path = dir_.filePath(situation + QStringLiteral(".sqlite"));
        // Filled only for the damaged file; being empty, it skips the comparison of the file's
        // bytes in the other situations.
        QByteArray before;
        std::unique_ptr<RawDatabase> holder;
        if (situation == QLatin1String("damaged")) {
            before = QByteArray("This is not a database, but it is someone's file.\n").repeated(90);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        } else if (situation == QLatin1String("folder")) {
            // An ordinary file stands where the history would need a folder, so the folder for
            // history.sqlite cannot be created.
            QFile file(dir_.filePath(QStringLiteral("plain-file")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            path = file.fileName() + QStringLiteral("/history.sqlite");
        } else if (situation == QLatin1String("newer")) {
            // user_version 99 marks a layout beyond kSchemaVersion. The block closes the
            // connection before the history opens the file.
            RawDatabase raw(path);
            QVERIFY(raw.Exec(QStringLiteral("CREATE TABLE later (x)")));
            QVERIFY(raw.Exec(QStringLiteral("PRAGMA user_version=99")));
        } else {
            // Made, then held by another program for longer than the history waits.
            PatchHistory made(path);
            made.Record(Passage::Opened, AllPatches("MADE"), QStringLiteral("made"));
            // The entry must be written before the lock is taken, as nothing could be written
            // after that.
            made.Flush();
            // The holder is declared outside this block, so that its connection and the open
            // transaction last until the checks on the history are done.
            holder = std::make_unique<RawDatabase>(path);
            QVERIFY(holder->Exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }

        PatchHistory history(path, 300);
        // The spy can be attached only after the constructor has run, so the history must not
        // report its failure from inside the constructor, where no one could hear it yet.
        QSignalSpy unusable(&history, &PatchHistory::Unusable);
        history.Record(Passage::Opened, AllPatches("GIG"), QStringLiteral("/gig.syx"));
        history.Record(Passage::Saved, AllPatches("GIG"), QStringLiteral("/gig.syx"));
        // Two entries were recorded and yet none is listed; the calls that follow fail quietly,
        // and all of them together lead to a single signal.
        QCOMPARE(history.Entries().size(), size_t(0));
        QVERIFY(!history.SetLabel(1, QStringLiteral("label")));
        QVERIFY(!history.BytesOf(1));
        QVERIFY(!history.Usable());
        QCOMPARE(unusable.count(), 1);
        // The first argument of the first signal is the text meant for the user.
        const QString message = unusable.at(0).at(0).toString();
        QVERIFY2(message.contains(words), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("works on without")), qPrintable(message));
        if (!before.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before); // someone's file stays as it was
        }
        if (holder) {
            // Once the other lets go, the next run keeps its entries again.
            holder->Exec(QStringLiteral("ROLLBACK"));
            // Closes the holder's connection before the next history uses the file.
            holder.reset();
            PatchHistory next(path, 300);
            // The one entry is MADE. The two recorded while the database was locked are not
            // written later, although the history that took them still exists at this point.
            QCOMPARE(next.Entries().size(), size_t(1));
            QVERIFY(next.Usable());
        }
    }
};

int main(int argc, char** argv) {
    // The application object comes before each of the three ways through main(): Qt SQL needs it
    // to load its driver, and the tests ask it for the path of their own executable.
    QCoreApplication app(argc, argv);
    // The child modes are recognised before Qt Test sees the arguments, since it would reject them
    // as unknown options; this is why main() is written out here. Five arguments are the program,
    // --writer, the path, the tag and the count.
    if (argc == 5 && QByteArray(argv[1]) == "--writer")
        return RunWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QByteArray(argv[4]).toInt());
    // RecordAndEnd() leaves through the normal end of main(), so the destruction of app and of
    // static objects belongs to what the parent test checks.
    if (argc == 4 && QByteArray(argv[1]) == "--record-and-end")
        return RecordAndEnd(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    HistoryStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HistoryStoreTest.moc"
