#include "audio/reader/core/file_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include "audio/reader/core/qt_printers.h"
#include "support/temp_env.h"

namespace {

QString writeSourceFile(const QByteArray& content) {
    const QString path = testsupport::makeTempDir(QStringLiteral("source")) + QStringLiteral("/f.bin");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// A file on disk and the same bytes in memory read alike, every range checked against the size.
TEST(FileSource, DiskAndMemoryReadAlike) {
    QByteArray content(5000, '\0');
    for (qsizetype i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13);
    const FileSource disk = FileSource::open(writeSourceFile(content));
    const FileSource memory(content);
    ASSERT_TRUE(disk.isOpen());
    EXPECT_EQ(disk.size(), 5000u);
    EXPECT_EQ(memory.size(), 5000u);
    const std::pair<uint64_t, int64_t> ranges[] = {{0, 12}, {4990, 100},   {5000, 1},      {0, 0},
                                                   {7, -1}, {1u << 31, 4}, {0, INT64_MAX}, {uint64_t(-1), 2}};
    for (const auto& [offset, length] : ranges) {
        EXPECT_EQ(disk.read(offset, length), memory.read(offset, length)) << offset << " " << length;
        EXPECT_EQ(disk.read(offset, length), content.mid(qsizetype(std::min<uint64_t>(offset, 5000)),
                                                         qsizetype(std::clamp<int64_t>(length, 0, 5000))))
            << offset << " " << length;
    }
    EXPECT_EQ(disk.sha256(ByteRange{10, 4000}), memory.sha256(ByteRange{10, 4000}));
    EXPECT_EQ(disk.sha256(ByteRange{10, 5001}), std::nullopt);
}

// Reading on from bytes already held gives what one read of the whole range gives.
TEST(FileSource, ReadOnFromBytesHeld) {
    QByteArray content(3000, '\0');
    for (qsizetype i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 11);
    const FileSource disk = FileSource::open(writeSourceFile(content));
    struct Case {
        uint64_t offset;
        qsizetype held;
        int64_t length;
    };
    const Case cases[] = {{0, 100, 500},   {0, 100, 50}, {2900, 50, 500},
                          {2990, 10, 100}, {0, 0, 20},   {100, 2900, 10000}};
    for (const Case& c : cases) {
        const QByteArray held = content.mid(qsizetype(c.offset), c.held);
        EXPECT_EQ(disk.readOn(held, c.offset, c.length), disk.read(c.offset, c.length)) << c.offset << " " << c.length;
    }
}

// The size is the one the file had when it was opened; a file that shrinks after that reads
// short, and gives no checksum rather than one of the part that is left.
TEST(FileSource, AFileThatShrinksReadsShort) {
    const QString path = writeSourceFile(QByteArray(3000, 'x'));
    const FileSource file = FileSource::open(path);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 1000), 0);
    EXPECT_EQ(file.size(), 3000u);
    EXPECT_EQ(file.read(900, 200), QByteArray(100, 'x'));
    EXPECT_EQ(file.sha256(), std::nullopt);
    char buffer[200];
    EXPECT_FALSE(file.readExactly(buffer, 200, 900));
}

TEST(FileSource, WhyItCouldNotOpen) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("source"));
    EXPECT_EQ(FileSource::open(dir + QStringLiteral("/missing")).openError(), ENOENT);
    const FileSource folder = FileSource::open(dir);
    EXPECT_FALSE(folder.isOpen());
    EXPECT_EQ(folder.openError(), EINVAL);
    EXPECT_TRUE(folder.read(0, 4).isEmpty());
}

}  // namespace
