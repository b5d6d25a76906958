/*
 * Makes a uniquely named folder under a parent, readable, writable and searchable by its owner
 * only. The folder and everything in it are removed when done, and removal is refused for any path
 * that is not strictly inside that parent.
 */
#include "selftest/scratch_folder.h"

#include <QFile>
#include <QUuid>

namespace {

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

}  // namespace

bool isInsideFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString inner = cleanAbsolute(path);
    QString outer = cleanAbsolute(folder);
    if (inner == outer) return true;
    // The added slash keeps /tmp/ab from counting as inside /tmp/a.
    if (!outer.endsWith(QLatin1Char('/'))) outer += QLatin1Char('/');
    return inner.startsWith(outer);
}

ScratchFolder::ScratchFolder(const QString& prefix, const QString& parent)
    : parent_(cleanAbsolute(parent)),
      path_(parent_ + QLatin1Char('/') + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {
    // mkdir fails when anything already has the name, so the folder is ours alone.
    made_ = QDir().mkdir(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

ScratchFolder::~ScratchFolder() { remove(); }

void ScratchFolder::remove() {
    if (!made_) return;
    // Cleared first, so a second remove, or the destructor after one, does nothing.
    made_ = false;
    // Never deletes the parent itself or anything outside it.
    if (path_.isEmpty() || cleanAbsolute(path_) == parent_ || !isInsideFolder(path_, parent_)) return;
    QDir(path_).removeRecursively();
}
