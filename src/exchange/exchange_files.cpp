#include "exchange/exchange_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

#include "model/text.h"
#include "platform/error.h"
#include "platform/safe_save.h"

namespace ExchangeFiles {

namespace {

constexpr qsizetype kMaxNameBytes = 255;

QString quotedName(const QString& path) { return QStringLiteral("“%1”").arg(QFileInfo(path).fileName()); }

[[noreturn]] void failFile(const QString& text) { throw AppError(AppError::Domain::file, text); }

// Characters that change the direction of the text around them.
bool isBidiControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// Whether every whole four-byte unit of the bytes (counted from the start of the file) is a
// code point in UTF-32 of that byte order, and not every one is 0: its top byte 0 and the next
// at most 0x10. Text of any script passes; UTF-16 and UTF-8 text all but never do.
bool looksUtf32(QByteArrayView bytes, qint64 offset, bool bigEndian) {
    const qsizetype first = qsizetype((4 - offset % 4) % 4);
    bool text = false;
    qsizetype i = first;
    for (; i + 4 <= bytes.size(); i += 4) {
        const uchar top = uchar(bytes[bigEndian ? i : i + 3]);
        const uchar plane = uchar(bytes[bigEndian ? i + 1 : i + 2]);
        if (top != 0 || plane > 0x10) return false;
        text = text || bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 0 || bytes[i + 3] != 0;
    }
    return text;
}

// The encoding that bytes holding NUL likely are: UTF-32 when each four-byte unit is a code
// point, UTF-16 when the zeros stand in every other byte (text of mostly Latin letters).
QString likelyEncoding(QByteArrayView bytes, qint64 offset) {
    if (looksUtf32(bytes, offset, false) || looksUtf32(bytes, offset, true))
        return QStringLiteral("it looks like UTF-32");
    qint64 zeros[2] = {0, 0};
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0) ++zeros[(offset + i) % 2];
    const qint64 half = bytes.size() / 2;
    const auto most = [&](qint64 n) { return n * 10 >= half * 7; };
    if (half > 0 && most(zeros[0]) != most(zeros[1])) return QStringLiteral("it looks like UTF-16");
    return QStringLiteral("it holds NUL bytes");
}

}  // namespace

QString cleanComponent(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
        } else if (c == u'/' || c == u'\\') {
            out.append(u'-');
        } else if (c.isSurrogate() || c.category() == QChar::Other_Control || isBidiControl(c.unicode())) {
            continue;
        } else {
            out.append(c);
        }
    }
    qsizetype start = 0;
    while (start < out.size() && (out[start] == u'.' || out[start].isSpace())) ++start;
    return Text::trimWhitespace(out.mid(start));
}

QByteArray read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failFile(QStringLiteral("Couldn't read %1: %2.").arg(quotedName(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        failFile(QStringLiteral("Couldn't read %1: %2.").arg(quotedName(path), file.errorString()));
    return bytes;
}

void checkText(QByteArrayView bytes, qint64 offset, const QString& path) {
    const auto notText = [&](const QString& why) {
        failFile(QStringLiteral("%1 is not UTF-8 text%2. Save it as CSV UTF-8 and import it again.")
                     .arg(quotedName(path), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    };
    // Byte-order marks: UTF-32's little-endian one begins as UTF-16's does.
    if (offset == 0 &&
        (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))))
        notText(QStringLiteral("it looks like UTF-32"));
    if (offset == 0 && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")))
        notText(QStringLiteral("it looks like UTF-16"));
    if (bytes.contains('\0')) notText(likelyEncoding(bytes, offset));
    if (!bytes.isValidUtf8()) notText({});
}

namespace {

// Where the last character of `bytes` begins when the bytes end in its middle; none when they
// end between characters (or the end is no UTF-8, which the check reports).
std::optional<qsizetype> cutCharacter(QByteArrayView bytes) {
    qsizetype lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 4 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return std::nullopt;
    const uchar c = uchar(bytes[lead - 1]);
    const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > 1 && lead - 1 + length > bytes.size()) return lead - 1;
    return std::nullopt;
}

// UTF-8 text that has been checked, a byte-order mark at its start kept as a character: the
// sheet's reader drops the one that opens a file, and one that begins a later block is the
// text's own (a zero-width no-break space in a cell). QString::fromUtf8 would drop either, so
// a block could lose a character, and a first block of nothing but the mark would read as the
// end of the file, leaving the rest of it unchecked.
QString decoded(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

}  // namespace

TextFile::TextFile(const QString& path, qsizetype blockBytes)
    // At least eight bytes: a first block cut before a character (up to three bytes) still holds
    // a byte-order mark whole.
    : file_(std::make_unique<QFile>(path)), path_(path), blockBytes_(std::max<qsizetype>(blockBytes, 8)) {
    if (!file_->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        failFile(QStringLiteral("Couldn't read %1: %2.").arg(quotedName(path), file_->errorString()));
    size_ = file_->size();
}

TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;
TextFile::~TextFile() = default;

QString TextFile::readBlock() {
    QByteArray bytes;
    qint64 got = 0;
    do {  // until a whole character is read, or the end
        bytes = std::move(carry_);
        carry_ = QByteArray();
        const qsizetype had = bytes.size();
        bytes.resize(had + blockBytes_);
        got = file_->read(bytes.data() + had, blockBytes_);
        if (got < 0) failFile(QStringLiteral("Couldn't read %1: %2.").arg(quotedName(path_), file_->errorString()));
        bytes.resize(had + qsizetype(got));
        if (got > 0) {
            if (const auto cut = cutCharacter(bytes)) {
                carry_ = bytes.mid(*cut);
                bytes.truncate(*cut);
            }
        }
    } while (bytes.isEmpty() && got > 0);
    checkText(bytes, position_, path_);
    position_ += bytes.size();
    return decoded(bytes);
}

QString readText(const QString& path) {
    const QByteArray bytes = read(path);
    checkText(bytes, 0, path);
    return decoded(bytes);
}

void write(const QString& path, const QByteArray& bytes) {
    // What a killed export left beside it, hidden, as large as the file it was making: no later
    // save of that name takes it up, so it goes when an export is next saved in its folder.
    SafeSave::removeLeftovers(QFileInfo(path).absolutePath());
    SafeSave::write(path, bytes);
}

QString safeFileName(const QString& title, const QString& extension) {
    const QString ext = cleanComponent(extension).remove(u'.');
    const QString suffix = ext.isEmpty() ? QString() : QStringLiteral(".") + ext;
    QString base = cleanComponent(title);
    if (base.isEmpty()) base = QStringLiteral("Untitled");

    qsizetype budget = kMaxNameBytes - suffix.toUtf8().size();
    if (base.toUtf8().size() > budget) {
        QString cut;
        for (const QString& character : Text::graphemes(base)) {
            const qsizetype bytes = character.toUtf8().size();
            if (bytes > budget) break;
            budget -= bytes;
            cut += character;
        }
        base = cut.isEmpty() ? QStringLiteral("Untitled") : cut;
    }
    return base + suffix;
}

}  // namespace ExchangeFiles
