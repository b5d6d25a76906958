#include "platform/temporary_catalog_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

#include "platform/data_folder.h"

namespace {

// Held folders are named "catalog-" and six characters of mkdtemp's; a folder is made under
// a name the sweep passes over and renamed only once it is locked, so the sweep never finds
// one of these that its maker has not locked yet.
const QString kHeldPrefix = QStringLiteral("catalog-");
const QString kMakingPrefix = QStringLiteral(".making-");

bool isHeldName(const QString& name) {
    static const QRegularExpression shape(QStringLiteral("^catalog-[A-Za-z0-9]{6}$"));
    return shape.match(name).hasMatch();
}

// The folder's descriptor with its lock taken, or -1 when another process holds it (or it
// cannot be opened).
int lockFolder(const QString& path, bool wait) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the temporary catalogues no running copy holds.
void sweepUnheld(const QString& parent) {
    const QFileInfoList entries = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !isHeldName(entry.fileName())) continue;
        const int fd = lockFolder(entry.filePath(), false);
        if (fd < 0) continue;
        QDir(entry.filePath()).removeRecursively();
        ::close(fd);
    }
}

}  // namespace

std::unique_ptr<TemporaryCatalogFolder> TemporaryCatalogFolder::make() {
    const QString parent = DataFolder::fallbackFolder();
    if (parent.isEmpty() || !QDir().mkpath(parent)) return nullptr;
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    sweepUnheld(parent);
    QByteArray making = QFile::encodeName(parent + QLatin1Char('/') + kMakingPrefix) + "XXXXXX";
    if (::mkdtemp(making.data()) == nullptr) return nullptr;
    const QString madePath = QFile::decodeName(making);
    const int lock = lockFolder(madePath, true);
    const QString heldPath = parent + QLatin1Char('/') + kHeldPrefix + madePath.right(6);
    if (lock < 0 || ::rename(making.constData(), QFile::encodeName(heldPath).constData()) != 0) {
        if (lock >= 0) ::close(lock);
        QDir().rmdir(madePath);
        return nullptr;
    }
    return std::unique_ptr<TemporaryCatalogFolder>(new TemporaryCatalogFolder(heldPath, lock));
}

TemporaryCatalogFolder::~TemporaryCatalogFolder() {
    // Removed while still held: no sweep of another copy takes it for a leftover half-way.
    QDir(path_).removeRecursively();
    ::close(lock_);
}
