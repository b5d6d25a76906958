#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>

#include "model/compact_text.h"
#include "model/record_id.h"

// Text rules shared by the records and their helpers: user-perceived characters,
// canonical (NFC) comparison and the trims the catalogue asks for.
namespace Text {

// A new record id: a random UUID, 36 upper-case characters without braces.
QString newId();

// User-perceived characters (extended grapheme clusters), in order.
QStringList graphemes(const QString& text);
qsizetype graphemeCount(const QString& text);

// Removes leading and trailing blanks and tabs only (line breaks stay).
QString trimSpacesTabs(const QString& text);

// Removes leading and trailing whitespace including line breaks.
QString trimWhitespace(const QString& text);

// True when the text is certainly in NFC already (no code unit at or above U+0300).
bool isTriviallyNormalized(QStringView text);
inline bool isTriviallyNormalized(const QString& text) { return isTriviallyNormalized(QStringView(text)); }
bool isTriviallyNormalized(const CompactText& text);

// The form used to compare, hash and look texts up: NFC.
QString canonical(const QString& text);

// Equality of texts up to canonical equivalence.
bool equal(const QString& a, const QString& b);
bool equal(const CompactText& a, const CompactText& b);
bool equal(const CompactText& a, const QString& b);
bool equal(const RecordId& a, const RecordId& b);

// A hash consistent with equal().
std::size_t hash(const QString& text, std::size_t seed = 0);
std::size_t hash(const CompactText& text, std::size_t seed = 0);
std::size_t hash(const RecordId& id, std::size_t seed = 0);

}  // namespace Text
