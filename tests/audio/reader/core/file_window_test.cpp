#include "audio/reader/core/file_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <limits>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/qt_printers.h"
#include "audio/reader/riff/tool_fixtures.h"

namespace {

QByteArray numbered(int size) {
    QByteArray content(size, '\0');
    for (int i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 251);
    return content;
}

// Whatever the order of the reads, each gives what a read of the file itself gives.
TEST(FileWindow, ReadsGiveTheFilesBytes) {
    const QByteArray content = numbered(50000);
    const FileSource file = FileSource::open(ToolFixtures::writeTemp(QStringLiteral("window.bin"), content));
    ASSERT_TRUE(file.isOpen());
    const std::pair<uint64_t, int64_t> reads[] = {
        {0, 12},
        {12, 8},
        {20, 30000},
        {29000, 4},
        {30020, 3000},
        {100, 10},
        {49990, 20},
        {50000, 1},
        {0, 0},
        {7, -1},
        {40000, 9000},
        {uint64_t(-1), 2},
        {0, std::numeric_limits<int64_t>::max()},
    };
    for (const int64_t readAhead : {int64_t{0}, int64_t{100}, int64_t{8192}}) {
        FileWindow window(file, readAhead);
        for (const auto& [offset, length] : reads) {
            EXPECT_EQ(window.read(offset, length), file.read(offset, length)) << offset << " " << length;
            EXPECT_EQ(window.keep(offset, length), file.read(offset, length)) << offset << " " << length;
        }
    }
}

// A read that starts in the piece and runs past its end keeps the bytes held and reads only
// the rest: changed bytes show where the file was read again.
TEST(FileWindow, ReadsPastThePieceReadOnlyTheRest) {
    const QByteArray content = numbered(1000);
    const QString path = ToolFixtures::writeTemp(QStringLiteral("window.bin"), content);
    const FileSource file = FileSource::open(path);
    FileWindow window(file, 0);
    ASSERT_EQ(window.read(0, 100), content.left(100));

    QFile rewrite(path);
    ASSERT_TRUE(rewrite.open(QIODevice::ReadWrite));
    const QByteArray changed(1000, 'x');
    rewrite.write(changed);
    rewrite.close();

    EXPECT_EQ(window.read(50, 100), content.mid(50, 50) + changed.mid(100, 50));
    EXPECT_EQ(window.read(120, 10), changed.mid(120, 10));  // held since the last read
    EXPECT_EQ(window.read(10, 10), changed.mid(10, 10));    // before the piece: read again
}

// Small bytes a record keeps are copies; large ones share the piece with what was read along.
TEST(FileWindow, RecordsKeepSmallBytesAsCopies) {
    const QByteArray content = numbered(100000);
    const FileSource file(content);
    FileWindow window(file, 8192);
    const QByteArray header = window.read(0, 8);
    const QByteArray small = window.keep(8, 100);
    const QByteArray large = window.keep(108, ByteReader::kKeptAsView);
    const QByteArray next = window.read(108 + ByteReader::kKeptAsView, 8);
    EXPECT_EQ(small, content.mid(8, 100));
    EXPECT_NE(small.constData(), header.constData() + 8);  // the bytes behind the header, copied
    EXPECT_EQ(large, content.mid(108, ByteReader::kKeptAsView));
    EXPECT_EQ(next, content.mid(108 + ByteReader::kKeptAsView, 8));
    EXPECT_EQ(next.constData(), large.constData() + large.size());  // one piece: the header behind came along
}

}  // namespace
