// The journal and index files beside a database, and their modes.
#include "store/journal_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/folder_sync.h"
#include "platform/link_target.h"
#include "platform/posix_file.h"

namespace {

bool writable(const QByteArray& path) { return ::access(path.constData(), W_OK) == 0; }

}  // namespace

namespace JournalFiles {

QStringList of(const QString& database) {
    // SQLite keeps them beside the file the link leads to, not beside the link.
    const LinkTarget::Found opened = LinkTarget::fileOpenedAt(database);
    const QString file = opened.error == 0 ? opened.path : database;
    return {file + QStringLiteral("-wal"), file + QStringLiteral("-shm")};
}

// The two of them whose mode followDatabaseMode() gives the database file's, and that mode.
static std::pair<std::vector<QByteArray>, mode_t> notFollowing(const QString& database) {
    const QByteArray file = QFile::encodeName(database);
    struct stat status {};
    if (::stat(file.constData(), &status) != 0 || !writable(file)) return {};
    std::vector<QByteArray> paths;
    for (const QString& journal : of(database)) {
        const QByteArray path = QFile::encodeName(journal);
        struct stat own {};
        if (::lstat(path.constData(), &own) != 0 || !S_ISREG(own.st_mode) || own.st_uid != ::geteuid()) continue;
        if (!writable(path)) paths.push_back(path);
    }
    return {paths, status.st_mode & 0777};
}

void followDatabaseMode(const QString& database) {
    const auto [paths, mode] = notFollowing(database);
    for (const QByteArray& path : paths) ::chmod(path.constData(), mode);
}

bool followingNeeded(const QString& database) { return !notFollowing(database).first.empty(); }

std::optional<QString> notWritable(const QString& database) {
    for (const QString& journal : of(database)) {
        const QByteArray path = QFile::encodeName(journal);
        if (::access(path.constData(), F_OK) == 0 && !writable(path) && (errno == EACCES || errno == EPERM))
            return QFileInfo(journal).fileName();
    }
    return std::nullopt;
}

void flush(const QString& database) {
    // Committed transactions stay in the journal until a copy has moved them into the file and
    // flushed it; a journal that is missing was copied whole. Its folder holds its name, which
    // SQLite flushes only with the journal's first copy.
    const QString journal = of(database).value(0);
    const PosixFile file(::open(PosixFile::native(journal), O_RDONLY | O_CLOEXEC));
    if (!file) return;
    ::fdatasync(file.fd());
    syncFolder(QFileInfo(journal).absolutePath());
}

}  // namespace JournalFiles
