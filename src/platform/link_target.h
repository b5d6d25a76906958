#pragma once

#include <QString>
#include <optional>

// Where a save to a path really lands, so that the file replaced is the one the system would
// open there and every link on the way stays a link.
namespace LinkTarget {

// The most links followed from one path before giving up, as the system does (ELOOP).
constexpr int kMaxLinks = 40;

struct Found {
    QString path;   // absolute, through no link; empty when `error` is set
    int error = 0;  // an errno value: ELOOP for links that lead round in a circle or too far
};

// The file the system opens for writing at `path` (relative to the working folder): for a
// file that exists, its canonical path (every link and "..", relative links taken from their
// own folders, as the system follows them); for a last link that leads nowhere yet, the file
// it names, followed again from the link's own folder while it is itself a link; otherwise
// the missing name in the canonical folder. A missing folder on the way gives ENOENT.
Found fileOpenedAt(const QString& path);

// When `path` is a link (or a chain of them) that leads to nothing: where it leads, the
// file fileOpenedAt() names, or, past a folder that is missing too (a drive not mounted),
// the last link's own text taken from that link's folder. None for anything else,
// a missing path included.
std::optional<QString> leadingNowhere(const QString& path);

}  // namespace LinkTarget
