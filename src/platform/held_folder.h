#pragma once

#include <QString>

#include "platform/posix_file.h"

// Folders that a running copy of the program holds while it uses them, so that the sweep of
// another copy, which removes what killed runs left, passes over them: the folder's own
// advisory lock (flock), held through an open descriptor of it until the holder lets go or
// ends, however it ends.
namespace HeldFolder {

struct Made {
    QString path;  // empty when none could be made
    PosixFile lock = PosixFile();
};

// A new folder in `parent`, private to this user (mode 0700), named `prefix` + six letters
// and digits (mkdtemp's), and held. It is made under a hidden name first ("." + the name) and
// takes its name only once it is held, so that no sweep finds it unheld under way.
Made make(const QString& parent, const QString& prefix);

// Whether `name` is of the shape make() gives with `prefix`.
bool isMadeName(const QString& name, const QString& prefix);

// Opens the folder at `path`, never through a link, and takes its lock at once: the
// descriptor that holds it, closed when another copy holds it or it cannot be opened.
PosixFile lockNow(const QString& path);

}  // namespace HeldFolder
