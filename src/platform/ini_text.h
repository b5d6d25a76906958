#pragma once

#include <QByteArray>
#include <QSettings>

// The INI text of Qt's settings files (QSettings::IniFormat, and NativeFormat on Linux),
// read and written here so that the program can save its settings file itself. Both ways
// agree with Qt's own reader and writer: a file either wrote, the other reads to the same
// values.
//
// The text is UTF-8. Keys are grouped by their first part ("group/key") under "[group]";
// keys without a group stand under "[General]" ("[%General]" is a group of that name).
// Characters other than letters, digits, "_", "-" and "." are written "%XX" or "%UXXXX" in
// keys, "/" inside a key "\". A value is text with C escapes, quoted where it holds ",",
// ";" or "=" or begins or ends with a space; values separated by commas are a list; a value
// beginning with "@" names a type: "@String(…)" (text holding NUL characters),
// "@ByteArray(…)", "@Variant(…)" (a QDataStream), "@DateTime(…)", "@Rect(x y w h)",
// "@Size(w h)", "@Point(x y)", "@Invalid()", and "@@" a text beginning with "@".
namespace IniText {

// The text of `map`, with the groups and the keys of each in their sorted order.
QByteArray write(const QSettings::SettingsMap& map);

// Adds the values of the INI text `bytes` to `map`. False when a line is malformed; the
// well-formed lines are read all the same.
bool read(const QByteArray& bytes, QSettings::SettingsMap& map);

}  // namespace IniText
