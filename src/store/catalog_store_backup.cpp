// Database backups with pruning, the automatic backup at launch, restore and erase.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>

#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

namespace {

// Settings key for the time of the last successful backup; backupNow writes it and
// lastBackupSeconds reads it.
const QString kLastBackupKey = QStringLiteral("lastBackup");
// Floor for pruning: the newest three backups stay, however low the preference is set.
constexpr qint64 kFewestBackupsKept = 3;

// Seconds since 1970 of the last successful backup; 0 when none was recorded.
double lastBackupSeconds() {
    const QVariant value = QSettings().value(kLastBackupKey);
    if (!value.isValid()) return 0;
    bool ok = false;
    const double seconds =
        value.typeId() == QMetaType::QString ? QLocale::c().toDouble(value.toString(), &ok) : value.toDouble(&ok);
    // A failed parse, NaN or infinity gives 0, which callers take as "no backup recorded", so an
    // automatic backup becomes due at once.
    return ok && std::isfinite(seconds) ? seconds : 0;
}

// File names compared by Unicode code points (not UTF-16 units), as the backup list sorts them.
bool codePointsGreater(const QString& a, const QString& b) {
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    // The arguments are swapped, so this is true when a sorts after b; sorting with it puts names,
    // and so their embedded timestamps, newest first.
    return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end());
}

}  // namespace

std::optional<QString> CatalogStore::backupNow(const QString& reason) {
    const QString folder = backupsFolder();
    if (!QDir().mkpath(folder)) {
        report(StoreError(QStringLiteral("The backup folder “%1” could not be created.").arg(folder)));
        return std::nullopt;
    }
    // The C locale keeps the digits ASCII whatever the user's locale is, and the stamp leads the
    // variable part of the name, so names sort chronologically.
    const QString stamp = QLocale::c().toString(now().toQDateTime(), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString path = QDir(folder).filePath(QStringLiteral("Cadenzo_") + stamp + QLatin1Char('_') + reason +
                                               QStringLiteral(".sqlite"));
    try {
        // On failure nothing is recorded or pruned, and the previous backup time stays.
        db_->backup(path);
    } catch (const std::exception& error) {
        report(error);
        return std::nullopt;
    }
    QSettings settings;
    // sync() writes the setting out at once, so the new time survives a crash soon after.
    settings.setValue(kLastBackupKey, now().secondsSince1970);
    settings.sync();
    // Pruning runs after the new file exists, so the new file counts among those kept.
    pruneBackups();
    return path;
}

void CatalogStore::pruneBackups() {
    // Example: a preference of 1 keeps 3 backups; a preference of 10 keeps 10.
    const qint64 keep = std::max(kFewestBackupsKept, Prefs::backupsToKeep());
    const QStringList list = backupList();
    // The list is newest first, so every index from keep on is older. With keep 3 and five files,
    // indexes 3 and 4 are removed.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (i >= keep) QFile::remove(list[i]);  // one that cannot be removed stays, silently
}

QStringList CatalogStore::backupList() const {
    const QDir dir(backupsFolder());
    if (!dir.exists()) return {};
    QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // suffix() is the text after the last dot and is compared case-sensitively, so "x.SQLITE" is
    // left out.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QFileInfo& info) { return info.suffix() != QLatin1String("sqlite"); }),
                  entries.end());
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return codePointsGreater(a.fileName(), b.fileName());
    });
    QStringList paths;
    paths.reserve(entries.size());
    for (const QFileInfo& info : entries) paths << info.filePath();
    return paths;
}

std::optional<Date> CatalogStore::lastBackupDate() const {
    const double seconds = lastBackupSeconds();
    // Zero or a negative value, including an unreadable setting, means no date.
    if (seconds > 0) return Date::fromSeconds(seconds);
    return std::nullopt;
}

void CatalogStore::autoBackupIfDue() {
    // Nothing is backed up while there are no songs, even if other records exist.
    if (!Prefs::autoBackup() || songs_.empty()) return;
    const double interval = double(Prefs::backupIntervalHours()) * 3600.0;
    // Example: with a 24-hour interval (86400 s) and the last backup 90000 s ago, a backup runs.
    // With none recorded, the difference is the full seconds since 1970, so a backup is due.
    if (interval <= now().secondsSince1970 - lastBackupSeconds()) backupNow(QStringLiteral("auto"));
}

// Both callers run this inside one transaction, so the eight tables are cleared together or not at
// all.
void CatalogStore::deleteAllRows() {
    db_->deleteAll<Song>();
    db_->deleteAll<Credit>();
    db_->deleteAll<Release>();
    db_->deleteAll<ReleaseTrack>();
    db_->deleteAll<SampleClearance>();
    db_->deleteAll<SyncDeal>();
    db_->deleteAll<RoyaltyEntry>();
    db_->deleteAll<FileLink>();
}

void CatalogStore::restore(const QString& backupPath) {
    const QString name = QFileInfo(backupPath).fileName();

    // A private copy first: the safety backup below prunes the folder and could
    // otherwise remove the very file being restored.
    QTemporaryDir temp;
    // Throwing here leaves the catalogue and the backup folder untouched.
    if (!temp.isValid()) throw StoreError(QStringLiteral("A temporary folder for the restore could not be created."));
    const QString copy = temp.filePath(QStringLiteral("restore.sqlite"));
    if (!QFile::copy(backupPath, copy))
        throw StoreError(QStringLiteral("The backup “%1” could not be read.").arg(name));
    // QFile::copy carries over the source's permissions; owner read and write make the copy usable
    // whatever they were.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The backup is untrusted input: checked and loaded before anything here changes.
    DeletedBundle bundle;
    try {
        // This store lives only inside the try block, so it is destroyed before temp removes the
        // folder holding its file.
        const CatalogStore source(temp.path(), QStringLiteral("restore.sqlite"), Untrusted{});
        bundle = source.everything();
    } catch (const StoreError&) {
        // A StoreError already carries text for the user and passes through unchanged; any other
        // exception is wrapped with the backup's name.
        throw;
    } catch (const std::exception& error) {
        throw StoreError(
            QStringLiteral("The backup “%1” is not a usable catalog (%2).").arg(name, errorText(error)));
    }

    backupNow(QStringLiteral("before-restore"));  // a failure shows its toast; the restore goes on

    // Erase and insert in one transaction: a failed insert leaves the catalogue as it was.
    bulkTransaction([&] {
        deleteAllRows();
        writeBundle(bundle, true);
    });
    // The undo history describes the catalogue that was just replaced, so it is dropped.
    undoStack_.clear();
    emit undoStackChanged();
    emit changed();
    try {
        // The database already holds the restored rows at this point; a failed reload is reported,
        // and the success notice is skipped.
        besideCheckpoint([this] { loadAll(); });
    } catch (const std::exception& error) {
        report(error);
        return;
    }
    notify(QStringLiteral("Restored catalog from ") + name);
}

void CatalogStore::eraseEverything() {
    // A throw propagates to the caller before the undo stack or memory is touched.
    db_->transaction([&] { deleteAllRows(); });
    undoStack_.clear();
    emit undoStackChanged();
    emit changed();
    reloadAll();
}

DeletedBundle CatalogStore::everything() const {
    // These are the in-memory lists as they stand at the call, returned under the label "catalog".
    return DeletedBundle{
        songs_, credits_, tracks_, samples_, syncDeals_, royalties_, files_, releases_, QStringLiteral("catalog")};
}
