// Database backups with pruning, the automatic backup at launch, restore and erase.
#include "store/catalog_backups.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>

#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

namespace {

constexpr qint64 kFewestBackupsKept = 3;

// The work a backup may take to be checked and read, in SQLite virtual-machine steps:
// a hundred times what a catalogue of its size needs (checking and reading one takes
// about 0.2 steps per byte of its file), yet finite for a file whose schema would make
// the reading endless.
constexpr std::int64_t kWorkPerByte = 20;
constexpr std::int64_t kWorkBase = 50'000'000;

// Whether the database holds an object of this type and name (names of SQL objects
// compare without regard to ASCII case).
QStringList schemaObjects(SQLiteDB& db, const char* type, const QString& name = {}) {
    Statement st =
        db.prepare(name.isEmpty() ? "SELECT name FROM sqlite_master WHERE type = ?;"
                                  : "SELECT name FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE;");
    st.bindText(1, QString::fromLatin1(type));
    if (!name.isEmpty()) st.bindText(2, name);
    QStringList names;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) names << st.columnText(0);
    if (rc != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QStringLiteral("sqlite_master"));
    return names;
}

QString objectType(SQLiteDB& db, const QString& name) {
    Statement st = db.prepare("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE;");
    st.bindText(1, name);
    const int rc = st.step();
    if (rc == SQLITE_ROW) return st.columnText(0);
    if (rc != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QStringLiteral("sqlite_master"));
    return {};
}

// File names compared by Unicode code points (not UTF-16 units), as the backup list sorts them.
bool codePointsGreater(const QString& a, const QString& b) {
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end());
}

}  // namespace

QString CatalogBackups::backupsFolder() const { return QDir(store_.folder()).filePath(QStringLiteral("Backups")); }

std::optional<QString> CatalogBackups::backupNow(const QString& reason) {
    const std::optional<BackupTicket> ticket = prepareBackup(reason);
    if (!ticket) return std::nullopt;
    try {
        store_.db().backup(ticket->path);
    } catch (const std::exception& error) {
        store_.report(error);
        return std::nullopt;
    }
    Prefs::setLastBackup(ticket->at);
    return finishBackup(*ticket);
}

