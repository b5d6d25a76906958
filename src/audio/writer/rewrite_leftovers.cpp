#include "audio/writer/rewrite_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <mutex>

#include "audio/writer/file_rewrite.h"
#include "platform/posix_file.h"
#include "platform/temporary_name.h"

namespace RewriteLeftovers {

namespace {

// When this process started, near enough: the libraries' objects are made before main().
const timespec kRewriteProcessStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool changedBefore(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether a rewrite holds the file: its lock is taken from the read to the rename. A file
// that cannot be opened is not being rewritten.
bool beingRewritten(const QString& path) {
    const PosixFile file(::open(PosixFile::native(path), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    return file && !PosixFile::lockNow(file.fd());  // closing the file lets go again
}

// Whether a rewrite holds a file that the new file `name` may have been made for: the one
// whose name it carries or, when that name was cut to fit, any of `names` it begins.
bool replacedFileHeld(const QString& folder, const QString& name, const QStringList& names) {
    const QString carried = TemporaryName::carriedName(name, TemporaryName::Kind::rewrite);
    if (!TemporaryName::mayBeCut(carried, TemporaryName::Kind::rewrite))
        return beingRewritten(folder + QLatin1Char('/') + carried);
    for (const QString& other : names)
        if (other.startsWith(carried) && !NewFile::isTemporaryName(other) &&
            beingRewritten(folder + QLatin1Char('/') + other))
            return true;
    return false;
}

int sweepFolder(const QString& folder, const timespec& startedAt) {
    const PosixFile directory(::open(PosixFile::native(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) return 0;
    DIR* listing = ::fdopendir(::dup(directory.fd()));
    if (!listing) return 0;
    QStringList names;
    while (const dirent* entry = ::readdir(listing)) names.append(QFile::decodeName(entry->d_name));
    ::closedir(listing);
    int removed = 0;
    for (const QString& name : names) {
        if (!NewFile::isTemporaryName(name)) continue;
        struct stat status {};
        const QByteArray native = QFile::encodeName(name);
        if (::fstatat(directory.fd(), native.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(status.st_mode) || !changedBefore(status.st_mtim, startedAt)) continue;
        if (replacedFileHeld(folder, name, names)) continue;
        if (::unlinkat(directory.fd(), native.constData(), 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace

int sweep(const QString& folder) {
    static std::mutex mutex;
    static QSet<QString> swept;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) return 0;
    {
        std::lock_guard lock(mutex);
        if (swept.contains(canonical)) return 0;
        swept.insert(canonical);
    }
    return sweepFolder(canonical, kRewriteProcessStart);
}

int sweepFoldersOf(const QStringList& files) {
    QSet<QString> folders;
    int removed = 0;
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (folders.contains(folder)) continue;
        folders.insert(folder);
        removed += sweep(folder);
    }
    return removed;
}

int sweepNow(const QString& folder, std::time_t startedAt) { return sweepFolder(folder, timespec{startedAt, 0}); }

}  // namespace RewriteLeftovers
