// A catalogue on a disk with 1 KiB blocks that fills while it is written. SQLite grows the
// shared-memory index of its write-ahead journal by writing one byte per 4 KiB page and
// then works on it through a mapping: on such a disk the rest of each page has no blocks,
// and touching it on a full disk kills the process with SIGBUS. The writes run in a
// helper process, so a crash fails the test instead of ending it.
#include <QProcess>
#include <QTest>

#include "store/store_edit.h"
#include "store_fixture.h"
#include "support/small_disk.h"

namespace {

struct DiskFill {
    const char* name;
    std::int64_t diskBytes;
    // Songs of the catalogue made first, in a program that ends without closing it (its
    // journal stays, as long as it grew); none: 300 songs, closed as a quit closes it.
    int killedWriterSongs;
    bool beforeOpening;    // the disk fills before the program opens the catalogue, else after
    std::int64_t leaving;  // bytes left free
    const char* writes;    // "each" song in a transaction of its own, or "all" songs in one
};

class DiskFillTest : public StoreTest, public ::testing::WithParamInterface<DiskFill> {};

QString run(QProcess& helper, const QStringList& arguments) {
    helper.start(QStringLiteral(STORE_DISK_HELPER), arguments);
    return helper.waitForStarted() ? QString() : helper.errorString();
}

// Reads the helper's output until it holds a whole line.
QString firstLine(QProcess& helper) {
    QByteArray output;
    while (!output.contains('\n') && helper.waitForReadyRead(60'000)) output += helper.readAllStandardOutput();
    return QString::fromUtf8(output).trimmed();
}

}  // namespace

TEST_P(DiskFillTest, AWriteOnAFullDiskFailsInPlainWordsWithoutACrash) {
    const DiskFill& c = GetParam();
    testsupport::SmallDisk disk({.bytes = c.diskBytes,
                                 .kind = testsupport::SmallDisk::Kind::ext4,
                                 .blockSize = 1024,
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
    ASSERT_EQ(run(helper, {"write", folder, c.writes}), QString());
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
    EXPECT_TRUE(output.endsWith(QStringLiteral("\nfailed: Database error: The disk is full.")) ||
                output.startsWith(QStringLiteral("not opened: Database error: The disk is full.")))
        << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(WalIndex, DiskFillTest,
                         ::testing::Values(
                             // The journal of a large write grows into a second part of its index: the part is
                             // made while the disk is full, the journal's own room being there already.
                             DiskFill{"FullDuringALargeWrite", 64 << 20, 5000, false, 12 * 1024, "all"},
                             // A start on a full disk makes the index anew.
                             DiskFill{"FullBeforeOpening", 16 << 20, 0, true, 12 * 1024, "each"},
                             // Everyday saves on a disk that fills after the start.
                             DiskFill{"FullAfterOpening", 16 << 20, 0, false, 16 * 1024, "each"}),
                         [](const ::testing::TestParamInfo<DiskFill>& info) { return std::string(info.param.name); });
