// Which backups in a Backups folder are a catalogue's own, in what order they were made, and
// which of them a prune keeps.
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <mutex>
#include <stop_token>

#include "platform/parallel.h"
#include "platform/work_stopped.h"
#include "store/backup_files.h"
#include "store/backup_seal_file.h"
#include "store/catalog_backups.h"
#include "store/catalog_identity.h"
#include "store/catalog_store.h"
#include "store/pool_arrival.h"

namespace {

// File names compared by Unicode code points (not UTF-16 units).
bool codePointsGreater(const QString& a, const QString& b) {
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end());
}

// Moves a backup that is no longer whole, and its seal file, into "Damaged" inside its
// folder, under a name no file there has: kept for whoever can mend it, counted by no one.
// False when it could not be moved (it then stays, counted by no one all the same).
bool setAside(const QString& backup) {
    const QFileInfo file(backup);
    const QString folder = file.dir().filePath(QStringLiteral("Damaged"));
    if (BackupFiles::makeFolder(folder) != 0) return false;
    QString target = QDir(folder).filePath(file.fileName());
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = QDir(folder).filePath(file.completeBaseName() + QStringLiteral("_%1.").arg(n) + file.suffix());
    if (!QFile::rename(backup, target)) return false;
    QFile::rename(BackupSealFile::pathFor(backup), BackupSealFile::pathFor(target));
    return true;
}

void removeBackup(const QString& backup) {
    // One that cannot be removed stays, silently: it is counted again, and tried again.
    if (QFile::remove(backup)) QFile::remove(BackupSealFile::pathFor(backup));
}

}  // namespace

CatalogBackups::Catalogue CatalogBackups::catalogueAt(const QString& database, const QString& identity) {
    Catalogue catalogue;
    catalogue.identity = identity;
    const QFileInfo file(database);
    catalogue.file = file.canonicalFilePath();
    struct statx status {};
    if (::statx(AT_FDCWD, QFile::encodeName(database).constData(), AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME,
                &status) == 0) {
        catalogue.inode = std::uint64_t(status.stx_ino);
        if (status.stx_mask & STATX_BTIME)
            catalogue.bornNs = std::int64_t(status.stx_btime.tv_sec) * 1'000'000'000 + status.stx_btime.tv_nsec;
    }
    return catalogue;
}

bool CatalogBackups::ownedBy(const BackupStamp::Facts& facts, const Catalogue& catalogue) {
    if (catalogue.identity.isEmpty() || facts.catalogue != catalogue.identity || !facts.order) return false;
    if (!facts.catalogueFile.isEmpty() && facts.catalogueFile == catalogue.file) return true;
    // The same inode is the same file only when it was made at the same time: a copy made after
    // the catalogue's file was replaced may have its old number.
    return facts.catalogueInode != 0 && facts.catalogueInode == catalogue.inode &&
           (facts.catalogueBornNs == 0 || catalogue.bornNs == 0 || facts.catalogueBornNs == catalogue.bornNs);
}

std::vector<CatalogBackups::Listed> CatalogBackups::ownBackups() const {
    return ownIn(backupsFolder(), catalogueAt(store_.dbPath(), CatalogIdentity::of(store_.db())));
}

std::vector<CatalogBackups::Listed> CatalogBackups::ownIn(const QString& backupsFolder, const Catalogue& catalogue) {
    std::vector<Listed> own;
    for (Listed& backup : listIn(backupsFolder))
        if (backup.facts.good && ownedBy(backup.facts, catalogue)) own.push_back(std::move(backup));
    // In the order they were made, whatever the clock said; the count is the seal's own.
    std::stable_sort(own.begin(), own.end(),
                     [](const Listed& a, const Listed& b) { return *a.facts.order > *b.facts.order; });
    return own;
}

QStringList CatalogBackups::backupList() const { return backupsIn(backupsFolder()); }

QStringList CatalogBackups::backupsIn(const QString& folder) {
    QStringList paths;
    for (const Listed& backup : listIn(folder)) paths << backup.path;
    return paths;
}

std::vector<CatalogBackups::Listed> CatalogBackups::listIn(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists()) return {};
    std::vector<Listed> listed;
    // Only regular files named as the program names its backups: a file of the user's stays
    // theirs, and a folder or link under such a name is no backup.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (!info.isFile() || info.isSymLink() || !BackupFiles::isBackupName(info.fileName())) continue;
        BackupStamp::Facts facts = BackupStamp::read(info);
        // By when they were made, not by the local times in their names, which a change of
        // time zone puts out of order, nor by their files' times, which a copy changes.
        const Date at = facts.madeAt.value_or(BackupFiles::madeAt(info));
        listed.push_back({info.filePath(), at, std::move(facts)});
    }
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.at != b.at) return a.at > b.at;
        return codePointsGreater(QFileInfo(a.path).fileName(), QFileInfo(b.path).fileName());
    });
    return listed;
}

