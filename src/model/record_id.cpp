/*
 * Converts ids between text and the 16-byte form: an upper-case 36-character UUID text with the
 * usual variant becomes its bytes, and any other text becomes a CompactText. The UTF-16 parser and
 * the byte parser apply one rule, and writeUuid prints the bytes back as the same text. So the
 * form follows from the text alone, which equality and hashing rely on.
 */
#include "model/record_id.h"

#include <QUuid>
#include <array>
#include <cstdint>

#include "model/text.h"

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";

constexpr int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    // Upper case only: a lower-case UUID text stays a text, so it reads back unchanged.
    return -1;  // lower case is another text: it stays a text
}

// The 16 bytes of an upper-case UUID text whose variant is the usual one; false for
// any other text. `unit(i)` gives the i-th of `size` code units.
template <class Unit>
bool parseUuid(qsizetype size, Unit unit, unsigned char* out) {
    if (size != 36) return false;
    int byte = 0;
    for (qsizetype i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (unit(i) != u'-') return false;
            ++i;
            continue;
        }
        const int high = hexDigit(unit(i));
        const int low = hexDigit(unit(i + 1));
        if (high < 0 || low < 0) return false;
        out[byte++] = static_cast<unsigned char>(high << 4 | low);
        i += 2;
    }
    // Same test as isUuid: a text with '4' at position 19 sets other top bits in byte 8 and stays
    // a text.
    return (out[8] & 0xC0u) == 0x80u;
}

}  // namespace

RecordId::RecordId(QStringView text) {
    std::memset(raw_, 0, sizeof raw_);
    if (parseUuid(
            text.size(), [&](qsizetype i) { return text[i].unicode(); }, raw_))
        return;
    // Clears what a failed parse wrote, so bytes 8 to 15 are zero and isUuid sees the text form.
    std::memset(raw_, 0, sizeof raw_);
    new (raw_) CompactText(text);
}

namespace {

// The value of each byte as an upper-case hexadecimal digit, or -1.
constexpr std::array<std::int8_t, 256> kHexOfByte = [] {
    std::array<std::int8_t, 256> table{};
    for (int c = 0; c < 256; ++c) table[std::size_t(c)] = std::int8_t(hexDigit(char16_t(c)));
    return table;
}();

// parseUuid for the bytes of a column value, one table lookup a digit: the ids of every
// row a load reads pass through here.
bool parseUuidBytes(std::string_view text, unsigned char* out) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // Offset of each byte's high digit, stepping over the hyphens; byte 4, for instance, starts at
    // 9, just past the hyphen at 8.
    constexpr int kFirstDigitOfByte[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    // Bad digits are ORed in rather than returning early, which keeps the loop branch-free; out
    // may hold junk when false is returned.
    int invalid = 0;
    for (int byte = 0; byte < 16; ++byte) {
        const int high = kHexOfByte[p[kFirstDigitOfByte[byte]]];
        const int low = kHexOfByte[p[kFirstDigitOfByte[byte] + 1]];
        invalid |= high | low;  // -1 sets the sign bit
        out[byte] = static_cast<unsigned char>(high << 4 | low);
    }
    return invalid >= 0 && (out[8] & 0xC0u) == 0x80u;
}

}  // namespace

RecordId RecordId::fromUtf8(std::string_view utf8) {
    RecordId id;
    unsigned char bytes[16];
    if (parseUuidBytes(utf8, bytes)) {
        std::memcpy(id.raw_, bytes, sizeof bytes);
        return id;
    }
    new (id.raw_) CompactText(CompactText::fromUtf8(utf8));
    return id;
}

RecordId RecordId::generate() {
    const QUuid uuid = QUuid::createUuid();
    const QByteArray bytes = uuid.toRfc4122();
    RecordId id;
    std::memcpy(id.raw_, bytes.constData(), 16);
    if (!id.isUuid()) return RecordId(uuid.toString(QUuid::WithoutBraces).toUpper());  // never for version 4
    return id;
}

namespace {

template <class Out>
void writeUuid(const unsigned char* bytes, Out* out) {
    int at = 0;
    for (int byte = 0; byte < 16; ++byte) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups; upper case makes the
        // text parse back to the same bytes.
        if (byte == 4 || byte == 6 || byte == 8 || byte == 10) out[at++] = Out('-');
        out[at++] = Out(kHexUpper[bytes[byte] >> 4]);
        out[at++] = Out(kHexUpper[bytes[byte] & 0xF]);
    }
}

}  // namespace

QString RecordId::toQString() const {
    if (!isUuid()) return text().toQString();
    QString out(36, Qt::Uninitialized);
    writeUuid(raw_, reinterpret_cast<char16_t*>(out.data()));
    return out;
}

void RecordId::writeAscii(std::string& out) const {
    // Expects the UUID form, as toStdString checks first; resize reuses out's storage.
    out.resize(36);
    writeUuid(raw_, out.data());
}

std::string RecordId::toStdString() const {
    if (!isUuid()) return text().toStdString();
    std::string out;
    writeAscii(out);
    return out;
}

RecordId RecordId::canonical() const {
    if (isUuid()) return *this;
    const QString plain = text().toQString();
    if (Text::isTriviallyNormalized(plain)) return *this;
    return RecordId(Text::canonical(plain));
}

std::size_t RecordId::hash(std::size_t seed) const noexcept {
    // The two forms hash differently, which agrees with equality because equal ids always share
    // one form.
    if (!isUuid()) return text().hash(seed);
    std::uint64_t a, b;
    std::memcpy(&a, raw_, 8);
    std::memcpy(&b, raw_ + 8, 8);
    std::uint64_t h = (a ^ seed) * 0x9E3779B97F4A7C15ULL;
    h ^= (h >> 29) ^ b;
    h *= 0xBF58476D1CE4E5B9ULL;
    return std::size_t(h ^ (h >> 32));
}

bool operator==(const RecordId& a, QStringView b) noexcept {
    // Any text that parses would be held as bytes, so an unparsable text cannot equal a UUID-form
    // id.
    if (a.isUuid()) {
        unsigned char bytes[16];
        if (!parseUuid(
                b.size(), [&](qsizetype i) { return b[i].unicode(); }, bytes))
            return false;
        return std::memcmp(bytes, a.raw_, 16) == 0;
    }
    return a.text() == b;
}
