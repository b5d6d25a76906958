#include "platform/temporary_catalog_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/data_folder.h"
#include "platform/held_folder.h"

namespace {

const QString kCatalogPrefix = QStringLiteral("catalog-");

// Removes the temporary catalogues in `parent` that no running copy holds.
void sweepUnheld(const QString& parent) {
    const QFileInfoList entries = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !HeldFolder::isMadeName(entry.fileName(), kCatalogPrefix)) continue;
        // Removed while held here: no copy starts to use it meanwhile.
        if (const PosixFile held = HeldFolder::lockNow(entry.filePath())) QDir(entry.filePath()).removeRecursively();
    }
}

}  // namespace

std::unique_ptr<TemporaryCatalogFolder> TemporaryCatalogFolder::make() {
    const QString parent = DataFolder::fallbackFolder();
    if (parent.isEmpty() || !QDir().mkpath(parent)) return nullptr;
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    sweepUnheld(parent);
    // Those of runs that had no private folder of their own to make theirs in: each made its
    // own in the system's temporary folder, which goes once nothing in it is held.
    for (const QString& earlier : DataFolder::earlierFallbackFolders()) {
        sweepUnheld(earlier);
        if (QDir().rmdir(earlier)) QDir().rmdir(QFileInfo(earlier).path());
    }
    HeldFolder::Made made = HeldFolder::make(parent, kCatalogPrefix);
    if (made.path.isEmpty()) return nullptr;
    return std::unique_ptr<TemporaryCatalogFolder>(new TemporaryCatalogFolder(made.path, std::move(made.lock)));
}

TemporaryCatalogFolder::~TemporaryCatalogFolder() {
    // Removed while still held: no sweep of another copy takes it for a leftover half-way.
    QDir(path_).removeRecursively();
}
