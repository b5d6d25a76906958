#include "audio/reader/core/id3_text.h"

#include <cstring>

#include "audio/reader/core/byte_reader.h"

namespace ID3Text {

namespace {

// Decodes UTF-16 code units of the given byte order. A lone trailing byte is dropped and
// unpaired surrogates become U+FFFD, so the result is always valid text.
QString decodeUtf16(const char* bytes, qsizetype length, bool bigEndian) {
    const qsizetype units = length / 2;
    QString out(units, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    auto unitAt = [&](qsizetype i) -> char16_t {
        const auto b0 = static_cast<uint8_t>(bytes[2 * i]);
        const auto b1 = static_cast<uint8_t>(bytes[2 * i + 1]);
        return bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < units && QChar::isLowSurrogate(unitAt(i + 1))) {
                dst[i] = unit;
                dst[i + 1] = unitAt(i + 1);
                ++i;
            } else {
                dst[i] = QChar::ReplacementCharacter;
            }
        } else if (QChar::isLowSurrogate(unit)) {
            dst[i] = QChar::ReplacementCharacter;
        } else {
            dst[i] = unit;
        }
    }
    return out;
}

uint8_t normalised(uint8_t encoding) { return encoding <= utf8 ? encoding : latin1; }

// Offset of the first terminator: a zero byte, or for two-byte encodings a zero pair on a
// code-unit boundary (a pair straddling two units is not one); -1 when there is none.
qsizetype findTerminator(const char* bytes, qsizetype length, int step) {
    if (step == 1) {
        const void* zero = length > 0 ? std::memchr(bytes, 0, static_cast<size_t>(length)) : nullptr;
        return zero ? static_cast<const char*>(zero) - bytes : -1;
    }
    for (qsizetype t = 0; t + 2 <= length; t += 2)
        if (bytes[t] == 0 && bytes[t + 1] == 0) return t;
    return -1;
}

}  // namespace

QString decode(const QByteArray& data, uint8_t encoding) {
    const char* bytes = data.constData();
    const qsizetype length = data.size();
    switch (normalised(encoding)) {
        case utf8:
            return QString::fromUtf8(bytes, length);
        case utf16BE:
            return decodeUtf16(bytes, length, true);
        case utf16:
            if (length >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
                return decodeUtf16(bytes + 2, length - 2, false);
            if (length >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
                return decodeUtf16(bytes + 2, length - 2, true);
            return decodeUtf16(bytes, length, false);
        default:
            return QString::fromLatin1(bytes, length);
    }
}

std::pair<QString, QByteArray> split(const QByteArray& data, uint8_t encoding) {
    const qsizetype found = findTerminator(data.constData(), data.size(), terminatorLength(encoding));
    if (found < 0) return {decode(data, encoding), QByteArray()};
    // The rest is often a picture: it is handed on as a view of the same bytes, not copied.
    const qsizetype rest = found + terminatorLength(encoding);
    return {decode(QByteArray::fromRawData(data.constData(), found), encoding),
            ByteReader(data).view(rest, data.size() - rest)};
}

QStringList values(const QByteArray& content) {
    QStringList out;
    if (content.isEmpty()) return out;
    const auto encoding = static_cast<uint8_t>(content[0]);
    const int step = terminatorLength(encoding);
    const char* bytes = content.constData() + 1;
    const qsizetype length = content.size() - 1;
    // Walks by offset, so a frame of many terminators costs linear time; empty texts are held
    // back until a text follows them, as trailing ones are dropped.
    qsizetype pendingEmpty = 0;
    qsizetype offset = 0;
    while (offset < length) {
        const qsizetype found = findTerminator(bytes + offset, length - offset, step);
        const qsizetype textLength = found < 0 ? length - offset : found;
        const QString text = decode(QByteArray::fromRawData(bytes + offset, textLength), encoding);
        offset = found < 0 ? length : offset + found + step;
        if (text.isEmpty()) {
            ++pendingEmpty;
            continue;
        }
        for (; pendingEmpty > 0; --pendingEmpty) out.append(QString());
        out.append(trimZeros(text));
    }
    if (out.isEmpty() && pendingEmpty > 0) out.append(QString());  // never the last remaining one
    return out;
}

QByteArray encode(const QString& text, uint8_t encoding) {
    switch (normalised(encoding)) {
        case utf8:
            return text.toUtf8();
        case utf16:
        case utf16BE: {
            const bool bigEndian = normalised(encoding) == utf16BE;
            QByteArray out;
            out.reserve(text.size() * 2 + 2);
            if (!bigEndian) out.append("\xFF\xFE", 2);
            for (QChar ch : text) {
                const char16_t unit = ch.unicode();
                const char hi = char(unit >> 8);
                const char lo = char(unit & 0xFF);
                out.append(bigEndian ? hi : lo);
                out.append(bigEndian ? lo : hi);
            }
            return out;
        }
        default:
            return text.toLatin1();  // Qt writes "?" for what Latin-1 cannot hold
    }
}

QString trimZeros(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QChar(0)) ++start;
    while (end > start && text[end - 1] == QChar(0)) --end;
    return start > 0 || end < text.size() ? text.mid(start, end - start) : text;
}

QString trimBlanks(const QString& text) {
    const auto blank = [](QChar ch) { return ch == u'\t' || ch.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return start > 0 || end < text.size() ? text.mid(start, end - start) : text;
}

QByteArray terminator(uint8_t encoding) { return QByteArray(terminatorLength(encoding), '\0'); }

int terminatorLength(uint8_t encoding) { return encoding == utf16 || encoding == utf16BE ? 2 : 1; }

bool isLatin1(const QString& text) {
    for (QChar ch : text)
        if (ch.unicode() > 0xFF) return false;  // surrogates are above 0xFF as well
    return true;
}

}  // namespace ID3Text
