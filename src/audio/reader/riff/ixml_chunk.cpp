
/*
 * Reads an iXML chunk. The body is decoded as UTF-8, stripped of NUL and whitespace at both ends,
 * and stored whole in meta.ixml. Each name in a fixed list is then searched as a literal open and
 * close tag pair, and each pair found becomes one iXML field. A last field gives the body's byte
 * count.
 */
#include "audio/reader/riff/chunk_parsers.h"

// iXML, the production metadata of field recorders: the document is kept whole; a few
// elements are shown.
namespace {

// Searched in this order; the elements found take consecutive indices, so a missing element leaves
// no gap.
const char* const kElements[] = {"PROJECT", "SCENE", "TAKE", "TAPE", "NOTE", "CIRCLED", "FILE_UID", "UBITS"};

QString trimZerosAndSpace(const QString& text) {
    // Only the ends are trimmed and inner NULs stay: for "\0 <x/>\0\0" (size 8), start stops at 2
    // and end at 6, giving "<x/>".
    auto trimmable = [](QChar c) { return c == QChar(0) || c.isSpace(); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trimmable(text[start])) ++start;
    while (end > start && trimmable(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// PROJECT becomes Project, FILE_UID becomes File_uid: each blank-separated word capitalised.
QString capitalised(const QString& name) {
    QString result = name.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (wordStart) c = c.toUpper();
        // Only a space starts a new word, so the underscore in FILE_UID does not, giving File_uid.
        wordStart = c == u' ';
    }
    return result;
}

}  // namespace

namespace RIFFChunks {

void readIXML(FileMetadata& meta, const QByteArray& body) {
    const QString xml = trimZerosAndSpace(QString::fromUtf8(body));
    meta.ixml = xml;
    int index = 0;
    for (const char* element : kElements) {
        const QString name = QString::fromLatin1(element);
        const QString open = QLatin1Char('<') + name + QLatin1Char('>');
        const QString close = QStringLiteral("</") + name + QLatin1Char('>');
        // Only the first exact "<NAME>" is matched, so an open tag carrying attributes is not
        // found; the close tag is searched only after it.
        const qsizetype start = xml.indexOf(open);
        if (start < 0) continue;
        const qsizetype inner = start + open.size();
        const qsizetype end = xml.indexOf(close, inner);
        if (end < 0) continue;
        // The value is the raw text between the tags, neither unescaped nor trimmed.
        meta.fields.append(TagField{QStringLiteral("iXML"), name, std::nullopt, xml.mid(inner, end - inner),
                                    capitalised(name), std::nullopt, index++, false});
    }
    // Gives body.size(), the byte count before decoding and trimming, with the index after the
    // last field found (3 when three were found).
    meta.fields.append(TagField{QStringLiteral("iXML"), QStringLiteral("XML"), std::nullopt,
                                QString::number(body.size()) + QStringLiteral(" bytes of XML (kept unchanged)"),
                                QStringLiteral("iXML document"), std::nullopt, index, false});
}

}  // namespace RIFFChunks
