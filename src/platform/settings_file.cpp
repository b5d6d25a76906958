#include "platform/settings_file.h"

#include <unistd.h>

#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/free_space.h"
#include "platform/ini_text.h"
#include "platform/posix_file.h"
#include "platform/safe_save.h"
#include "platform/system_error_text.h"

namespace {

// Why the last save on this thread failed (an errno value), for sync() to tell.
thread_local int lastSaveError = 0;

// Always true: Qt drops every value a custom reader returns with false, and the next save
// would then write the file without them. A malformed line (written by hand) is passed
// over, as Qt's own INI reader passes over it.
bool readSettings(QIODevice& device, QSettings::SettingsMap& map) {
    IniText::read(device.readAll(), map);
    return true;
}

// Qt hands over its QSaveFile, opened on a hidden file beside the settings, and renames it
// over the settings once this returns true. Its buffered writes are not checked when it
// closes, so the bytes go straight to the file here, and to the disk, each step checked.
bool writeSettings(QIODevice& device, const QSettings::SettingsMap& map) {
    const QByteArray bytes = IniText::write(map);
    const auto* file = qobject_cast<QFileDevice*>(&device);
    const int fd = file ? file->handle() : -1;
    if (fd < 0) {
        lastSaveError = EBADF;
        return false;
    }
    if (const int error = PosixFile::writeAll(fd, bytes.constData(), bytes.size()); error != 0) {
        lastSaveError = error;
        return false;
    }
    if (::fsync(fd) != 0) {
        lastSaveError = errno;
        return false;
    }
    return true;
}

// The settings' folder, or, while it is still to be made, the nearest folder above it that
// exists: the one Qt must write in first.
QString nearestFolder(const QString& file) {
    QFileInfo folder(QFileInfo(file).absolutePath());
    while (!folder.exists() && !folder.isRoot()) folder = QFileInfo(folder.absolutePath());
    return folder.absoluteFilePath();
}

// Whether this process may write at `path`: 0, or the errno that says why not.
int writeDeniedAt(const QString& path) { return ::access(PosixFile::native(path), W_OK) == 0 ? 0 : errno; }

bool isDenied(int error) { return error == EACCES || error == EPERM; }

// Why Qt could not begin a save, before any writing (its folder, its lock file, or the
// hidden file beside the settings, could not be made; an earlier file it may not replace),
// as far as the folders and the file tell.
int causeBeforeWriting(const QString& file) {
    constexpr std::int64_t kLittleRoom = 64 * 1024;
    const QString folder = nearestFolder(file);
    if (const int denied = writeDeniedAt(folder); denied != 0) return denied;
    if (QFileInfo::exists(file))
        if (const int denied = writeDeniedAt(file); denied != 0) return denied;
    if (const std::optional<std::int64_t> free = FreeSpace::available(folder); free && *free < kLittleRoom)
        return ENOSPC;
    return EIO;
}

}  // namespace

namespace SettingsFile {

QSettings::Format format() {
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("conf"), &readSettings, &writeSettings, Qt::CaseSensitive);
    return registered;
}

void useByDefault() { QSettings::setDefaultFormat(format()); }

void sync(QSettings& settings) {
    lastSaveError = 0;
    settings.sync();
    if (settings.status() != QSettings::AccessError) return;
    const int error = lastSaveError != 0 ? lastSaveError : causeBeforeWriting(settings.fileName());
    lastSaveError = 0;
    throw SaveError(settings.fileName(), error, QFileInfo::exists(settings.fileName()));
}

QString cause(const SaveError& error) {
    if (isDenied(error.systemError())) {
        if (writeDeniedAt(nearestFolder(error.path())) != 0) return QStringLiteral("The settings folder is read-only.");
        // Only a file that is there can be read-only: asking about one not made yet says ENOENT.
        if (QFileInfo::exists(error.path()) && writeDeniedAt(error.path()) != 0)
            return QStringLiteral("The settings file is read-only.");
    }
    return SystemErrorText::causeOrDescription(error.systemError());
}

}  // namespace SettingsFile
