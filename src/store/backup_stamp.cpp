// The seal of a backup, written as it is made and read back, remembered per file.
#include "store/backup_stamp.h"

#include <sqlite3.h>

#include <QFile>
#include <QHash>
#include <mutex>
#include <string>
#include <utility>

#include "platform/work_stopped.h"
#include "store/backup_files.h"
#include "store/catalog_file.h"
#include "store/catalog_identity.h"
#include "store/database_header.h"
#include "store/db_error.h"
#include "store/sqlite_db.h"

namespace {

const char* const kMadeAtKey = "backup_made_at";
const char* const kOrderKey = "backup_order";
const char* const kCatalogueFileKey = "backup_of_file";
const char* const kCatalogueInodeKey = "backup_of_inode";
const char* const kCatalogueBornKey = "backup_of_born_ns";

// Whether the file is exactly as long as its header says (a copy cut short since is not, nor
// one that something was added to).
bool asLongAsItsPages(const QString& path, std::int64_t size) {
    const std::optional<DatabaseHeader::Start> start = DatabaseHeader::read(path);
    const std::optional<std::int64_t> length = start ? DatabaseHeader::lengthIn(start->header) : std::nullopt;
    return length && size == *length;
}

// A read-only connection, closed on every way out, that runs nothing the file's schema holds.
struct ReadOnly {
    sqlite3* handle = nullptr;
    explicit ReadOnly(const QString& path) {
        const QByteArray file = QFile::encodeName(path);
        if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    ~ReadOnly() { sqlite3_close(handle); }
    // The first column of the first row, with one text bound; none on any failure.
    std::optional<QString> text(const char* sql, const QByteArray& bound) const {
        sqlite3_stmt* st = nullptr;
        std::optional<QString> value;
        if (handle && sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return value;
    }
};

// What the seal says, read from the file's bytes.
BackupStamp::Facts readSeal(const QString& path, std::int64_t size) {
    BackupStamp::Facts facts;
    const ReadOnly db(path);
    // Only a real table is read: a view could run any query.
    if (db.text("SELECT type FROM sqlite_master WHERE name = ?;", CatalogIdentity::table) != QStringLiteral("table"))
        return facts;
    const std::string sql = std::string("SELECT value FROM ") + CatalogIdentity::table + " WHERE key = ?;";
    const auto value = [&](const char* key) { return db.text(sql.c_str(), key); };
    facts.catalogue = value(CatalogIdentity::identityKey).value_or(QString());
    if (const std::optional<QString> made = value(kMadeAtKey)) {
        bool number = false;
        const double seconds = made->toDouble(&number);
        if (number) facts.madeAt = Date::fromSeconds(seconds);
    }
    if (const std::optional<QString> order = value(kOrderKey)) {
        bool number = false;
        const qlonglong count = order->toLongLong(&number);
        if (number) facts.order = count;
    }
    facts.catalogueFile = value(kCatalogueFileKey).value_or(QString());
    facts.catalogueInode = value(kCatalogueInodeKey).value_or(QString()).toULongLong();
    facts.catalogueBornNs = value(kCatalogueBornKey).value_or(QString()).toLongLong();
    facts.good = facts.madeAt && facts.order && asLongAsItsPages(path, size);
    return facts;
}

// The hash of the backup's bytes as they are now, with the version of its file.
BackupSealFile::Record hashNow(const QString& file, std::stop_token stop) {
    const std::optional<BackupSealFile::FileVersion> version = BackupSealFile::versionOf(file);
    const std::optional<QString> hash = BackupSealFile::hashOf(file, stop);
    if (!version || !hash || BackupSealFile::versionOf(file) != version)
        throw DBError::sql(QStringLiteral("The backup could not be read back."), QStringLiteral("seal"), SQLITE_IOERR);
    return BackupSealFile::Record{*hash, *version};
}

}  // namespace

namespace BackupStamp {

BackupSealFile::Record seal(const QString& copy, const Seal& seal, std::stop_token stop) {
    CatalogFile::requireWhole(copy, CatalogFile::Check::full, stop);
    {
        SQLiteDB db(copy, SQLiteDB::Use::oneThread);
        db.stopWhen(stop);
        // A file of its own, with the rollback journal and every commit on disk.
        db.exec("PRAGMA journal_mode=DELETE;");
        db.exec("PRAGMA synchronous=FULL;");
        db.transaction([&] {
            CatalogIdentity::setValue(db, kMadeAtKey, QString::number(seal.madeAt.secondsSince1970, 'f', 3));
            CatalogIdentity::setValue(db, kOrderKey, QString::number(seal.order));
            CatalogIdentity::setValue(db, kCatalogueFileKey, seal.catalogueFile);
            CatalogIdentity::setValue(db, kCatalogueInodeKey, QString::number(seal.catalogueInode));
            CatalogIdentity::setValue(db, kCatalogueBornKey, QString::number(seal.catalogueBornNs));
        });
    }
    // The time it counts by for whoever looks at the files; then its bytes as they stay.
    BackupFiles::setMadeAt(copy, seal.madeAt);
    return hashNow(copy, stop);
}

Facts read(const QFileInfo& file) {
    static std::mutex mutex;
    static QHash<QString, std::pair<BackupSealFile::FileVersion, Facts>> known;
    const QString path = file.absoluteFilePath();
    const std::optional<BackupSealFile::FileVersion> version = BackupSealFile::versionOf(path);
    if (!version) return {};
    std::optional<Facts> facts;
    {
        std::lock_guard lock(mutex);
        const auto found = known.constFind(path);
        if (found != known.cend() && found->first == *version) facts = found->second;
    }
    if (!facts) {
        facts = readSeal(path, version->bytes);
        // Kept only when it did not change meanwhile: what was read may be of either version.
        if (BackupSealFile::versionOf(path) == version) {
            std::lock_guard lock(mutex);
            known.insert(path, {*version, *facts});
        }
    }
    // Still the file whose bytes its seal file hashed: nothing wrote, copied or touched it since.
    const std::optional<BackupSealFile::Record> sealFile = BackupSealFile::read(path);
    facts->good = facts->good && sealFile && sealFile->version == *version;
    return *facts;
}

bool stillWhole(const QString& path, std::stop_token stop) {
    const std::optional<BackupSealFile::FileVersion> version = BackupSealFile::versionOf(path);
    if (!version) return false;
    const std::optional<BackupSealFile::Record> sealFile = BackupSealFile::read(path);
    const std::optional<QString> hash = BackupSealFile::hashOf(path, stop);
    if (!hash) return false;
    if (sealFile) {
        // Bytes other than those sealed hold what the catalogue never held, even where they
        // keep SQLite's structure (noise over the text of a record passes its check).
        if (*hash != sealFile->sha256) return false;
    } else {
        // Its seal file lost: the full check says whether it still restores.
        try {
            CatalogFile::requireWhole(path, CatalogFile::Check::full, stop);
        } catch (const WorkStopped&) {
            throw;
        } catch (const std::exception&) {
            return false;
        }
    }
    // Its seal file names the file as it is now (copied or touched since, or its seal file
    // made anew), when it did not change while it was read: listed as good again.
    if ((!sealFile || sealFile->version != *version) && BackupSealFile::versionOf(path) == version) {
        try {
            BackupSealFile::write(path, BackupSealFile::Record{*hash, *version});
        } catch (const std::exception&) {
            // Counted again once a later prune can write it.
        }
    }
    return true;
}

}  // namespace BackupStamp
