#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <map>

namespace testsupport {

// Files held as another program holds a file it rewrites: the advisory lock (flock) that every
// rewrite of a file takes, so that the program's own rewrite of one waits at its start until it
// is let go. Each file is held until release() or the end of the holder's life.
class HeldFiles {
public:
    explicit HeldFiles(const QStringList& paths) {
        for (const QString& path : paths) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            struct stat status {};
            if (fd < 0 || ::fstat(fd, &status) != 0 || ::flock(fd, LOCK_EX) != 0) {
                if (fd >= 0) ::close(fd);
                continue;
            }
            // The kernel's list of locks names a file by its device (hexadecimal) and inode.
            held_[path] = {fd, QStringLiteral("%1:%2:%3")
                                   .arg(::major(status.st_dev), 2, 16, QLatin1Char('0'))
                                   .arg(::minor(status.st_dev), 2, 16, QLatin1Char('0'))
                                   .arg(quint64(status.st_ino))};
        }
    }
    ~HeldFiles() {
        for (const auto& [path, held] : held_) ::close(held.fd);
    }
    HeldFiles(const HeldFiles&) = delete;
    HeldFiles& operator=(const HeldFiles&) = delete;

    bool holdsAll(const QStringList& paths) const {
        for (const QString& path : paths)
            if (!held_.count(path)) return false;
        return true;
    }
    void release(const QString& path) {
        const auto it = held_.find(path);
        if (it == held_.end()) return;
        ::close(it->second.fd);
        held_.erase(it);
    }
    // The held files a rewrite waits for now, as the kernel's list of locks shows its waiters.
    QStringList waitedOn() const {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly)) return {};
        const QString listed = QString::fromLatin1(locks.readAll());
        QStringList waited;
        for (const QString& line : listed.split(QLatin1Char('\n'))) {
            if (!line.contains(QStringLiteral(" -> FLOCK "))) continue;
            for (const auto& [path, held] : held_)
                if (line.contains(QLatin1Char(' ') + held.file + QLatin1Char(' '))) waited.append(path);
        }
        return waited;
    }

private:
    struct Held {
        int fd = -1;
        QString file;  // "major:minor:inode"
    };
    std::map<QString, Held> held_;
};

}  // namespace testsupport
