// The batch record under a seeded sequence of random events: parts appended, appends killed
// part-way, the last write of the parts file or of the journal cut at a random byte (a power
// cut), kills, starts that recover, undos, hand edits of the songs and, once, a damaged line.
// After every step: an append never joins a cut line; a record that read back still does; the
// journal goes only at a start, and only once a record that reads back names every file it
// named; the history names the record, saying why when it cannot be read; and an undo never
// overwrites a hand edit.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <random>

#include "batch/batch_fixture.h"
#include "batch/batch_journal.h"
#include "batch/batch_recovery.h"
#include "batch/batch_undo.h"

namespace batchtest {
namespace {

// Where the last line of `bytes` starts: after the line feed before its last line.
qsizetype lastLineStart(const QByteArray& bytes) {
    const qsizetype end = bytes.endsWith('\n') ? bytes.size() - 1 : bytes.size();
    return bytes.lastIndexOf('\n', end - 1) + 1;
}

enum class Event { append, killedAppend, cutParts, journal, cutJournal, kill, start, undo, handEdit, damage };

class TornEvents : public BatchTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        random.seed(GetParam());
        BatchRecord record;
        record.date = Date{1.7e9};
        record.id = QStringLiteral("batch-1700000000-ABCDEF");
        record.name = QStringLiteral("Events");
        record.log = {QStringLiteral("Batch “Events”")};
        for (int i = 0; i < 4; ++i) {
            const Song before = addSong(QStringLiteral("Song %1").arg(i));
            Song after = before;
            after.artist = QStringLiteral("After");
            store->save(after);
            record.songsBefore.push_back(before);
            record.songsAfter.push_back(stored(after.id));
        }
        id = record.id;
        QDir().mkpath(log->folder());
        running = std::make_unique<BatchJournal>(log->journalFile(id));
        log->write(EncodedRecord(record));
    }

    size_t pick(size_t below) { return std::uniform_int_distribution<size_t>(0, below - 1)(random); }

    Event nextEvent() {
        static constexpr Event kEvents[] = {Event::append,  Event::append,  Event::killedAppend, Event::cutParts,
                                            Event::journal, Event::journal, Event::cutJournal,   Event::kill,
                                            Event::start,   Event::undo,    Event::undo,         Event::handEdit,
                                            Event::damage};
        return kEvents[pick(std::size(kEvents))];
    }

    BatchRecordPart nextPart() {
        ++made;
        BatchRecordPart part;
        part.log = {QStringLiteral("step %1").arg(made)};
        if (pick(2)) part.files = {QStringLiteral("/nowhere/part-%1.mp3").arg(made)};
        return part;
    }

    // A kill or a power cut: the batch, if it ran, runs no more.
    void killed() { running.reset(); }

    // The last write to `path` cut at a random byte of it; false when it holds no whole line.
    bool cutLastLine(const QString& path) {
        const QByteArray bytes = fileBytes(path);
        if (!bytes.endsWith('\n')) return false;
        const qsizetype start = lastLineStart(bytes);
        return QFile::resize(path, start + qsizetype(pick(size_t(bytes.size() - start))));
    }

