// Records whose last write was cut short (a kill inside a write(), a power cut): the next
// append starts after the last whole line, so the record still reads back; the start after a
// kill keeps a journal until a record that reads back names what it names; and a record that
// cannot be read is named in the history with why, never passed over.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>

#include "batch/batch_fixture.h"
#include "batch/batch_journal.h"
#include "batch/batch_log.h"
#include "batch/batch_log_text.h"
#include "batch/batch_recovery.h"
#include "platform/safe_save.h"
#include "support/temp_env.h"

namespace {

BatchRecord tornStart(const QString& id) {
    BatchRecord r;
    r.id = id;
    r.name = QStringLiteral("Torn");
    r.date = Date{1000};
    r.log = {QStringLiteral("Batch “Torn” — 0 song(s)")};
    return r;
}

BatchRecordPart partWith(const QString& line, const QString& file = {}) {
    BatchRecordPart part;
    part.log = {line};
    if (!file.isEmpty()) part.files = {file};
    return part;
}

void appendRaw(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void cutTo(const QString& path, qint64 size) { ASSERT_TRUE(QFile::resize(path, size)); }

// While it lives, no file this process writes grows past `bytes`: a write beyond fails (EFBIG).
class LimitedFileSize {
public:
    explicit LimitedFileSize(qint64 bytes) {
        ::getrlimit(RLIMIT_FSIZE, &was_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(bytes), was_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~LimitedFileSize() {
        ::setrlimit(RLIMIT_FSIZE, &was_);
        std::signal(SIGXFSZ, signal_);
    }
    LimitedFileSize(const LimitedFileSize&) = delete;
    LimitedFileSize& operator=(const LimitedFileSize&) = delete;

private:
    rlimit was_{};
    void (*signal_)(int) = nullptr;
};

class TornRecord : public ::testing::Test {
protected:
    void SetUp() override {
        log.emplace(testsupport::makeTempDir(QStringLiteral("torn")) + QStringLiteral("/Batch Logs"));
        ASSERT_NO_THROW(log->write(EncodedRecord(tornStart(id))));
        ASSERT_NO_THROW(log->append(id, partWith(QStringLiteral("first"), QStringLiteral("/music/a.mp3"))));
    }

    const QString id = QStringLiteral("batch-1000-ABCDEF");
    std::optional<BatchLog> log;
};

// Where in the next part's bytes the write that carried it was cut: its share of them.
struct Cut {
    const char* name;
    double share;
};

void PrintTo(const Cut& c, std::ostream* out) { *out << c.name; }

class TornLastPart : public TornRecord, public ::testing::WithParamInterface<Cut> {};

// The write of the second part was cut; the third part is appended after the first, and the
// record reads back with the first and the third.
TEST_P(TornLastPart, TheNextAppendStartsAfterTheLastWholePart) {
    const QByteArray second = BatchRecordParts::encode(partWith(QStringLiteral("second"), QStringLiteral("/b.mp3")));
    const qsizetype kept = std::max<qsizetype>(1, qsizetype(double(second.size() - 1) * GetParam().share));
    appendRaw(log->partsFile(id), second.left(kept));
    const auto beforeAppend = log->loadAsSaved(id);
    ASSERT_TRUE(beforeAppend) << "a cut last line is passed over";

    ASSERT_NO_THROW(log->append(id, partWith(QStringLiteral("third"), QStringLiteral("/c.mp3"))));
    const auto after = log->loadAsSaved(id);
    ASSERT_TRUE(after) << batchtest::fileBytes(log->partsFile(id)).toStdString();
    EXPECT_EQ(after->log, QStringList({tornStart(id).log[0], "first", "third"}));
    EXPECT_EQ(after->filesWritten, QStringList({"/music/a.mp3", "/c.mp3"}));
    EXPECT_EQ(log->summaries().value(0).unreadable, QString());
}

// A journal cut the same way: a batch that opens it again appends after its last whole line.
TEST_P(TornLastPart, AJournalAppendStartsAfterTheLastWholeLine) {
    const QString path = log->journalFile(id);
    BatchJournal(path).append({{"backup-1", "/music/a.mp3", "sum-a"}});
    const QByteArray whole = batchtest::fileBytes(path);
    {
        BatchJournal cut(path);
        cut.append({{"backup-2", "/music/b.mp3", "sum-b"}});
    }
    const QByteArray second = batchtest::fileBytes(path).mid(whole.size());
    cutTo(path, whole.size() + std::max<qsizetype>(1, qsizetype(double(second.size() - 1) * GetParam().share)));

    BatchJournal(path).append({{"backup-3", "/music/c.mp3", "sum-c"}});
    const auto entries = BatchJournal::read(path);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (std::vector<BatchJournal::Entry>{{"backup-1", "/music/a.mp3", "sum-a"},
                                                          {"backup-3", "/music/c.mp3", "sum-c"}}));
}

INSTANTIATE_TEST_SUITE_P(Cuts, TornLastPart,
                         ::testing::Values(Cut{"FirstByte", 0}, Cut{"Middle", 0.5}, Cut{"AllButTheLineFeed", 1.0}),
                         [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

// An append that fails part-way (the file may grow no further) is cut back: the record reads
// back as it did, without the fragment a kill left before it, and the next append joins nothing.
TEST_F(TornRecord, AFailedAppendLeavesTheRecordAsItWas) {
    const QString parts = log->partsFile(id);
    appendRaw(parts, "{\"log\": [\"cut");
    const auto before = log->loadAsSaved(id);
    ASSERT_TRUE(before);
    const qint64 whole = batchtest::fileBytes(parts).lastIndexOf('\n') + 1;
    {
        const LimitedFileSize limit(whole + 10);
        EXPECT_THROW(log->append(id, partWith(QStringLiteral("too long for the file"))), SaveError);
    }
    EXPECT_EQ(QFileInfo(parts).size(), whole);
    EXPECT_EQ(log->loadAsSaved(id), before);
    ASSERT_NO_THROW(log->append(id, partWith(QStringLiteral("third"))));
    EXPECT_EQ(log->loadAsSaved(id).value_or(BatchRecord{}).log, QStringList({tornStart(id).log[0], "first", "third"}));
}

// The text log keeps its last line, whole or cut: the lines appended start on a line of their own.
TEST_F(TornRecord, TheTextLogAppendsOnALineOfItsOwn) {
    appendRaw(log->textFile(id), "\nsec");
    ASSERT_NO_THROW(log->append(id, partWith(QStringLiteral("third"))));
    EXPECT_EQ(batchtest::fileBytes(log->textFile(id)), "Batch “Torn” — 0 song(s)\nfirst\nsec\nthird");
}

// What damages a record so that it cannot be read, and why the history says it cannot.
struct Damage {
    const char* name;
    void (*apply)(const BatchLog& log, const QString& id);
    QString why;
};

void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

void damagePart(const BatchLog& log, const QString& id) {
    appendRaw(log.partsFile(id), "{\"log\": [\"second\"]}\n{\"songs\": 7}\n");
}

void damageRecordFile(const BatchLog& log, const QString& id) {
    const QByteArray json = batchtest::fileBytes(log.recordFile(id));
    cutTo(log.recordFile(id), json.size() / 2);
}

// A parts file that cannot be read: a folder in its place.
void unreadableParts(const BatchLog& log, const QString& id) {
    ASSERT_TRUE(QFile::remove(log.partsFile(id)));
    ASSERT_TRUE(QDir().mkdir(log.partsFile(id)));
}

void removeRecordFile(const BatchLog& log, const QString& id) {
    ASSERT_TRUE(QFile::remove(log.recordFile(id)));
    ASSERT_TRUE(QFile::remove(log.partsFile(id)));
}

class UnreadableRecord : public TornRecord, public ::testing::WithParamInterface<Damage> {
protected:
    void SetUp() override {
        TornRecord::SetUp();
        // Killed while it ran: its journal names a file replaced.
        BatchJournal(log->journalFile(id)).append({{"backup-2", "/music/b.mp3", {}}});
        GetParam().apply(*log, id);
    }
};

TEST_P(UnreadableRecord, IsNamedInTheHistoryWithWhy) {
    const QList<BatchSummary> listed = log->summaries();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].id, id);
    EXPECT_EQ(listed[0].unreadable, GetParam().why);
    EXPECT_TRUE(log->history().isEmpty());
}

// The next start cannot tell what the batch replaced from a record it cannot read: the journal
// stays, naming the files, and the record stays named in the history.
TEST_P(UnreadableRecord, TheNextStartKeepsItsJournal) {
    const TagBackupStore backups(QFileInfo(log->folder()).path() + QStringLiteral("/Tag Backups"));
    EXPECT_TRUE(BatchRecovery::recoverInterrupted(*log, backups).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(log->journalFile(id)));
    EXPECT_EQ(log->summaries().value(0).unreadable, GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, UnreadableRecord,
    ::testing::Values(Damage{"DamagedPart", damagePart, BatchLogText::partDamaged(3)},
                      Damage{"DamagedRecordFile", damageRecordFile, BatchLogText::recordFileDamaged()},
                      Damage{"UnreadablePartsFile", unreadableParts, BatchLogText::partsFileUnopened(EISDIR)},
                      Damage{"MissingRecordFile", removeRecordFile, BatchLogText::recordFileMissing(1)}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A journal that names nothing, of a batch killed before its first file, goes with no record.
TEST_F(TornRecord, AJournalThatNamesNothingGoesWithoutARecord) {
    const QString other = QStringLiteral("batch-2000-ABCDEF");
    { BatchJournal opened(log->journalFile(other)); }
    const TagBackupStore backups(QFileInfo(log->folder()).path() + QStringLiteral("/Tag Backups"));
    EXPECT_EQ(BatchRecovery::recoverInterrupted(*log, backups), QStringList{other});
    EXPECT_FALSE(QFileInfo::exists(log->journalFile(other)));
    EXPECT_EQ(log->summaries().size(), 1);
}

}  // namespace
