// Names of backups, the working folder of restores, and the leftovers of killed ones.
#include "store/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/safe_save.h"
#include "store/backup_seal_file.h"
#include "store/database_copy.h"
#include "store/failure_text.h"

namespace {

const QDateTime kProcessStart = QDateTime::currentDateTimeUtc();

const QString kBackupPrefix = QStringLiteral("Cadenzo_");
const QString kStampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// The local times of any two places on Earth lie at most this far apart (UTC-12 to UTC+14).
constexpr double kWidestZoneGap = 26 * 3600;

// The date and time of a backup's name, as written (no time zone); none for a file not
// named as backups are.
std::optional<std::pair<QDate, QTime>> nameStampOf(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(
        "^Cadenzo_(\\d{4}-\\d\\d-\\d\\d)_(\\d\\d-\\d\\d-\\d\\d)_[a-z]+(?:-[a-z]+)*(?:_[1-9]\\d*)?\\.sqlite$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HH-mm-ss"));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return std::pair{date, time};
}

bool changedBefore(const QFileInfo& entry, const QDateTime& olderThan) { return entry.lastModified() < olderThan; }

void removeEntry(const QFileInfo& entry) {
    if (entry.isDir() && !entry.isSymLink())
        QDir(entry.filePath()).removeRecursively();
    else
        QFile::remove(entry.filePath());
}

// The hidden files of saves killed half-way in the folders directly inside `parent` (never
// through a link, nowhere deeper).
void removeSaveLeftoversInside(const QString& parent, const QDateTime& olderThan) {
    for (const QFileInfo& folder :
         QDir(parent).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort))
        if (!folder.isSymLink()) SafeSave::removeLeftovers(folder.filePath(), olderThan);
}

// Whether two files hold the same bytes; a file that is not there (or cannot be read) holds none.
bool sameBytes(const QString& a, const QString& b) {
    QFile x(a), y(b);
    const qint64 size = x.open(QIODevice::ReadOnly) ? x.size() : 0;
    if ((y.open(QIODevice::ReadOnly) ? y.size() : 0) != size) return false;
    constexpr qint64 kChunk = 1 << 20;
    for (qint64 done = 0; done < size; done += kChunk) {
        const QByteArray part = x.read(kChunk);
        if (part.isEmpty() || part != y.read(kChunk)) return false;
    }
    return true;
}

}  // namespace

namespace BackupFiles {

QString stampOf(const Date& at) { return QLocale::c().toString(at.toQDateTime(), kStampFormat); }

QString uniquePath(const QString& folder, const QString& stamp, const QString& reason) {
    // Names handed out but perhaps not written yet: two backups prepared in one second
    // are written later, each on a thread of its own.
    static std::mutex mutex;
    static QSet<QString> handedOut;
    const QDir dir(folder);
    const QString stem = kBackupPrefix + stamp + QLatin1Char('_') + reason;
    std::lock_guard lock(mutex);
    for (int n = 1;; ++n) {
        const QString path = dir.filePath(stem + (n == 1 ? QString() : QLatin1Char('_') + QString::number(n)) +
                                          QStringLiteral(".sqlite"));
        if (handedOut.contains(path) || QFileInfo::exists(path)) continue;
        handedOut.insert(path);
        return path;
    }
}

bool isBackupName(const QString& fileName) { return nameStampOf(fileName).has_value(); }

void setMadeAt(const QString& path, const Date& at) {
    double whole = 0;
    const double fraction = std::modf(at.secondsSince1970, &whole);
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(whole), long(std::lround(fraction * 1e9)) % 1'000'000'000}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

Date madeAt(const QFileInfo& backup) {
    const Date modified = Date::fromQDateTime(backup.lastModified());
    const std::optional<std::pair<QDate, QTime>> stamp = nameStampOf(backup.fileName());
    if (!stamp) return modified;
    QDateTime named(stamp->first, stamp->second);                                   // local time, as it was written
    if (!named.isValid()) named = QDateTime(stamp->first, stamp->second, Qt::UTC);  // in a gap of this zone
    const Date fromName = Date::fromQDateTime(named);
    return std::abs(modified.secondsSince(fromName)) <= kWidestZoneGap ? modified : fromName;
}

std::optional<QString> copyIn(const QString& folder, const QString& file, const QString& journal) {
    const qint64 size = QFileInfo(file).size();
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (entry.size() == size && !entry.fileName().endsWith(QLatin1String("-wal")) &&
            sameBytes(entry.filePath(), file) && sameBytes(entry.filePath() + QStringLiteral("-wal"), journal))
            return entry.filePath();
    return std::nullopt;
}

int makeFolder(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    return error.value();
}

WorkingCopyFolder::WorkingCopyFolder(const QString& dataFolder, const QString& notDone) {
    const QString parent = workingFolder(dataFolder);
    const auto refuse = [&](int error) {
        throw FailureText::failed(notDone + QStringLiteral(": its working folder couldn't be made in “%1”. Nothing was "
                                                           "changed.")
                                                .arg(QDir::toNativeSeparators(dataFolder)),
                                  error);
    };
    if (const int error = makeFolder(parent); error != 0) refuse(error);
    QByteArray pattern = QFile::encodeName(parent) + "/work-XXXXXX";
    if (!::mkdtemp(pattern.data())) refuse(errno);
    path_ = QFile::decodeName(pattern);
}

WorkingCopyFolder::~WorkingCopyFolder() {
    QDir(path_).removeRecursively();
    // The working folder goes too once no other restore uses it (rmdir leaves a folder
    // that is not empty).
    QDir().rmdir(QFileInfo(path_).absolutePath());
}

QString workingFolder(const QString& dataFolder) { return QDir(dataFolder).filePath(QStringLiteral(".cadenzo-work")); }

QDateTime processStart() { return kProcessStart; }

void removeLeftovers(const QString& dataFolder, const QString& backupsFolder, const QDateTime& olderThan) {
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& entry : QDir(backupsFolder).entryInfoList(filters, QDir::NoSort)) {
        if (!entry.isFile() || entry.isSymLink() || !changedBefore(entry, olderThan)) continue;
        // A seal file whose backup is gone (a prune killed between the two removals, a backup
        // killed before its name was given) says nothing of any file there.
        const bool orphanSeal = BackupSealFile::isSealFileName(entry.fileName()) &&
                                !QFileInfo::exists(QDir(backupsFolder).filePath(BackupSealFile::backupNameOf(entry.fileName())));
        if (DatabaseCopy::isTemporaryName(entry.fileName()) || orphanSeal) QFile::remove(entry.filePath());
    }
    const QString working = workingFolder(dataFolder);
    for (const QFileInfo& entry : QDir(working).entryInfoList(filters, QDir::NoSort))
        if (changedBefore(entry, olderThan)) removeEntry(entry);
    QDir().rmdir(working);  // only when empty
    // The hidden files of saves killed half-way, in the data folder and the folders of
    // its own files (the batch logs, the tag backups), and in the folders inside the
    // backups' (where a restore keeps a damaged catalogue, a copy as large as it): only
    // under the name the safe save gives them, nowhere deeper.
    SafeSave::removeLeftovers(dataFolder, olderThan);
    removeSaveLeftoversInside(dataFolder, olderThan);
    removeSaveLeftoversInside(backupsFolder, olderThan);
}

}  // namespace BackupFiles
