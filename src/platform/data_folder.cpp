#include "platform/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "platform/error.h"
#include "platform/held_folder.h"
#include "platform/safe_save.h"

namespace {

const QString kNewPrefix = QStringLiteral("Vorlix ");
const QString kOldPrefix = QStringLiteral("Quorvane ");

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Copies one file whole (every byte checked, flushed to disk) with its permissions.
bool copyFile(const QString& from, const QString& to) {
    try {
        SafeSave::copy(from, to);
    } catch (const AppError&) {
        return false;
    }
    return QFile::setPermissions(to, QFileInfo(from).permissions());
}

// Copies the contents of folder `from` into the existing folder `to`, keeping symbolic
// links as links and the permissions of files and folders.
bool copyFolderContents(const QString& from, const QString& to) {
    const QDir source(from);
    const QFileInfoList entries =
        source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink()) {
            if (!QFile::link(entry.symLinkTarget(), target)) return false;
        } else if (entry.isDir()) {
            if (!QDir().mkdir(target) || !copyFolderContents(entry.filePath(), target)) return false;
            QFile::setPermissions(target, entry.permissions());
        } else if (!copyFile(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

bool renameInto(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Copies the older item to `result` through a temporary sibling in the same folder.
void copyOlderItem(const QString& older, const QString& result, const QString& parentDir, const QString& name) {
    const QFileInfo info(older);
    const QString pattern = parentDir + QStringLiteral("/.") + name + QStringLiteral(".copying-XXXXXX");
    if (info.isDir() && !info.isSymLink()) {
        QTemporaryDir temp(pattern);
        if (!temp.isValid() || !copyFolderContents(older, temp.path())) return;  // temp removes itself
        QFile::setPermissions(temp.path(), info.permissions());
        if (renameInto(temp.path(), result)) temp.setAutoRemove(false);
        return;
    }
    // A file is copied under a hidden name of its own and renamed into place (SafeSave).
    copyFile(older, result);
}

bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

const QString kFallbackName = QStringLiteral("/CadenzoFallback");
const QString kTemporaryBasePrefix = QStringLiteral("cadenzo-");

// This run's own folder in the temporary folder, made on first use and held until the run
// ends; none while there is a private runtime folder to use instead.
const HeldFolder::Made& freshTemporaryBase() {
    static const HeldFolder::Made made = HeldFolder::make(QDir::tempPath(), kTemporaryBasePrefix);
    return made;
}

}  // namespace

namespace DataFolder {

QString vorlixAppFolder(const QString& parentDir, const QString& name) {
    const QString result = parentDir + QLatin1Char('/') + name;
    if (name.startsWith(kNewPrefix) && !exists(result)) {
        const QString older = parentDir + QLatin1Char('/') + kOldPrefix + name.mid(kNewPrefix.size());
        if (exists(older)) copyOlderItem(older, result, parentDir, name);
    }
    return result;
}

QString defaultFolder() {
    const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return vorlixAppFolder(support, QStringLiteral("Vorlix Cadenzo"));
}

QString fallbackFolder() {
    static const QString base = []() -> QString {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (isPrivateFolder(runtime)) return QFile::decodeName(runtime);
        return freshTemporaryBase().path;
    }();
    if (base.isEmpty()) return QString();
    return base + kFallbackName;
}

QStringList earlierFallbackFolders() {
    const QString temporary = QDir::tempPath();
    QStringList found;
    for (const QString& name : QDir(temporary).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        const QString path = temporary + QLatin1Char('/') + name;
        if (!HeldFolder::isMadeName(name, kTemporaryBasePrefix) || !isPrivateFolder(QFile::encodeName(path))) continue;
        // This run's own folder is held too, through another descriptor. A folder let go is
        // never taken up again: a run makes a fresh one.
        if (HeldFolder::lockNow(path)) found.append(path + kFallbackName);
    }
    return found;
}

}  // namespace DataFolder
