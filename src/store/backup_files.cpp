// Names of backups, the working folder of restores, and the leftovers of killed ones.
#include "store/backup_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/safe_save.h"
#include "store/database_copy.h"
#include "store/failure_text.h"

namespace {

const QDateTime kProcessStart = QDateTime::currentDateTimeUtc();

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

}  // namespace

namespace BackupFiles {

QString uniquePath(const QString& folder, const QString& stamp, const QString& reason) {
    // Names handed out but perhaps not written yet: two backups prepared in one second
    // are written later, each on a thread of its own.
    static std::mutex mutex;
    static QSet<QString> handedOut;
    const QDir dir(folder);
    const QString stem = QStringLiteral("Cadenzo_") + stamp + QLatin1Char('_') + reason;
    std::lock_guard lock(mutex);
    for (int n = 1;; ++n) {
        const QString path = dir.filePath(stem + (n == 1 ? QString() : QLatin1Char('_') + QString::number(n)) +
                                          QStringLiteral(".sqlite"));
        if (handedOut.contains(path) || QFileInfo::exists(path)) continue;
        handedOut.insert(path);
        return path;
    }
}

int makeFolder(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    return error.value();
}

WorkingCopyFolder::WorkingCopyFolder(const QString& dataFolder) {
    const QString parent = workingFolder(dataFolder);
    const auto refuse = [&](int error) {
        throw FailureText::failed(
            QStringLiteral(
                "The backup was not restored: its working folder couldn't be made in “%1”. Nothing was changed.")
                .arg(QDir::toNativeSeparators(dataFolder)),
            error);
    };
    if (const int error = makeFolder(parent); error != 0) refuse(error);
    QByteArray pattern = QFile::encodeName(parent) + "/restore-XXXXXX";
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
    for (const QFileInfo& entry : QDir(backupsFolder).entryInfoList(filters, QDir::NoSort))
        if (DatabaseCopy::isTemporaryName(entry.fileName()) && entry.isFile() && changedBefore(entry, olderThan))
            QFile::remove(entry.filePath());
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
