#include "platform/link_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>

namespace LinkTarget {

namespace {

// The canonical form of `path` (realpath), or the errno value.
QByteArray canonical(const QByteArray& path, int& error) {
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) {
        error = errno;
        return {};
    }
    QByteArray result(resolved);
    std::free(resolved);
    error = 0;
    return result;
}

QByteArray folderPart(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// What the link at `link` names, taken from the link's own folder; none (errno set) when
// `link` is no link or cannot be read.
std::optional<QByteArray> linkTextFrom(const QByteArray& folder, const QByteArray& link) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t size = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (size < 0) return std::nullopt;
    target.truncate(size);
    return target.startsWith('/') ? target : joined(folder, target);
}

QByteArray absolute(const QByteArray& path) {
    // Not QFileInfo's absolute path: it folds "x/.." away by name, where the system goes up
    // from wherever the link x leads.
    return path.startsWith('/') ? path : joined(QFile::encodeName(QDir::currentPath()), path);
}

Found failed(int error) { return Found{QString(), error}; }
Found found(const QByteArray& path) { return Found{QFile::decodeName(path), 0}; }

}  // namespace

Found fileOpenedAt(const QString& path) {
    QByteArray current = absolute(QFile::encodeName(path));
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        int error = 0;
        const QByteArray whole = canonical(current, error);
        if (error == 0) return found(whole);
        if (error != ENOENT) return failed(error);
        // Something is missing: the last name (perhaps through a link that leads nowhere yet),
        // or a folder on the way, which ends the search.
        const QByteArray folder = canonical(folderPart(current), error);
        if (error != 0) return failed(error);
        const QByteArray last = joined(folder, current.mid(current.lastIndexOf('/') + 1));
        struct stat status {};
        if (::lstat(last.constData(), &status) != 0) return errno == ENOENT ? found(last) : failed(errno);
        if (!S_ISLNK(status.st_mode)) return found(last);  // made meanwhile
        const std::optional<QByteArray> target = linkTextFrom(folder, last);
        if (!target) return failed(errno);
        current = *target;
    }
    return failed(ELOOP);
}

std::optional<QString> leadingNowhere(const QString& path) {
    const QByteArray name = absolute(QFile::encodeName(path));
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
    if (::stat(name.constData(), &status) == 0 || errno != ENOENT) return std::nullopt;
    if (const Found found = fileOpenedAt(path); found.error == 0) return found.path;
    // A folder on the way is missing: the last link of the chain says where it would be.
    QByteArray last = name;
    for (int followed = 0; followed < kMaxLinks; ++followed) {
        const std::optional<QByteArray> target = linkTextFrom(folderPart(last), last);
        if (!target) break;
        last = *target;
    }
    return QFile::decodeName(last);
}

}  // namespace LinkTarget
