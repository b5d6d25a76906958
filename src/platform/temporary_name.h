#pragma once

#include <QString>

// The names of the hidden files the program writes beside a file before they take its name:
// "." + the file's name + ".cadenzo-" + a kind + "-" + exactly 16 lower-case hexadecimal
// digits, random. A killed save or rewrite leaves such a file behind, and the sweeps that
// remove those go by this shape alone, so it is one no user names a file by chance and no
// other shape is ever taken for it (a user's ".take_001.mp3.cadenzo-beef" is not ours).
namespace TemporaryName {

enum class Kind {
    save,     // a whole file saved through SafeSaveFile: ".cadenzo-save-"
    rewrite,  // an audio master's new file (FileRewrite): ".cadenzo-tmp-"
};

// A fresh name for a temporary file of `fileName`. A name near the 255 bytes a file system
// allows keeps as much of itself as leaves room for the rest, cut between characters.
QString make(const QString& fileName, Kind kind);

// Whether `name` is exactly of the shape make() gives for `kind`.
bool matches(const QString& name, Kind kind);

// The part of the file's name that `name` carries (all of it, unless make() had to cut it);
// empty when `name` is not of the shape.
QString carriedName(const QString& name, Kind kind);

// Whether make() may have cut a name to `carried` (it is as long as the room left), so that
// the file it was made for is one whose name starts with it.
bool mayBeCut(const QString& carried, Kind kind);

}  // namespace TemporaryName
