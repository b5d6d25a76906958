/*
 * Makes a file system of a few megabytes for tests that fill a disk, and puts it back when the
 * object goes. The constructor either mounts a tmpfs of the asked size or formats an image with
 * mkfs.ext4 and loop-mounts it. When mounting fails it can fall back, for a tmpfs request only and
 * where allowed, to a plain folder with SIGXFSZ ignored. fillLeaving() then either writes a filler
 * file until only the asked bytes stay free or lowers the soft RLIMIT_FSIZE. unfill() undoes
 * whichever of these was done. mounted_ and limited_ record the path taken, so the destructor,
 * through unfill(), knows what to undo before it unmounts and removes the image.
 */
#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <cstring>

#include "support/temp_env.h"

namespace testsupport {

namespace {

const char* const kFillerName = "/.filler";

// Runs a program with stdout and stderr merged into `output`, trimmed; true only for a normal exit
// with code 0. A program that cannot start, or is still running after 60 seconds, gives false with
// Qt's error text instead of the program's output.
bool run(const QString& program, const QStringList& arguments, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60'000)) {
        *output = program + QStringLiteral(" did not run: ") + process.errorString();
        return false;
    }
    *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Bytes an unprivileged writer may still use at `path`: available blocks times the fragment size.
// A failed statvfs gives 0, and then fillLeaving's loop starts at a negative count and writes
// nothing.
std::int64_t freeBytes(const QString& path) {
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(path).constData(), &status) != 0) return 0;
    return std::int64_t(status.f_bavail) * std::int64_t(status.f_frsize);
}

}  // namespace

SmallDisk::SmallDisk(Options options) {
    const QString folder = makeTempDir(QStringLiteral("small-disk"));
    const QByteArray where = QFile::encodeName(folder);
    QString why;
    if (options.kind == Kind::tmpfs) {
        const QByteArray data = "size=" + QByteArray::number(qlonglong(options.bytes)) + ",mode=0755";
        mounted_ = ::mount("cadenzo-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, data.constData()) == 0;
        if (!mounted_)
            why =
                QStringLiteral("a tmpfs cannot be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        // The image gets its own temporary folder, apart from the mount point it is mounted over.
        image_ = makeTempDir(QStringLiteral("small-disk-image")) + QStringLiteral("/disk.ext4");
        QString output;
        QFile image(image_);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(options.bytes)) {
            why = QStringLiteral("the disk image cannot be made");
        } else if (image.close();
                   !run(QStringLiteral("mkfs.ext4"),
                        {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"),
                         QString::number(options.blockSize), QStringLiteral("-m"), QStringLiteral("0"), image_},
                        &output)) {
            why = QStringLiteral("mkfs.ext4 failed: ") + output;
        } else if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image_, folder},
                        &output)) {
            why = QStringLiteral("an ext4 image cannot be mounted here: ") + output;
        } else {
            mounted_ = true;
        }
    }
    if (mounted_) {
        // Work goes in a subfolder of the mount point, so the destructor can unmount the parent of
        // path_.
        path_ = folder + QStringLiteral("/disk");
        QDir().mkpath(path_);
        return;
    }
    // A failed ext4 request never falls back; it leaves path_ empty, so ready() is false.
    if (options.sizeLimitFallback && options.kind == Kind::tmpfs) {
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        path_ = folder;
        return;
    }
    skipReason_ = QStringLiteral("No small disk for this test: ") + why + QStringLiteral(" (needs root).");
}

SmallDisk::~SmallDisk() {
    unfill();
    // MNT_DETACH unmounts lazily, so a file still open on the disk does not keep the unmount from
    // going through.
    if (mounted_) ::umount2(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(), MNT_DETACH);
    if (!image_.isEmpty()) QFile::remove(image_);
}

void SmallDisk::fillLeaving(std::int64_t bytes) {
    // A second call replaces the earlier fill rather than adding to it.
    unfill();
    if (!mounted_) {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit moves; the hard limit stays, so unfill() can raise the soft one back
        // to rlim_max.
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        limited_ = true;
        return;
    }
    const QByteArray filler = QFile::encodeName(path_ + QLatin1String(kFillerName));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // Written rather than reserved, so that the file system's own accounting (and a tmpfs,
    // which reserves nothing) sees the blocks as used.
    static const QByteArray block(64 * 1024, 'x');
    // Example: with 8 MiB free and `bytes` at 1 MiB, 7 MiB are written in 64 KiB pieces. A short
    // count stays counted, and a failed write (such as ENOSPC) ends the loop early.
    for (std::int64_t left = freeBytes(path_) - bytes; left > 0;) {
        const auto piece = std::min<std::int64_t>(left, block.size());
        const ssize_t written = ::write(fd, block.constData(), size_t(piece));
        if (written <= 0) break;
        left -= written;
    }
    ::fsync(fd);
    ::close(fd);
}

void SmallDisk::unfill() {
    if (limited_) {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        limited_ = false;
    }
    if (mounted_) QFile::remove(path_ + QLatin1String(kFillerName));
}

}  // namespace testsupport