    void step(Event event) {
        const QString parts = log->partsFile(id);
        switch (event) {
            case Event::append: {
                if (!running) return;
                const BatchRecordPart part = nextPart();
                const std::optional<BatchRecord> before = log->loadAsSaved(id);
                log->append(id, part, pick(2) == 0);
                // Joined to nothing: the part is the file's last line, whole.
                const QByteArray now = fileBytes(parts);
                const QByteArray line = BatchRecordParts::encode(part);
                EXPECT_TRUE(now.endsWith(line) && lastLineStart(now) == now.size() - line.size());
                if (before) beforeLastPart = before;
                return;
            }
            case Event::killedAppend: {
                const QByteArray line = BatchRecordParts::encode(nextPart());
                QFile file(parts);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write(line.left(qsizetype(1 + pick(size_t(line.size() - 1)))));
                beforeLastPart.reset();
                killed();
                return;
            }
            case Event::cutParts: {
                if (!beforeLastPart || !cutLastLine(parts)) return;
                killed();
                if (!damaged) {
                    EXPECT_EQ(log->loadAsSaved(id), beforeLastPart) << "back to the record before it";
                }
                beforeLastPart.reset();
                return;
            }
            case Event::journal:
                if (running)
                    running->append({{QStringLiteral("backup-%1").arg(++made),
                                      QStringLiteral("/nowhere/journalled-%1.mp3").arg(made),
                                      {}}});
                return;
            case Event::cutJournal:
                if (cutLastLine(log->journalFile(id))) killed();
                return;
            case Event::kill:
                killed();
                return;
            case Event::start: {
                if (running) return;
                const std::optional<BatchRecord> before = log->loadAsSaved(id);
                const QByteArray was = fileBytes(parts);
                BatchRecovery::recoverInterrupted(*log, *backups);
                if (fileBytes(parts) != was) beforeLastPart = before;
                return;
            }
            case Event::undo: {
                const std::optional<BatchRecord> saved = log->load(id);
                if (running || !saved || saved->undoneAt) return;
                const std::optional<BatchRecord> before = log->loadAsSaved(id);
                BatchEngine::undo(*store, *backups, *log, *saved);
                beforeLastPart = before;
                return;
            }
            case Event::handEdit: {
                const std::vector<Song> songs = allSongs();
                Song song = songs[pick(songs.size())];
                song.title = QStringLiteral("By hand %1").arg(++made);
                store->save(song);
                handEdits[song.id] = song.title;
                return;
            }
            case Event::damage: {
                if (damaged || pick(4) != 0) return;
                QFile file(parts);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write("{\"songs\": 7}\n");
                damaged = true;
                beforeLastPart.reset();
                return;
            }
        }
    }

    std::mt19937 random;
    QString id;
    std::unique_ptr<BatchJournal> running;      // the batch's journal, held while it runs
    std::optional<BatchRecord> beforeLastPart;  // the record before the parts file's last line
    std::map<QString, QString> handEdits;       // song id → its title set by hand
    bool damaged = false;
    int made = 0;
};

TEST_P(TornEvents, EveryStepKeepsTheRecordItsJournalAndTheHandEdits) {
    for (int n = 0; n < 60 && !HasFailure(); ++n) {
        const Event event = nextEvent();
        SCOPED_TRACE(::testing::Message() << "step " << n << ", event " << int(event));
        const QString journal = log->journalFile(id);
        const bool readBefore = log->loadAsSaved(id).has_value();
        const auto named = BatchJournal::read(journal);
        ASSERT_NO_THROW(step(event));

        const std::optional<BatchRecord> now = log->loadAsSaved(id);
        if (readBefore && !damaged) {
            EXPECT_TRUE(now) << "a record that read back still does";
        }
        if (named && !QFileInfo::exists(journal)) {
            EXPECT_EQ(event, Event::start) << "only a start removes a journal";
            ASSERT_TRUE(now) << "the journal went with a record that cannot be read";
            for (const BatchJournal::Entry& entry : *named)
                EXPECT_TRUE(now->filesWritten.contains(entry.path)) << entry.path.toStdString();
        }
        const QList<BatchSummary> listed = log->summaries();
        ASSERT_EQ(listed.size(), 1) << "the history names the record";
        EXPECT_EQ(listed[0].id, id);
        EXPECT_EQ(listed[0].unreadable.isEmpty(), now.has_value()) << listed[0].unreadable.toStdString();
        for (const auto& [songID, title] : handEdits) EXPECT_EQ(stored(songID).title, title) << "a hand edit stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, TornEvents, ::testing::Values(1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u));

}  // namespace
}  // namespace batchtest