std::optional<CatalogBackups::BackupTicket> CatalogBackups::prepareBackup(const QString& reason) {
    const QString folder = backupsFolder();
    if (!QDir().mkpath(folder)) {
        store_.report(StoreError(QStringLiteral("The backup folder “%1” could not be created.").arg(folder)));
        return std::nullopt;
    }
    const Date at = store_.now();
    const QString stamp = QLocale::c().toString(at.toQDateTime(), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    return BackupTicket{store_.dbPath(),
                        QDir(folder).filePath(QStringLiteral("Cadenzo_") + stamp + QLatin1Char('_') + reason +
                                              QStringLiteral(".sqlite")),
                        at.secondsSince1970};
}

void CatalogBackups::writeBackup(const BackupTicket& ticket) {
    SQLiteDB source(ticket.database);
    source.backup(ticket.path);
    // The settings file is written to disk: here, beside the copying, not on the main thread.
    Prefs::setLastBackup(ticket.at);
}

QString CatalogBackups::finishBackup(const BackupTicket& ticket) {
    pruneBackups();
    return ticket.path;
}

void CatalogBackups::pruneBackups() {
    const qint64 keep = std::max(kFewestBackupsKept, Prefs::backupsToKeep());
    const QStringList list = backupList();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (i >= keep) QFile::remove(list[i]);  // one that cannot be removed stays, silently
}

QStringList CatalogBackups::backupList() const {
    const QDir dir(backupsFolder());
    if (!dir.exists()) return {};
    QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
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

std::optional<Date> CatalogBackups::lastBackupDate() const {
    const double seconds = Prefs::lastBackup();
    if (seconds > 0) return Date::fromSeconds(seconds);
    return std::nullopt;
}

bool CatalogBackups::autoBackupDue() const {
    if (!Prefs::autoBackup() || store_.songs().empty()) return false;
    const double interval = double(Prefs::backupIntervalHours()) * 3600.0;
    return interval <= store_.now().secondsSince1970 - Prefs::lastBackup();
}

void CatalogBackups::autoBackupIfDue() {
    if (autoBackupDue()) backupNow(QStringLiteral("auto"));
}

void CatalogBackups::deleteAllRows() {
    forEachRecordType([&]<class R>() { store_.db().deleteAll<R>(); });
}

void CatalogBackups::guardUntrusted(SQLiteDB& db, const QString& fileName) {
    const QString path = db.path();
    db.limitWork(kWorkBase + kWorkPerByte * std::int64_t(QFileInfo(path).size()));
    {
        Statement probe = db.prepare("SELECT 1;");
        sqlite3* handle = sqlite3_db_handle(probe.get());
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    db.exec("PRAGMA trusted_schema=OFF;");

    // A catalogue backup: a meta table and real tables under the catalogue's names. An
    // empty file or another program's database opens as well, and would restore as an
    // empty catalogue once the missing tables were made; a view or trigger could run
    // any query while the copy is read.
    const auto refuse = [&](const QString& why) {
        throw StoreError(QStringLiteral("“%1” is not a catalog backup: %2.").arg(fileName, why));
    };
    if (!schemaObjects(db, "trigger").isEmpty()) refuse(QStringLiteral("it contains triggers"));
    bool anyTable = false;
    forEachRecordType([&]<class R>() {
        const QString type = objectType(db, QString::fromLatin1(R::table));
        if (!type.isEmpty() && type != QLatin1String("table"))
            refuse(QStringLiteral("“%1” is not a table").arg(QString::fromLatin1(R::table)));
        anyTable = anyTable || !type.isEmpty();
    });
    const QString meta = objectType(db, QStringLiteral("meta"));
    if (!meta.isEmpty() && meta != QLatin1String("table")) refuse(QStringLiteral("“meta” is not a table"));
    if (!anyTable) refuse(QStringLiteral("it holds none of the catalog's tables"));
    if (meta.isEmpty()) refuse(QStringLiteral("it has no meta table"));

    QStringList problems;
    Statement check = db.prepare("PRAGMA quick_check;");
    int rc;
    while ((rc = check.step()) == SQLITE_ROW) problems << check.columnText(0);
    if (rc != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QStringLiteral("PRAGMA quick_check;"));
    if (problems != QStringList{QStringLiteral("ok")})
        throw StoreError(QStringLiteral("The backup “%1” is damaged (%2).")
                             .arg(fileName, problems.mid(0, 3).join(QStringLiteral("; "))));
}

void CatalogBackups::restore(const QString& backupPath) { adoptRestore(readRestore(prepareRestore(backupPath))); }

CatalogBackups::RestoreTicket CatalogBackups::prepareRestore(const QString& backupPath) {
    return RestoreTicket{backupPath, store_.dbPath(), prepareBackup(QStringLiteral("before-restore")),
                         Prefs::currency()};
}

CatalogBackups::RestoredCatalog CatalogBackups::readRestore(const RestoreTicket& ticket) {
    const QString name = QFileInfo(ticket.backupPath).fileName();

    // A private copy first: the safety backup below prunes the folder and could
    // otherwise remove the very file being restored.
    QTemporaryDir temp;
    if (!temp.isValid()) throw StoreError(QStringLiteral("A temporary folder for the restore could not be created."));
    const QString copy = temp.filePath(QStringLiteral("restore.sqlite"));
    if (!QFile::copy(ticket.backupPath, copy))
        throw StoreError(QStringLiteral("The backup “%1” could not be read.").arg(name));
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The backup is untrusted input: checked and loaded before anything here changes.
    DeletedBundle bundle;
    try {
        const std::unique_ptr<CatalogStore> source(
            new CatalogStore(temp.path(), QStringLiteral("restore.sqlite"), CatalogStore::Untrusted{name}));
        bundle = source->everything();
    } catch (const StoreError&) {
        throw;
    } catch (const std::exception& error) {
        throw StoreError(QStringLiteral("The backup “%1” is not a usable catalog (%2).").arg(name, errorText(error)));
    }

    RestoredCatalog restored;
    restored.name = name;
    if (ticket.safety) {
        try {
            writeBackup(*ticket.safety);
            restored.safety = ticket.safety;
        } catch (const std::exception&) {
            // The restore goes on without it, as when its folder could not be made.
        }
    }

    // Erase and insert in one transaction: a failed insert leaves the catalogue as it was.
    SQLiteDB db(ticket.database);
    CatalogStore::bulkTransaction(db, [&] {
        forEachRecordType([&]<class R>() { db.deleteAll<R>(); });
        CatalogStore::writeBundle(db, bundle, {});
    });
    { const DeletedBundle written = std::move(bundle); }
    // The journal is copied into the database file here, not on the next save.
    try {
        db.exec("PRAGMA wal_checkpoint(PASSIVE);");
    } catch (...) {
    }
    restored.catalogue = CatalogStore::replacement(CatalogStore::readLists(nullptr, ticket.database), ticket.currency);
    return restored;
}

void CatalogBackups::adoptRestore(RestoredCatalog restored) {
    if (restored.safety) finishBackup(*restored.safety);
    store_.bundles_.clearUndo();
    store_.swapIn(std::move(restored.catalogue));
    store_.notify(QStringLiteral("Restored catalog from ") + restored.name);
}

void CatalogBackups::eraseEverything() {
    store_.db().transaction([&] { deleteAllRows(); });
    store_.bundles_.clearUndo();
    store_.reloadAll();
}
