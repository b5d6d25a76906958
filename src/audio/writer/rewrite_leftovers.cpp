#include "audio/writer/rewrite_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <mutex>

#include "audio/writer/file_rewrite.h"
#include "platform/posix_file.h"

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
    if (!file) return false;
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) == 0) return false;  // closing the file lets go again
    return errno == EWOULDBLOCK;
}

int sweepFolder(const QString& folder, const timespec& startedAt) {
    const PosixFile directory(::open(PosixFile::native(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) return 0;
    DIR* listing = ::fdopendir(::dup(directory.fd()));
    if (!listing) return 0;
    QStringList candidates;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (NewFile::isTemporaryName(name)) candidates.append(name);
    }
    ::closedir(listing);
    int removed = 0;
    for (const QString& name : candidates) {
        struct stat status {};
        const QByteArray native = QFile::encodeName(name);
        if (::fstatat(directory.fd(), native.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(status.st_mode) || !changedBefore(status.st_mtim, startedAt)) continue;
        if (beingRewritten(folder + QLatin1Char('/') + NewFile::replacedName(name))) continue;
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
