#pragma once

#include <QString>
#include <optional>

// Whether this user may put a new file in the place of the one at a path, decided before
// anything is written, as an editor decides before it saves. The new file would be this
// user's own: it is made beside the earlier one and renamed over it, and only a privileged
// process may give a file away. So a file the user may not write is refused (their own,
// read-only; another user's, closed to them): replacing it would change a file they were
// not allowed to change, and give away another user's. A file they may write is replaced,
// another user's too (the group they share it through is kept: PosixFile::copyAttributes).
namespace ReplaceRights {

struct Refusal {
    int systemError = 0;  // what the system would have said: EISDIR, EACCES, EPERM or EROFS
    QString cause;        // why, as a sentence for the user; empty where the system's error says it
};

// Why the file at `resolved` (absolute, through no link; LinkTarget::fileOpenedAt) may not be
// replaced, `given` being the path the caller named; none when it may, or when there is none
// yet (a folder this user may not write in fails the save when its new file is made):
// - a folder stands there, or a link to one;
// - the disk is read-only;
// - the file is read-only for this user: their own, or another user's;
// - another user's file in a folder whose sticky bit lets only a file's owner (or the
//   folder's) replace it, as in a shared temporary folder.
std::optional<Refusal> refusal(const QString& resolved, const QString& given);

}  // namespace ReplaceRights
