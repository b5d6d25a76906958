// A batch killed in another process, then a file it writes cut at a byte of its last write, as a
// power cut leaves it: the journal inside the group's lines, the record's last part, the text
// log's last lines, a tag backup of the group under way (and the record's first write). A file is then retagged by
// hand; the next start recovers the batch, and it is undone twice. The batch stays listed and undoable, every file the
// batch replaced goes back but the one retagged by hand, which keeps its edit and is named once, with one reason, in
// each undo, and no file the batch never replaced is touched or named.
//
// Each write is cut at its first bytes, its last and a seeded sample between; with
// CADENZO_CUT_SWEEP=full, at every byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <random>
#include <set>

#include "batch/batch_journal.h"
#include "batch/batch_kill_fixture.h"
#include "batch/batch_log_text.h"
#include "batch/batch_recovery.h"
#include "batch/batch_undo.h"
#include "platform/temporary_name.h"

namespace batchtest {
namespace {

// Where to cut a write of `length` bytes: the count of its bytes kept, below `length`.
std::vector<qint64> cutsOf(qint64 length, unsigned seed) {
    std::set<qint64> cuts;
    if (qgetenv("CADENZO_CUT_SWEEP") == "full") {
        for (qint64 kept = 0; kept < length; ++kept) cuts.insert(kept);
    } else {
        cuts = {0, std::min<qint64>(1, length - 1), length - 1};
        std::mt19937 random(seed);
        for (int i = 0; i < 4; ++i) cuts.insert(std::uniform_int_distribution<qint64>(0, length - 1)(random));
    }
    return {cuts.begin(), cuts.end()};
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + it.fileName();
        if (it.fileInfo().isDir())
            copyTree(path, target);
        else
            ASSERT_TRUE(QFile::copy(path, target)) << path.toStdString();
    }
}

// A file of the killed batch and the bytes of its last write: from `start` to its end.
struct LastWrite {
    QString path;
    qint64 start = 0;
};

// Which file is cut, at which kill.
struct CutCase {
    const char* name;
    const char* stage;  // the batch is killed the `pass`th time its writes reach it
    int pass;
    // The last writes to cut, in the state the kill left, which it may bring to the moment of
    // that write first.
    std::vector<LastWrite> (*lastWrites)(const BatchLog& log, const TagBackupStore& backups, const QString& id,
                                         const std::map<QString, QString>& originals);
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

// The journal's lines of the second write group, the moment they were written: its files are
// not replaced yet (their lines are flushed before the first of them is), so those the batch
// replaced since, in parallel, get their bytes back.
std::vector<LastWrite> journalOfTheSecondGroup(const BatchLog& log, const TagBackupStore&, const QString& id,
                                               const std::map<QString, QString>& originals) {
    constexpr qsizetype kFirstGroup = 4;
    const QString path = log.journalFile(id);
    const auto entries = BatchJournal::read(path);
    if (!entries || entries->size() <= size_t(kFirstGroup)) return {};
    const QByteArray bytes = fileBytes(path);
    qint64 start = 0;
    for (qsizetype line = 0; line < kFirstGroup; ++line) start = bytes.indexOf('\n', start) + 1;
    for (size_t i = size_t(kFirstGroup); i < entries->size(); ++i) {
        const QString& master = (*entries)[i].path;
        QFile::remove(master);
        if (!QFile::copy(originals.at(master), master)) return {};
    }
    return {{path, start}};
}

// The record's last part, after an earlier one.
std::vector<LastWrite> lastPart(const BatchLog& log, const TagBackupStore&, const QString& id,
                                const std::map<QString, QString>&) {
    const QByteArray bytes = fileBytes(log.partsFile(id));
    const qint64 start = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
    if (start == 0) return {};  // the part before it, whole, is what the cut must keep
    return {{log.partsFile(id), start}};
}

// The text log's last lines, appended with the record's last part.
std::vector<LastWrite> lastLogLines(const BatchLog& log, const TagBackupStore& backups, const QString& id,
                                    const std::map<QString, QString>& originals) {
    const std::vector<LastWrite> part = lastPart(log, backups, id, originals);
    std::optional<BatchRecord> earlier = BatchRecords::decode(fileBytes(log.recordFile(id)));
    if (part.empty() || !earlier ||
        !BatchRecordParts::apply(*earlier, fileBytes(log.partsFile(id)).left(part.front().start)))
        return {};
    // The text holds the record's lines before its last part, then those the part added,
    // written after a line feed of their own.
    const QByteArray text = fileBytes(log.textFile(id));
    qint64 end = -1;
    for (qsizetype line = 0; line < earlier->log.size(); ++line) end = text.indexOf('\n', end + 1);
    if (end < 0) return {};
    return {{log.textFile(id), end}};
}

// The first and the last tag backup written of the files not replaced yet, whole.
std::vector<LastWrite> backupsNotFlushed(const BatchLog&, const TagBackupStore& backups, const QString& id,
                                         const std::map<QString, QString>& originals) {
    QStringList files;
    for (const TagBackupRecord& backup : backups.batch(id))
        if (sameBytes(backup.path, originals.at(backup.path)) && QFileInfo(backups.backupFile(backup)).size() > 0)
            files.append(backups.backupFile(backup));
    files.sort();
    if (files.isEmpty()) return {};
    return {{files.first(), 0}, {files.last(), 0}};
}

class CutLastWrite : public BatchKillTest, public ::testing::WithParamInterface<CutCase> {
protected:
    QStringList parts() const { return {"data", "Tag Backups", "Batch Logs", "media"}; }