std::int64_t CatalogBackups::nextOrder(const QString& backupsFolder) {
    static std::mutex mutex;
    static std::int64_t handedOut = 0;
    std::int64_t last = 0;
    for (const Listed& backup : listIn(backupsFolder)) last = std::max(last, backup.facts.order.value_or(0));
    std::lock_guard lock(mutex);
    handedOut = std::max(handedOut, last) + 1;
    return handedOut;
}

QStringList CatalogBackups::pruneFor(const BackupTicket& ticket, const QString& justMade, std::stop_token stop) {
    QStringList setAsideNames;
    const QString folder = QFileInfo(ticket.path).absolutePath();
    // What killed backups, restores and saves left behind goes at every prune.
    if (!ticket.dataFolder.isEmpty()) BackupFiles::removeLeftovers(ticket.dataFolder, folder);
    if (ticket.catalogue.identity.isEmpty()) return setAsideNames;  // a catalogue that cannot say which it is owns none
    // The good ones as listed, and those changed since their seal too: a prune reads each
    // through before it counts it, and sets aside what no longer passes.
    std::vector<Listed> own;
    for (Listed& backup : listIn(folder))
        if (backup.facts.order && ownedBy(backup.facts, ticket.catalogue)) own.push_back(std::move(backup));
    std::stable_sort(own.begin(), own.end(),
                     [](const Listed& a, const Listed& b) { return *a.facts.order > *b.facts.order; });
    qsizetype kept = 0;
    try {
        for (const Listed& backup : own) {
            if (kept < ticket.keep) {
                // The one just made passed the full check a moment ago.
                if (backup.path == justMade || BackupStamp::stillWhole(backup.path, stop)) {
                    ++kept;
                } else if (setAside(backup.path)) {
                    setAsideNames << QFileInfo(backup.path).fileName();
                }
                continue;
            }
            if (stop.stop_requested()) break;
            removeBackup(backup.path);
        }
    } catch (const WorkStopped&) {
        // What was kept, set aside or removed stays so; the next backup prunes the rest.
    }
    return setAsideNames;
}

const CatalogBackups::Summary& CatalogBackups::summary() const {
    if (!summary_) {
        const Date now = store_.now();
        const std::vector<Listed> own = ownBackups();  // newest first
        Summary counted;
        counted.count = qsizetype(own.size());
        // A backup dated ahead of now (made while the clock ran ahead) is no recent one.
        for (const Listed& backup : own)
            if (backup.at <= now) {
                counted.newest = backup.at;
                break;
            }
        summary_ = counted;
    }
    return *summary_;
}

struct CatalogBackups::Verifying : PoolArrival {
    bool found = false;  // a backup was found to hold its sealed bytes
};

CatalogBackups::~CatalogBackups() {
    if (!verifying_) return;
    verifying_->stop.request_stop();
    verifying_->wait();
}

void CatalogBackups::verifyChanged() {
    if (verifying_) return;  // counted again when it ends
    // Only for a catalogue found whole: a start that does not open the user's changes nothing.
    if (store_.judging() || store_.recordsUnreadable() || store_.judgment_ == CatalogStore::Judgment::damaged) return;
    // Each version of a file once a run: one that no longer holds its bytes stays as it is.
    static QSet<QString> tried;
    const Catalogue catalogue = catalogueAt(store_.dbPath(), CatalogIdentity::of(store_.db()));
    QStringList changed;
    for (const Listed& backup : listIn(backupsFolder())) {
        if (backup.facts.good || !backup.facts.order || !ownedBy(backup.facts, catalogue)) continue;
        const std::optional<BackupSealFile::FileVersion> version = BackupSealFile::versionOf(backup.path);
        if (!version) continue;
        const QString key = backup.path + QLatin1Char('|') + QString::number(version->modifiedNs) + QLatin1Char('|') +
                            QString::number(version->inode) + QLatin1Char('|') + QString::number(version->bytes);
        if (!tried.contains(key)) {
            tried.insert(key);
            changed << backup.path;
        }
    }
    if (changed.isEmpty()) return;
    auto verifying = std::make_shared<Verifying>();
    verifying_ = verifying;
    Parallel::detach([this, verifying, changed] {
        bool found = false;
        try {
            for (const QString& path : changed) found = BackupStamp::stillWhole(path, verifying->stop.get_token()) || found;
        } catch (const WorkStopped&) {
        }
        verifying->found = found;
        verifying->arrive(&store_, [this, arrived = verifying.get()] {
            if (verifying_.get() == arrived) finishVerifying();
        });
    });
}

void CatalogBackups::finishVerifying() {
    if (!verifying_) return;
    const std::shared_ptr<Verifying> verifying = std::exchange(verifying_, nullptr);
    verifying->wait();
    if (!verifying->found) return;
    summary_.reset();
    emit store_.backupsChanged();
}
