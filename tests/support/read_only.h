#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

namespace testsupport {

// Makes a file or folder read-only for as long as the object lives, as a user's chmod
// does. Root writes through permissions, so as root the immutable attribute is set
// instead (refused writes then fail with EPERM rather than EACCES). Where neither works,
// ready() is false and skipReason() says why:
//
//     ReadOnlyPath locked(path);
//     if (!locked.ready()) GTEST_SKIP() << locked.skipReason();
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString& path) : path_(QFile::encodeName(path)) {
        struct stat status {};
        if (::stat(path_.constData(), &status) != 0) {
            why_ = QStringLiteral("“%1” does not exist").arg(path);
            return;
        }
        if (::geteuid() != 0) {
            mode_ = status.st_mode & 07777;
            ready_ = ::chmod(path_.constData(), mode_ & ~mode_t(0222)) == 0;
            if (!ready_) why_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        immutable_ = true;
        ready_ = setImmutable(true);
        if (!ready_)
            why_ = QStringLiteral("the immutable attribute cannot be set here (%1)")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~ReadOnlyPath() { release(); }
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    bool ready() const { return ready_; }
    QString skipReason() const { return QStringLiteral("No read-only path for this test: ") + why_; }

    // Makes it writable again (also at the end).
    void release() {
        if (!ready_) return;
        ready_ = false;
        if (immutable_)
            setImmutable(false);
        else
            ::chmod(path_.constData(), mode_);
    }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        const int error = errno;
        ::close(fd);
        errno = error;
        return done;
    }

    QByteArray path_;
    QString why_;
    mode_t mode_ = 0;
    bool immutable_ = false;
    bool ready_ = false;
};

}  // namespace testsupport