    void keepSnapshot() {
        store.reset();
        for (const QString& part : parts()) copyTree(folder + '/' + part, folder + "/snapshot/" + part);
        store = std::make_unique<CatalogStore>(folder + "/data");
    }

    void backToSnapshot() {
        store.reset();
        for (const QString& part : parts()) {
            QDir(folder + '/' + part).removeRecursively();
            copyTree(folder + "/snapshot/" + part, folder + '/' + part);
        }
        store = std::make_unique<CatalogStore>(folder + "/data");
    }

    // The batch is listed, can be read and is not undone (a hand edit is left to undo).
    void expectListedAndUndoable(const QString& id) {
        const QList<BatchSummary> listed = log->summaries();
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].id, id);
        EXPECT_EQ(listed[0].unreadable, QString());
        EXPECT_FALSE(listed[0].undoneAt);
    }

    // Starts, then undoes twice; the files the batch `replaced`, of which `byHand` was retagged
    // by hand after the kill.
    void startAndUndoTwice(const QString& id, const std::map<QString, QString>& originals, const QStringList& replaced,
                           const QString& byHand, const QString& asEdited) {
        BatchRecovery::recoverInterrupted(*log, *backups);
        expectListedAndUndoable(id);
        for (int round = 1; round <= 2 && !HasFailure(); ++round) {
            SCOPED_TRACE(::testing::Message() << "undo " << round);
            const std::optional<BatchRecord> record = log->load(id, &*backups);
            ASSERT_TRUE(record);
            const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, *record);
            const QStringList lines = undone.log.mid(record->log.size());
            for (const auto& [path, copy] : originals) {
                const QString name = QFileInfo(path).fileName();
                const QStringList named = lines.filter(name);
                if (path == byHand) {
                    EXPECT_TRUE(sameBytes(path, asEdited)) << name.toStdString() << " keeps its hand edit";
                    EXPECT_EQ(named, QStringList{BatchLogText::fileChangedSince(name)});
                    continue;
                }
                EXPECT_TRUE(sameBytes(path, copy)) << name.toStdString() << " is as it was";
                const bool restoredNow = round == 1 && replaced.contains(path);
                EXPECT_EQ(named, restoredNow ? QStringList{"✓ File restored: " + name} : QStringList())
                    << name.toStdString();
            }
            expectListedAndUndoable(id);
        }
    }
};

