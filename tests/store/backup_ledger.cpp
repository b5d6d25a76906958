/*
 * Records which backup files in one folder were made for which catalogue, and later checks that
 * the last ones recorded are still on disk with their bytes. made() compares the folder's backup
 * names against a set taken before, hashing each new file and appending it to its catalogue's
 * order. forget(), damaged(), prunedFor() and pruneMayBeUndone() then adjust each record's damaged
 * and mayStillCount flags. lost() walks each catalogue's records and also checks the folders and
 * files placed by addUsersOwn().
 */
#include "backup_ledger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "store/backup_files.h"

namespace {

// The hash of the file's bytes; empty when it cannot be read.
QByteArray hashOfFile(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A failed open and a failed read both give an empty hash.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return {};
    return hash.result();
}

}  // namespace

std::set<QString> BackupLedger::namesNow() const {
    std::set<QString> names;
    // Hidden entries are listed too, so only isBackupName decides what counts; QDir::Files leaves
    // directories out.
    for (const QFileInfo& entry : QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden))
        if (BackupFiles::isBackupName(entry.fileName())) names.insert(entry.fileName());
    return names;
}

QStringList BackupLedger::made(const std::set<QString>& before, const QString& catalogue,
                               const drawn_songs::Songs& songs) {
    QStringList paths;
    for (const QString& name : namesNow()) {
        const QString path = folder_ + QLatin1Char('/') + name;
        // A name present before the step, or already recorded, is skipped, so calling this twice
        // records nothing twice. Names come from a std::set, so one call appends its new paths in
        // name order.
        if (before.contains(name) || backups_.contains(path)) continue;
        backups_[path] = Made{catalogue, songs, hashOfFile(path)};
        order_[catalogue] << path;
        made_.push_back(path);
        paths << path;
    }
    return paths;
}

void BackupLedger::forget(const QString& path) {
    const auto found = backups_.find(path);
    if (found == backups_.end()) return;
    order_[found->second.catalogue].removeAll(path);
    std::erase(made_, path);
    backups_.erase(found);
    wholeAt_.erase(path);
}

bool BackupLedger::holdsItsBytes(const QString& path) const {
    const auto found = backups_.find(path);
    if (found == backups_.end()) return false;
    const std::optional<BackupSealFile::FileVersion> version = BackupSealFile::versionOf(path);
    if (!version) return false;
    // A file the test damaged keeps no version it was once found whole at.
    const auto known = wholeAt_.find(path);
    // A version already proven whole, on a record not marked damaged, skips hashing. Otherwise the
    // file is hashed, and on a match its version is remembered for the next call.
    if (!found->second.damaged && known != wholeAt_.end() && known->second == *version) return true;
    if (hashOfFile(path) != found->second.hash) return false;
    wholeAt_[path] = *version;
    return true;
}

void BackupLedger::damaged(const QString& path, bool versionKept) {
    Made& backup = backups_.at(path);
    backup.damaged = true;
    backup.mayStillCount = versionKept;
    // Dropping the remembered version makes the next holdsItsBytes call hash the file again.
    wholeAt_.erase(path);
}

bool BackupLedger::mayStillCount(const QString& path) const {
    const auto found = backups_.find(path);
    return found != backups_.end() && found->second.mayStillCount;
}

void BackupLedger::prunedFor(const QString& catalogue) {
    for (const QString& path : order_[catalogue]) backups_.at(path).mayStillCount = false;
}

void BackupLedger::pruneMayBeUndone() {
    // Only damaged records whose file is still there get mayStillCount back; undamaged records
    // keep what prunedFor set.
    for (auto& [path, backup] : backups_)
        if (backup.damaged && QFileInfo(path).isFile()) backup.mayStillCount = true;
}

std::vector<QString> BackupLedger::undamaged() const {
    std::vector<QString> paths;
    for (const QString& path : made_)
        if (!backups_.at(path).damaged) paths.push_back(path);
    return paths;
}

void BackupLedger::addUsersOwn() {
    const QStringList folders{QStringLiteral("Old mixes"), QStringLiteral("Cadenzo_2031-01-01_10-00-00_auto.sqlite")};
    const QStringList files{QStringLiteral("Notes about these backups.txt"), QStringLiteral("Old mixes/take 1.txt")};
    for (const QString& name : folders) QDir().mkpath(folder_ + QLatin1Char('/') + name);
    for (const QString& name : files) {
        QFile file(folder_ + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly)) file.write("the user's own, " + name.toUtf8());
    }
    const catalogue_files::Tree now = catalogue_files::treeOf(folder_);
    // Folders are keyed with a trailing slash and no bytes, which lost() reads as: must be a
    // directory and not a symlink.
    for (const QString& name : folders) usersOwn_[name + QLatin1Char('/')] = {};
    // A file missing from the tree is expected to read back empty.
    for (const QString& name : files) usersOwn_[name] = now.contains(name) ? now.at(name) : QByteArray();
}

QStringList BackupLedger::lost() {
    QStringList gone;
    for (auto& [catalogue, paths] : order_) {
        int kept = 0;
        QStringList pruned;
        // Walks from the last recorded path backwards. With keep_ 3 and five undamaged records,
        // the last three must be present and whole, and the first two may be gone.
        for (auto path = paths.crbegin(); path != paths.crend(); ++path) {
            const bool there = QFileInfo(*path).isFile();
            if (kept == keep_) {
                // Beyond those kept: a prune may have removed it, for good. A backup damaged
                // since does not bring it back.
                if (!there) pruned << *path;
                continue;
            }
            // Damaged records are passed over without counting toward keep_, so an older whole
            // backup takes their place among those checked.
            if (backups_.at(*path).damaged) continue;
            ++kept;
            if (!there)
                gone << *path;
            else if (!holdsItsBytes(*path))
                gone << *path + QStringLiteral(" (its bytes changed)");
        }
        // Removed after the walk rather than during it, so the reverse iterators stay valid; a
        // pruned path is then never reported again.
        for (const QString& path : std::as_const(pruned)) paths.removeAll(path);
    }
    // Only the user's own, not every backup's bytes, step after step.
    for (const auto& [path, bytes] : usersOwn_) {
        const QString full = folder_ + QLatin1Char('/') + path;
        QFile file(full);
        const bool same = path.endsWith(QLatin1Char('/'))
                              ? QFileInfo(full).isDir() && !QFileInfo(full.chopped(1)).isSymLink()
                              : !QFileInfo(full).isSymLink() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
        if (!same) gone << full;
    }
    return gone;
}
