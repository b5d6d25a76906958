#include "platform/replace_rights.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>

#include "platform/posix_file.h"

namespace ReplaceRights {

namespace {

// Whether the folder's sticky bit keeps this user from replacing the file `status`
// describes: only the file's owner, the folder's owner and a privileged process may.
bool stickyFolderForbids(const QString& file, const struct stat& status) {
    const uid_t self = ::geteuid();
    if (status.st_uid == self || self == 0) return false;
    struct stat folder {};
    if (::stat(PosixFile::native(QFileInfo(file).absolutePath()), &folder) != 0) return false;
    return (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != self;
}

}  // namespace

std::optional<Refusal> refusal(const QString& resolved, const QString& given) {
    const PosixFile::Native native = PosixFile::native(resolved);
    struct stat status {};
    if (::stat(native, &status) != 0) return std::nullopt;
    if (S_ISDIR(status.st_mode)) {
        return Refusal{EISDIR, QFileInfo(given).isSymLink() ? QStringLiteral("It is a link to a folder.")
                                                            : QStringLiteral("It is a folder.")};
    }
    if (::faccessat(AT_FDCWD, native, W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        if (error == EROFS) return Refusal{error, {}};
        if (error != EACCES && error != EPERM) return std::nullopt;  // the save itself says what fails
        if (status.st_uid == ::geteuid()) return Refusal{error, QStringLiteral("It is read-only.")};
        return Refusal{error, QStringLiteral("It belongs to another user, and you may not change it.")};
    }
    if (stickyFolderForbids(resolved, status))
        return Refusal{EPERM, QStringLiteral("It belongs to another user, and its folder lets only a file's owner "
                                             "replace it.")};
    return std::nullopt;
}

}  // namespace ReplaceRights
