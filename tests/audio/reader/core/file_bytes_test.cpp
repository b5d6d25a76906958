/*
 * Checks FileBytes, which reads byte ranges, sizes and SHA-256 digests from files by path. Each
 * test writes a fresh file into its own temporary folder, then compares what FileBytes returns
 * with the same bytes held in memory. Requests that are out of range, negative or huge must come
 * back empty or clamped. A digest must cover the whole range asked for or be nullopt, and only
 * regular files are read.
 */
#include "audio/reader/core/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QRandomGenerator>

#include "audio/reader/core/qt_printers.h"
#include "platform/sha256.h"
#include "support/temp_env.h"

namespace {

// Each call makes its own temporary folder, so no two cases share a file. The QFile closes when it
// goes out of scope, before the caller uses the path.
QString writeFile(const QByteArray& content, const QString& name = QStringLiteral("f.bin")) {
    const QString path = testsupport::makeTempDir(QStringLiteral("filebytes")) + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

QByteArray randomBytes(qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    // A fixed seed gives the same content on every run, so a failing case can be repeated.
    QRandomGenerator gen(42);
    for (qsizetype i = 0; i < n; ++i) out[i] = char(gen.bounded(256));
    return out;
}

TEST(FileBytes, ReadRanges) {
    const QByteArray content = randomBytes(1000);
    const QString path = writeFile(content);
    struct Case {
        uint64_t offset;
        int64_t length;
        QByteArray expected;
    };
    // An offset at or past the end, up to 2^63, gives an empty array rather than an error. A read
    // that runs past the end stops at the last byte, so offset 990 with length 100 yields only the
    // final 10 bytes.
    const Case cases[] = {
        {0, 0, {}},
        {0, -1, {}},
        {990, 100, content.mid(990)},
        {1000, 10, {}},
        {5000, 10, {}},
        {uint64_t(1) << 63, 10, {}},
        {10, 20, content.mid(10, 20)},
        {0, std::numeric_limits<int64_t>::max(), content},  // never allocates what the file lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(FileBytes::read(path, c.offset, c.length), c.expected);
    }
    EXPECT_TRUE(FileBytes::read(path + QStringLiteral(".missing"), 0, 10).isEmpty());
}

TEST(FileBytes, Size) {
    EXPECT_EQ(FileBytes::size(writeFile(QByteArray(1234, 'x'))), 1234u);
    EXPECT_EQ(FileBytes::size(QStringLiteral("/nonexistent/file")), 0u);
}

// Ranges crossing the 1 MiB piece boundaries hash the same as the bytes in memory.
TEST(FileBytes, Sha256OfRanges) {
    const qsizetype size = 3 * 1024 * 1024 + 17;
    const QByteArray content = randomBytes(size);
    const QString path = writeFile(content);
    struct Case {
        uint64_t lower, upper;
    };
    // Ranges are lower to upper, with upper excluded. {1048575, 2097153} starts one byte before
    // the first 1 MiB boundary and ends one byte after the second; {500, 500} is empty.
    const Case cases[] = {{0, uint64_t(size)}, {1, uint64_t(size) - 1}, {1048575, 2097153}, {500, 500}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower);
        const QByteArray part = content.mid(qsizetype(c.lower), qsizetype(c.upper - c.lower));
        EXPECT_EQ(FileBytes::sha256(path, ByteRange{c.lower, c.upper}), Sha256::hex(part.constData(), part.size()));
    }
    EXPECT_EQ(FileBytes::sha256(path), Sha256::hex(content.constData(), content.size()));
    // An empty range still yields a digest, not nullopt.
    EXPECT_EQ(FileBytes::sha256(path, ByteRange{7, 7}),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST(FileBytes, Sha256FailsRatherThanHashingPart) {
    const QString path = writeFile(QByteArray(100, 'a'));
    // A range that ends past the file, starts past it, or has upper below lower gives nullopt, not
    // a digest of whatever bytes exist.
    EXPECT_EQ(FileBytes::sha256(path, ByteRange{0, 101}), std::nullopt);
    EXPECT_EQ(FileBytes::sha256(path, ByteRange{200, 300}), std::nullopt);
    EXPECT_EQ(FileBytes::sha256(path, ByteRange{50, 10}), std::nullopt);
    EXPECT_EQ(FileBytes::sha256(path + QStringLiteral(".missing")), std::nullopt);
    EXPECT_EQ(FileBytes::sha256(QStringLiteral("/")), std::nullopt);  // a folder cannot be read
}

TEST(FileBytes, NamesOutsideAscii) {
    const QString path = writeFile(QByteArray("abc"), QStringLiteral("Caf\u00E9 \u97F3.bin"));
    EXPECT_EQ(FileBytes::size(path), 3u);
    EXPECT_EQ(FileBytes::read(path, 1, 5), QByteArray("bc"));
    EXPECT_EQ(FileBytes::sha256(path), Sha256::hex("abc", 3));
}

// A named pipe without a writer would block a plain read for ever; a folder has no bytes.
TEST(FileBytes, OnlyRegularFilesAreRead) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("fifo"));
    const QString fifo = dir + QStringLiteral("/pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, dir}) {
        EXPECT_TRUE(FileBytes::read(path, 0, 12).isEmpty());
        EXPECT_EQ(FileBytes::size(path), 0u);
        EXPECT_EQ(FileBytes::sha256(path), std::nullopt);
    }
}

}  // namespace
