// The seal of a backup, written as it is made and read back, remembered per file.
#include "store/backup_stamp.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <cstdint>
#include <mutex>
#include <string>
#include <tuple>

#include "store/catalog_file.h"
#include "store/catalog_identity.h"
#include "store/database_copy.h"
#include "store/sqlite_db.h"

namespace {

const char* const kMadeAtKey = "backup_made_at";

// What identifies one version of a file: a file written again or replaced has another.
struct FileVersion {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

std::optional<FileVersion> versionOf(const QString& path) {
    struct stat status {};
    // Only a regular file is read: opening a pipe would wait for a writer.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileVersion{std::int64_t(status.st_size),
                       std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                       std::uint64_t(status.st_ino), std::uint64_t(status.st_dev)};
}

// Whether the file is as long as its header says (a copy cut short since is not).
bool asLongAsItsPages(const QString& path, std::int64_t size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::optional<std::int64_t> length = DatabaseCopy::lengthInHeader(fd);
    ::close(fd);
    return length && size >= *length;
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

BackupStamp::Facts readFacts(const QString& path, std::int64_t size) {
    BackupStamp::Facts facts;
    const ReadOnly db(path);
    // Only a real table is read: a view could run any query.
    if (db.text("SELECT type FROM sqlite_master WHERE name = ?;", CatalogIdentity::table) != QStringLiteral("table"))
        return facts;
    const std::string value = std::string("SELECT value FROM ") + CatalogIdentity::table + " WHERE key = ?;";
    facts.catalogue = db.text(value.c_str(), CatalogIdentity::identityKey).value_or(QString());
    if (const std::optional<QString> made = db.text(value.c_str(), kMadeAtKey)) {
        bool number = false;
        const double seconds = made->toDouble(&number);
        if (number) facts.madeAt = Date::fromSeconds(seconds);
    }
    facts.good = facts.madeAt && asLongAsItsPages(path, size);
    return facts;
}

}  // namespace

namespace BackupStamp {

void seal(const QString& copy, const Date& madeAt, std::stop_token stop) {
    CatalogFile::requireWhole(copy, CatalogFile::Check::full, stop);
    SQLiteDB db(copy, SQLiteDB::Use::oneThread);
    db.stopWhen(std::move(stop));
    // A file of its own, with the rollback journal and every commit on disk.
    db.exec("PRAGMA journal_mode=DELETE;");
    db.exec("PRAGMA synchronous=FULL;");
    CatalogIdentity::setValue(db, kMadeAtKey, QString::number(madeAt.secondsSince1970, 'f', 3));
}

Facts read(const QFileInfo& file) {
    static std::mutex mutex;
    static QHash<QString, std::pair<FileVersion, Facts>> known;
    const QString path = file.absoluteFilePath();
    const std::optional<FileVersion> version = versionOf(path);
    if (!version) return {};
    {
        std::lock_guard lock(mutex);
        const auto found = known.constFind(path);
        if (found != known.cend() && found->first == *version) return found->second;
    }
    const Facts facts = readFacts(path, version->size);
    // Read again when it changed meanwhile: what was read may be of either version.
    if (versionOf(path) == version) {
        std::lock_guard lock(mutex);
        known.insert(path, {*version, facts});
    }
    return facts;
}

}  // namespace BackupStamp