TEST_P(CutLastWrite, TheBatchStaysListedAndUndoableAndEveryFileGoesBackOrIsNamed) {
    const CutCase& c = GetParam();
    const std::map<QString, QString> originals = killAt(c.stage, c.pass, 14);
    if (originals.empty()) GTEST_SKIP() << "sox or lame is missing";
    ASSERT_FALSE(HasFailure());
    const QString id = log->history().value(0).id;
    ASSERT_FALSE(id.isEmpty());
    const std::vector<LastWrite> writes = c.lastWrites(*log, *backups, id, originals);
    ASSERT_FALSE(writes.empty());
    const QStringList replaced = changedFiles(originals);
    ASSERT_FALSE(replaced.isEmpty());
    std::vector<qint64> sizes;
    for (const LastWrite& write : writes) {
        sizes.push_back(QFileInfo(write.path).size());
        ASSERT_GT(sizes.back(), write.start) << write.path.toStdString();
    }
    keepSnapshot();

    const QString byHand = replaced.first();
    const QString asEdited = folder + "/by-hand";
    int cuts = 0;
    for (size_t w = 0; w < writes.size(); ++w) {
        const LastWrite& write = writes[w];
        const qint64 size = sizes[w];
        for (const qint64 kept : cutsOf(size - write.start, unsigned(w + 1))) {
            ++cuts;
            SCOPED_TRACE(::testing::Message() << QFileInfo(write.path).fileName().toStdString() << " cut after " << kept
                                              << " of " << size - write.start << " bytes");
            backToSnapshot();
            ASSERT_TRUE(QFile::resize(write.path, write.start + kept));
            editByHand(byHand, *backups);
            QFile::remove(asEdited);
            ASSERT_TRUE(QFile::copy(byHand, asEdited));
            startAndUndoTwice(id, originals, replaced, byHand, asEdited);
            if (HasFailure()) return;
        }
    }
    EXPECT_GE(cuts, 3 * int(writes.size()));
}

// The record's first write, of the whole file, cut: saved whole or not at all, it leaves only a
// hidden file beside the journal, which names nothing yet. The next start removes the journal,
// no batch is listed, as none began, and every master keeps its bytes.
TEST_F(BatchKillTest, ARecordWriteCutShortLeavesNoBatchAndEveryFileAsItWas) {
    const std::map<QString, QString> originals = killAt("Build", 1, 4);
    if (originals.empty()) GTEST_SKIP() << "sox or lame is missing";
    ASSERT_FALSE(HasFailure());
    const QString id = log->history().value(0).id;
    ASSERT_FALSE(id.isEmpty());
    const QByteArray json = fileBytes(log->recordFile(id));
    ASSERT_EQ(BatchJournal::read(log->journalFile(id)), std::vector<BatchJournal::Entry>{});
    for (const qint64 kept : cutsOf(json.size(), 1)) {
        SCOPED_TRACE(::testing::Message() << "cut after " << kept << " of " << json.size() << " bytes");
        for (const QString& file : {log->recordFile(id), log->partsFile(id), log->textFile(id)}) QFile::remove(file);
        QFile cut(log->folder() + '/' +
                  TemporaryName::make(QFileInfo(log->recordFile(id)).fileName(), TemporaryName::Kind::save));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(json.left(kept));
        cut.close();
        { BatchJournal(log->journalFile(id)); }  // the journal as the batch made it, empty

        EXPECT_EQ(BatchRecovery::recoverInterrupted(*log, *backups), QStringList{id});
        EXPECT_FALSE(QFileInfo::exists(log->journalFile(id)));
        EXPECT_TRUE(log->summaries().isEmpty());
        EXPECT_TRUE(changedFiles(originals).isEmpty());
        QFile::remove(cut.fileName());
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, CutLastWrite,
                         ::testing::Values(CutCase{"JournalOfAGroup", "Replace", 5, journalOfTheSecondGroup},
                                           CutCase{"LastPartOfTheRecord", "Replace", 13, lastPart},
                                           CutCase{"LastLinesOfTheTextLog", "Replace", 13, lastLogLines},
                                           CutCase{"TagBackupsOfAGroup", "Flush", 2, backupsNotFlushed}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace batchtest
