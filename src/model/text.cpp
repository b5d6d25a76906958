/*
 * Implements the text helpers: ids, grapheme splitting, trims, and NFC-aware equality and hashing.
 * Each comparison first tries the cheap path, plain equality and the below-U+0300 test, and
 * normalizes only texts that may change under NFC, so hashes and equality agree on canonical
 * forms.
 */
#include "model/text.h"

#include <QHashFunctions>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <cstdint>
#include <cstring>

namespace Text {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QStringList graphemes(const QString& text) {
    QStringList out;
    if (text.isEmpty()) return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        if (next > start) out.append(text.mid(start, next - start));
        start = next;
    }
    return out;
}

qsizetype graphemeCount(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString trimSpacesTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    // Returns the text itself when nothing is trimmed; "\t a\n" becomes "a\n", and an all-blank
    // text becomes empty.
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

QString trimWhitespace(const QString& text) { return text.trimmed(); }

bool isTriviallyNormalized(QStringView text) {
    // Below U+0300 nothing composes or decomposes under NFC. Ids and codes are
    // Latin-1, so test four code units at a time for that first.
    const auto* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    std::uint64_t bits = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        bits |= word;
    }
    for (; i < n; ++i) bits |= p[i];
    // No unit has a high byte, so all are below U+0100; an empty text passes here too.
    if ((bits & 0xFF00FF00FF00FF00ULL) == 0) return true;
    // Else a unit in U+0100 to U+02FF still passes; "Ω" (U+03A9) fails though it is NFC, so false
    // means only "not certain".
    for (i = 0; i < n; ++i)
        if (p[i] >= 0x0300) return false;
    return true;
}

QString canonical(const QString& text) {
    return isTriviallyNormalized(text) ? text : text.normalized(QString::NormalizationForm_C);
}

bool equal(const QString& a, const QString& b) {
    if (a == b) return true;
    if (isTriviallyNormalized(a) && isTriviallyNormalized(b)) return false;
    return canonical(a) == canonical(b);
}

// Hashes the NFC form, so texts that equal() calls equal hash alike.
std::size_t hash(const QString& text, std::size_t seed) { return qHash(canonical(text), seed); }

bool isTriviallyNormalized(const CompactText& text) {
    // Texts kept a byte (or half a byte) a character hold nothing at or above U+0300.
    return !text.isUtf16() || isTriviallyNormalized(text.utf16View());
}

bool equal(const CompactText& a, const CompactText& b) {
    if (a == b) return true;
    if (isTriviallyNormalized(a) && isTriviallyNormalized(b)) return false;
    return canonical(a.toQString()) == canonical(b.toQString());
}

bool equal(const CompactText& a, const QString& b) {
    if (a == b) return true;
    if (isTriviallyNormalized(a) && isTriviallyNormalized(b)) return false;
    return canonical(a.toQString()) == canonical(b);
}

bool equal(const RecordId& a, const RecordId& b) {
    if (a == b) return true;
    // A differing pair where either id reports isUuid() is unequal without a text comparison.
    if (a.isUuid() || b.isUuid()) return false;
    return equal(QString(a), QString(b));
}

std::size_t hash(const CompactText& text, std::size_t seed) {
    // For a trivially normalized text this gives the same value as hash(QString), whose
    // canonical() returns it unchanged, while skipping that second scan.
    return isTriviallyNormalized(text) ? qHash(text.toQString(), seed) : hash(text.toQString(), seed);
}

std::size_t hash(const RecordId& id, std::size_t seed) { return hash(id.toQString(), seed); }

}  // namespace Text
