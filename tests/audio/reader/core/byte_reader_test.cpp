#include "audio/reader/core/byte_reader.h"

#include <gtest/gtest.h>

#include <limits>

#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/core/byte_views.h"
#include "audio/reader/core/qt_printers.h"

namespace {

QByteArray byteArray(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

TEST(ByteReader, NumbersAtOffsets) {
    const ByteReader r(byteArray({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}));
    EXPECT_EQ(r.be16(0), 258);
    EXPECT_EQ(r.le16(0), 513);
    EXPECT_EQ(r.be24(0), 66051u);
    EXPECT_EQ(r.be32(0), 16909060u);
    EXPECT_EQ(r.le32(0), 67305985u);
    EXPECT_EQ(r.le64(1), 0x0908070605040302ull);
    EXPECT_EQ(r.u8(8), 9);
}

TEST(ByteReader, Synchsafe) {
    EXPECT_EQ(ByteReader(byteArray({0x00, 0x00, 0x02, 0x01})).synchsafe(0), 257);
    EXPECT_EQ(ByteReader(byteArray({0x7F, 0x7F, 0x7F, 0x7F})).synchsafe(0), 268435455);
    EXPECT_EQ(ByteReader(byteArray({0x80, 0x80, 0x80, 0x80})).synchsafe(0), 0);
}

// Fields that do not lie wholly inside the buffer never read outside it.
TEST(ByteReader, FieldsOutsideTheBufferReadAsZero) {
    const ByteReader r(byteArray({0xFF, 0xFF, 0xFF}));
    const int64_t far = std::numeric_limits<int64_t>::max();
    for (int64_t o : {int64_t{-1}, int64_t{3}, int64_t{2}, far, std::numeric_limits<int64_t>::min()}) {
        SCOPED_TRACE(o);
        EXPECT_EQ(r.be32(o), 0u);
        EXPECT_EQ(r.le32(o), 0u);
        EXPECT_EQ(r.le64(o), 0u);
        EXPECT_EQ(r.synchsafe(o), 0);
        EXPECT_EQ(r.be24(o), 0u);
    }
    EXPECT_EQ(r.be16(2), 0);
    EXPECT_EQ(r.u8(3), 0);
    EXPECT_EQ(r.u8(2), 0xFF);
    EXPECT_FALSE(r.contains(1, far));
}

TEST(ByteReader, AsciiIsUtf8AndEmptyOutside) {
    const ByteReader r(QByteArray("RIFF\0\xE9xyab", 10));
    EXPECT_EQ(r.ascii(0, 4), QStringLiteral("RIFF"));
    EXPECT_EQ(r.ascii(8, 4), QString());
    EXPECT_EQ(r.ascii(8, 0), QString());
    EXPECT_EQ(r.ascii(-1, 2), QString());
    EXPECT_EQ(r.ascii(4, 3), QString(QChar(0)) + QChar(0xFFFD) + QLatin1Char('x'));
}

// A view clamps like a slice and has the same bytes, but lies in the reader's own buffer.
TEST(ByteReader, SlicesAndViewsClampToTheBuffer) {
    QByteArray twenty;
    for (int i = 0; i < 20; ++i) twenty.append(char(i));
    const ByteReader r(twenty);
    struct Case {
        int64_t offset, length;
        QByteArray expected;
    };
    const Case cases[] = {
        {-5, 10, twenty.left(5)},
        {18, 10, twenty.mid(18)},
        {25, 4, {}},
        {3, 0, {}},
        {3, -4, {}},
        {0, std::numeric_limits<int64_t>::max(), twenty},
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), {}},
        {-30, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(r.slice(c.offset, c.length), c.expected);
        const QByteArray view = r.view(c.offset, c.length);
        EXPECT_EQ(view, c.expected);
        EXPECT_EQ(liesWithin(view, twenty), !view.isEmpty());
    }
}

// A view is an ordinary byte array: it outlives the reader and its buffer, and a change to
// it or to the buffer leaves the other as it was.
TEST(ByteReader, ViewsLiveOnAndChangeApart) {
    QByteArray buffer("0123456789");
    QByteArray view = ByteReader(buffer).view(2, 5);
    buffer[2] = 'X';
    EXPECT_EQ(view, QByteArray("23456"));
    view[0] = 'Y';
    EXPECT_EQ(buffer, QByteArray("01X3456789"));
    EXPECT_EQ(view, QByteArray("Y3456"));

    QByteArray last = ByteReader(QByteArray("abcdefgh")).view(1, 3);  // the only owner left
    last.append("XYZ");
    EXPECT_EQ(last, QByteArray("bcdXYZ"));
    // Numbers are read within the view's bytes, not on to the buffer's next digits.
    EXPECT_EQ(ByteReader(QByteArray("12345")).view(0, 2).toInt(), 12);
}

// Bytes wrapped without a copy have no owner that could keep them: a view of them is a copy.
TEST(ByteReader, ViewsOfUnownedBytesAreCopies) {
    const char stored[] = "not owned";
    const ByteReader r(QByteArray::fromRawData(stored, 9));
    const QByteArray view = r.view(4, 5);
    EXPECT_EQ(view, QByteArray("owned"));
    EXPECT_FALSE(liesWithin(view, r.data));
}

TEST(ByteReader, ReaderOnASliceCountsFromTheSlice) {
    QByteArray big(200, '\0');
    big[100] = char(0xAB);
    const ByteReader r(ByteReader(big).slice(100, 50));
    EXPECT_EQ(r.u8(0), 0xAB);
    EXPECT_EQ(r.remaining(), 50);
    EXPECT_EQ(ByteReader(big, 150).remaining(), 50);
}

TEST(ByteBuffer, AppendOperations) {
    QByteArray data;
    ByteBuffer::appendSynchsafe(data, 257);
    EXPECT_EQ(data, byteArray({0, 0, 2, 1}));
    data.clear();
    ByteBuffer::appendSynchsafe(data, 268435455 + 1);  // bit 28 is dropped
    EXPECT_EQ(data, byteArray({0, 0, 0, 0}));
    data.clear();
    ByteBuffer::appendBE24(data, (1u << 24) + 5);
    EXPECT_EQ(data, byteArray({0, 0, 5}));
    data.clear();
    ByteBuffer::appendBE32(data, 0x01020304);
    ByteBuffer::appendLE32(data, 0x01020304);
    ByteBuffer::appendASCII(data, QStringLiteral("fmt \u00E9"));
    EXPECT_EQ(data, byteArray({1, 2, 3, 4, 4, 3, 2, 1, 'f', 'm', 't', ' ', 0xC3, 0xA9}));
    // What the append operations write, the reader reads back.
    const ByteReader r(data);
    EXPECT_EQ(r.be32(0), 0x01020304u);
    EXPECT_EQ(r.le32(4), 0x01020304u);
    QByteArray synch;
    ByteBuffer::appendSynchsafe(synch, 123456789);
    EXPECT_EQ(ByteReader(synch).synchsafe(0), 123456789);
}

TEST(ByteBuffer, HexPreview) {
    EXPECT_EQ(ByteBuffer::hexPreview(byteArray({0x00, 171, 16})), QStringLiteral("00 AB 10"));
    EXPECT_EQ(ByteBuffer::hexPreview({}), QString());
    const QString of24 = ByteBuffer::hexPreview(QByteArray(24, '\x7f'));
    EXPECT_EQ(of24.size(), 24 * 3 - 1);
    EXPECT_FALSE(of24.endsWith(QChar(0x2026)));
    const QString of25 = ByteBuffer::hexPreview(QByteArray(25, '\x7f'));
    EXPECT_EQ(of25, of24 + QStringLiteral(" \u2026"));
}

}  // namespace
