#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

namespace testsupport {

// Makes this process that user, as a login would; only what may run between fork() and exec().
inline bool becomeUser(uid_t uid, gid_t gid) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

// Where a helper program runs as an ordinary user, for what permissions decide (root
// writes through every permission): this process's own user, or, when this process is
// root, the user "nobody" with a folder of its own. The folder holds the catalogue's data
// folder ("catalog"), a home and settings of its own, and a copy of the helper: the build's
// own folder may be closed to other users.
class OrdinaryUser {
public:
    explicit OrdinaryUser(const QString& helper) : dir_(QDir::tempPath() + QStringLiteral("/cadenzo-user-XXXXXX")) {
        if (::geteuid() == 0) uid_ = gid_ = 65534;
        for (const char* sub : {"catalog", "home", "config", "data", "cache", "runtime"})
            QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
        QFile::copy(helper, this->helper());
        QFile::setPermissions(this->helper(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        ::chmod(QFile::encodeName(dir_.path() + "/runtime").constData(), 0700);
        giveAway();
    }

    QString root() const { return dir_.path(); }
    QString folder() const { return dir_.path() + QStringLiteral("/catalog"); }
    QString database() const { return folder() + QStringLiteral("/Cadenzo.sqlite"); }
    bool isOtherUser() const { return uid_ != ::geteuid(); }
    // Whether this process may start programs as that user (a container may not let root
    // change its user).
    bool canStartAs() const {
        if (!isOtherUser()) return true;
        const pid_t child = ::fork();
        if (child == 0) ::_exit(becomeUser(uid_, gid_) ? 0 : 1);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Everything in the folder made the user's (when that is another user).
    void giveAway() {
        if (!isOtherUser()) return;
        const std::filesystem::path top(QFile::encodeName(dir_.path()).toStdString());
        ::chown(top.c_str(), uid_, gid_);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
            ::lchown(entry.path().c_str(), uid_, gid_);
    }

    // A start of the helper as this user, with `arguments` (the data folder first, unless
    // given), in the user's own home and settings.
    std::unique_ptr<QProcess> start(QStringList arguments = {}) const {
        if (arguments.isEmpty()) arguments << folder();
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, sub] :
             {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
              std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_RUNTIME_DIR", "runtime"}})
            environment.insert(QString::fromLatin1(name), dir_.path() + QLatin1Char('/') + QString::fromLatin1(sub));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(dir_.path());
        if (isOtherUser()) {
            const uid_t uid = uid_;
            const gid_t gid = gid_;
            process->setChildProcessModifier([uid, gid] {
                if (!becomeUser(uid, gid)) ::_exit(125);
            });
        }
        process->start(helper(), arguments);
        return process;
    }

private:
    QString helper() const { return dir_.path() + QStringLiteral("/helper"); }

    QTemporaryDir dir_;
    uid_t uid_ = ::geteuid();
    gid_t gid_ = ::getegid();
};

}  // namespace testsupport
