#pragma once

#include <QByteArray>
#include <QString>

// Text helpers shared by the WAV and AIFF chunk readers.
namespace ChunkText {

// The text between typographic quotation marks, as messages quote ids and names.
QString quoted(const QString& text);
// The bytes up to (not including) the first zero byte.
QByteArray cutAtZero(const QByteArray& bytes);
// The bytes as UTF-8 when they are valid UTF-8, else as ISO Latin-1.
QString utf8OrLatin1(const QByteArray& bytes);
// The text without spaces and tabs at either end (line ends are kept).
QString trimSpacesAndTabs(const QString& text);
// A number with two decimals, independent of the user's locale ("-23.00").
QString twoDecimals(double value);

}  // namespace ChunkText
