#pragma once

#include <QSet>
#include <QString>

// Names of the files and folders the prep folder export creates. Every name is one
// path component as ExchangeFiles::cleanComponent() makes catalogue text one (no separator,
// control or bidirectional control character, never hidden, "." or ".."), at most 255 bytes
// in UTF-8, cut between user-perceived characters.
namespace FileNames {

inline constexpr qsizetype kMaxComponentBytes = 255;

// `stem` + "." + `ext` (just the stem when `ext` is empty) made safe by cleanComponent(),
// the stem cut so that the whole name fits. `fallback` stands in for a stem that ends up
// empty.
QString component(const QString& stem, const QString& ext, const QString& fallback);

// `name` itself when no name of `taken` equals it ignoring case (several file systems
// do), else the stem followed by "-2", "-3", … before the extension, the first that
// is free. The result is added to `taken` (in its case-folded form).
QString unique(const QString& name, QSet<QString>& taken);

// The form in which `taken` holds names.
QString foldedKey(const QString& name);

}  // namespace FileNames
