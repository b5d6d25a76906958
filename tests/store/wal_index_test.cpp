// A catalogue on a small ext4 disk (1 KiB and 4 KiB blocks, none reserved) that fills while
// it is written. SQLite appends a transaction's frames, the commit frame last, to its
// write-ahead journal and only then adds them to the journal's shared-memory index; an index
// that cannot grow then fails a write whose commit frame is already in the journal, and the
// next start would replay it. And SQLite grows that index by writing one byte per 4 KiB page
// and then works on it through a mapping: with 1 KiB blocks the rest of each page has no
// blocks, and touching it on a full disk kills the process with SIGBUS. The writes run in a
// helper process, so a crash fails the test instead of ending it; the catalogue is then
// opened again and must hold exactly what the helper was told was saved.
#include <QProcess>
#include <QTest>

#include "store/store_edit.h"
#include "store_fixture.h"
#include "support/small_disk.h"

namespace {

struct DiskFill {
    const char* name;
    int blockSize;
    std::int64_t diskBytes;
    // Songs of the catalogue made first, in a program that ends without closing it (its
    // journal stays, as long as it grew); none: 300 songs, closed as a quit closes it.
    int killedWriterSongs;
    bool beforeOpening;    // the disk fills before the program opens the catalogue, else after
    std::int64_t leaving;  // bytes left free
    const char* writes;    // "each" song in a transaction of its own, or "all" songs in one
    const char* ending;    // the writer "quits" (closing the catalogue) or is "killed" after the failure
};

void PrintTo(const DiskFill& c, std::ostream* out) { *out << c.name; }

class DiskFillTest : public StoreTest, public ::testing::WithParamInterface<DiskFill> {};

QString run(QProcess& helper, const QStringList& arguments) {
    helper.start(QStringLiteral(STORE_DISK_HELPER), arguments);
    return helper.waitForStarted() ? QString() : helper.errorString();
}

// The number after "saved: " in the helper's output; -1 without one.
int savedCount(const QString& output) {
    const qsizetype at = output.indexOf(QStringLiteral("saved: "));
    if (at < 0) return -1;
    bool ok = false;
    const int count = output.mid(at + 7).section(QLatin1Char('\n'), 0, 0).toInt(&ok);
    return ok ? count : -1;
}

// Reads the helper's output until it holds a whole line.
QString firstLine(QProcess& helper) {
    QByteArray output;
    while (!output.contains('\n') && helper.waitForReadyRead(60'000)) output += helper.readAllStandardOutput();
    return QString::fromUtf8(output).trimmed();
}

}  // namespace

TEST_P(DiskFillTest, AWriteOnAFullDiskFailsInPlainWordsAndTheNextStartHoldsWhatWasSaid) {
    const DiskFill& c = GetParam();
    testsupport::SmallDisk disk({.bytes = c.diskBytes,
                                 .kind = testsupport::SmallDisk::Kind::ext4,
                                 .blockSize = c.blockSize,
                                 .sizeLimitFallback = false});
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    folder = disk.path() + "/catalog";
    if (c.killedWriterSongs > 0) {
        QProcess writer;
        ASSERT_EQ(run(writer, {"prepare", folder, QString::number(c.killedWriterSongs)}), QString());
        ASSERT_TRUE(writer.waitForFinished(120'000));
        ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
        ASSERT_TRUE(QFile::exists(folder + "/Cadenzo.sqlite-wal"));
    } else {
        auto store = open();
        store->edit([](StoreEdit& edit) {
            for (int i = 0; i < 300; ++i) {
                Song song = songNamed(QString::number(i));
                song.lyrics = QString(3000, QLatin1Char('l'));
                edit.save(song);
            }
        });
    }

    if (c.beforeOpening) disk.fillLeaving(c.leaving);
    QProcess helper;
    ASSERT_EQ(run(helper, {"write", folder, c.writes, c.ending}), QString());
    QString output = firstLine(helper);
    if (output == QStringLiteral("opened")) {
        if (!c.beforeOpening) disk.fillLeaving(c.leaving);
        helper.write("go\n");
        helper.closeWriteChannel();
    }
    if (helper.state() != QProcess::NotRunning) {
        ASSERT_TRUE(helper.waitForFinished(120'000));
    }
    output += QLatin1Char('\n') + QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
    disk.unfill();
    ASSERT_EQ(helper.exitStatus(), QProcess::NormalExit) << "the helper crashed: " << output.toStdString();
    EXPECT_EQ(helper.exitCode(), 0);
    const bool failed = output.endsWith(QStringLiteral("\nfailed: Database error: The disk is full."));
    ASSERT_TRUE(failed || output.startsWith(QStringLiteral("not opened: Database error: The disk is full.")))
        << output.toStdString();
    const int saved = std::max(savedCount(output), 0);

    // The next start: every song the writer was told was saved, and nothing of the write that failed.
    const auto store = open();
    if (QString(c.writes) == QStringLiteral("all")) {
        const QString changed(3000, QLatin1Char('b'));
        std::size_t carrying = 0;
        for (const Song& song : store->songs()) carrying += song.lyrics.toQString() == changed ? 1 : 0;
        EXPECT_EQ(carrying, saved > 0 ? store->songs().size() : std::size_t(0)) << output.toStdString();
    } else {
        std::size_t added = 0;
        for (const Song& song : store->songs())
            added += song.title.toQString().startsWith(QStringLiteral("New ")) ? 1 : 0;
        EXPECT_EQ(added, std::size_t(saved)) << output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    WalIndex, DiskFillTest,
    ::testing::Values(
        // The journal of a large write grows into a second part of its index: the part is
        // needed while the disk is full, the journal's own room being there already.
        DiskFill{"FullDuringALargeWrite", 1024, 64 << 20, 5000, false, 12 * 1024, "all", "killed"},
        DiskFill{"FullDuringALargeWrite4K", 4096, 64 << 20, 5000, false, 12 * 1024, "all", "killed"},
        DiskFill{"FullDuringALargeWriteThenQuit", 1024, 64 << 20, 5000, false, 12 * 1024, "all", "quits"},
        // A start on a full disk makes the index anew.
        DiskFill{"FullBeforeOpening", 1024, 16 << 20, 0, true, 12 * 1024, "each", "quits"},
        DiskFill{"FullBeforeOpening4K", 4096, 16 << 20, 0, true, 12 * 1024, "each", "quits"},
        // Everyday saves on a disk that fills after the start: the journal grows.
        DiskFill{"FullAfterOpening", 1024, 16 << 20, 0, false, 16 * 1024, "each", "quits"},
        DiskFill{"FullAfterOpeningKilled", 1024, 16 << 20, 0, false, 16 * 1024, "each", "killed"},
        DiskFill{"FullAfterOpening4K", 4096, 16 << 20, 0, false, 16 * 1024, "each", "killed"}),
    [](const ::testing::TestParamInfo<DiskFill>& info) { return std::string(info.param.name); });
