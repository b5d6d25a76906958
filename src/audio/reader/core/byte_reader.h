#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <utility>

// Reads numbers and text at offsets of bytes already loaded from a file (a tag, a chunk,
// a header block). Offsets count from the buffer's first byte. The fixed-width readers
// expect the caller to have checked the length; a field that does not lie wholly inside
// the buffer reads as 0, never outside the buffer.
struct ByteReader {
    QByteArray data;
    // A cursor a caller may keep while walking the buffer; the read operations neither
    // read nor move it.
    int64_t pos = 0;

    ByteReader() = default;
    explicit ByteReader(QByteArray bytes, int64_t at = 0) : data(std::move(bytes)), pos(at) {}

    int64_t size() const { return data.size(); }
    int64_t remaining() const { return size() - pos; }

    // True when [offset, offset + length) lies inside the buffer; safe for any arguments.
    bool contains(int64_t offset, int64_t length) const {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }

    uint8_t u8(int64_t o) const { return contains(o, 1) ? byteAt(o) : 0; }
    uint16_t be16(int64_t o) const {
        return contains(o, 2) ? static_cast<uint16_t>(byteAt(o) << 8 | byteAt(o + 1)) : 0;
    }
    uint16_t le16(int64_t o) const {
        return contains(o, 2) ? static_cast<uint16_t>(byteAt(o + 1) << 8 | byteAt(o)) : 0;
    }
    uint32_t be24(int64_t o) const {
        return contains(o, 3) ? (uint32_t{byteAt(o)} << 16 | uint32_t{byteAt(o + 1)} << 8 | byteAt(o + 2)) : 0;
    }
    uint32_t be32(int64_t o) const {
        return contains(o, 4) ? (uint32_t{byteAt(o)} << 24 | uint32_t{byteAt(o + 1)} << 16 |
                                 uint32_t{byteAt(o + 2)} << 8 | byteAt(o + 3))
                              : 0;
    }
    uint32_t le32(int64_t o) const {
        return contains(o, 4) ? (uint32_t{byteAt(o + 3)} << 24 | uint32_t{byteAt(o + 2)} << 16 |
                                 uint32_t{byteAt(o + 1)} << 8 | byteAt(o))
                              : 0;
    }
    uint64_t le64(int64_t o) const { return contains(o, 8) ? (uint64_t{le32(o)} | uint64_t{le32(o + 4)} << 32) : 0; }
    // Four bytes of seven bits each, most significant first; the top bits are ignored.
    int64_t synchsafe(int64_t o) const {
        if (!contains(o, 4)) return 0;
        return int64_t{byteAt(o) & 0x7F} << 21 | int64_t{byteAt(o + 1) & 0x7F} << 14 |
               int64_t{byteAt(o + 2) & 0x7F} << 7 | int64_t{byteAt(o + 3) & 0x7F};
    }

    // n bytes at o as UTF-8 (invalid sequences become U+FFFD, zero bytes become U+0000);
    // empty when the range does not lie inside the buffer.
    QString ascii(int64_t o, int64_t n) const {
        if (n <= 0 || !contains(o, n)) return {};
        return QString::fromUtf8(data.constData() + o, static_cast<qsizetype>(n));
    }
    // True when the n bytes at o are exactly the given Latin-1 text (a cheap ascii() == text).
    bool matches(int64_t o, const char* text, int64_t n) const {
        return contains(o, n) && std::memcmp(data.constData() + o, text, static_cast<size_t>(n)) == 0;
    }

    // The bytes from o to o + n - 1, clamped to the buffer, as a copy of their own; never fails.
    QByteArray slice(int64_t o, int64_t n) const {
        const auto [start, length] = clamped(o, n);
        if (length == 0) return {};
        return data.mid(start, length);
    }

    // The same bytes as slice(), without copying them: the result shares the buffer, which
    // lives as long as any view of it. A picture read with its tag is handed on this way
    // instead of being copied at every step. A view is an ordinary QByteArray in every use
    // (changing it copies it first) but one: its last byte is not followed by a zero, so it
    // must not be handed to code that reads up to a terminator. Bytes wrapped without a copy
    // (QByteArray::fromRawData) have no owner to share and are copied.
    QByteArray view(int64_t o, int64_t n) const {
        const auto [start, length] = clamped(o, n);
        if (length == 0) return {};
        if (length == data.size()) return data;
        QByteArray shared = data;  // one reference more to the same buffer
        QByteArray::DataPointer& bytes = shared.data_ptr();
        if (!bytes.isMutable()) return data.mid(start, length);
        bytes.setBegin(bytes.begin() + start);
        bytes.size = length;
        return shared;
    }

    // Bytes at least this large (pictures, mostly) are kept as views of the buffer they were
    // read into; smaller ones as copies of their own, so that a record does not keep a whole
    // buffer, and whatever else was read along, alive for a few small values.
    static constexpr int64_t kKeptAsView = 16 * 1024;

    // The bytes from o to o + n - 1, clamped to the buffer, as a record keeps them: a view when
    // they are large, else a copy.
    QByteArray keep(int64_t o, int64_t n) const {
        return clamped(o, n).second >= kKeptAsView ? view(o, n) : slice(o, n);
    }

private:
    // The start and length of the bytes from o to o + n - 1 that lie inside the buffer.
    std::pair<qsizetype, qsizetype> clamped(int64_t o, int64_t n) const {
        if (n <= 0 || o >= size()) return {0, 0};
        int64_t start = o;
        int64_t end = 0;
        if (o < 0) {  // o + n cannot overflow with o negative and n positive
            start = 0;
            end = o + n > size() ? size() : o + n;
        } else {
            end = n >= size() - o ? size() : o + n;
        }
        if (end <= start) return {0, 0};
        return {static_cast<qsizetype>(start), static_cast<qsizetype>(end - start)};
    }

    // Every caller has checked the range. GCC cannot see that through QByteArray's shared empty
    // buffer and warns about an index into it, wrongly.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    uint8_t byteAt(int64_t o) const { return static_cast<uint8_t>(data.constData()[o]); }
#pragma GCC diagnostic pop
};
