/*
 * Small text conversions for chunk bodies: quoting for messages, cutting at a zero byte, UTF-8
 * with a Latin-1 fallback, trimming blanks, and locale-independent two-decimal numbers.
 */
#include "audio/reader/riff/chunk_text.h"

#include <QStringDecoder>

namespace ChunkText {

QString quoted(const QString& text) { return QStringLiteral("\u201C") + text + QStringLiteral("\u201D"); }

QByteArray cutAtZero(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// One decoding call covers the whole buffer. Any invalid sequence sets the error flag, and then
// every byte is taken as Latin-1, so text is never half decoded.
QString utf8OrLatin1(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

QString trimSpacesAndTabs(const QString& text) {
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

QString twoDecimals(double value) { return QString::number(value, 'f', 2); }

}  // namespace ChunkText
