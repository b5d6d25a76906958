/*
 * Makes folders with mkdtemp under a hidden name, locks each with flock on a descriptor opened
 * without following links, and only then renames it into view. It also recognises the names it
 * makes, and takes the lock of an existing folder without waiting.
 */
#include "platform/held_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdlib>

namespace HeldFolder {

namespace {

// The characters mkdtemp puts in place of its "XXXXXX".
constexpr int kRandomCharacters = 6;

PosixFile openFolder(const QString& path) {
    return PosixFile(::open(PosixFile::native(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
}

}  // namespace

Made make(const QString& parent, const QString& prefix) {
    // Example: for parent "/tmp" and prefix "work-", mkdtemp starts from "/tmp/.work-XXXXXX", and
    // the folder later becomes "/tmp/work-" plus the same six characters.
    QByteArray making = PosixFile::nativePath(parent + QStringLiteral("/.") + prefix) + "XXXXXX";
    if (::mkdtemp(making.data()) == nullptr) return {};
    const QString madePath = QFile::decodeName(making);
    PosixFile lock = openFolder(madePath);
    // Nobody else knows the hidden name: the wait is for nothing.
    while (lock && ::flock(lock.fd(), LOCK_EX) != 0 && errno == EINTR) {
    }
    const QString heldPath = parent + QLatin1Char('/') + prefix + madePath.right(kRandomCharacters);
    // A failed open or rename removes the hidden folder and returns an empty Made.
    if (!lock || ::rename(making.constData(), PosixFile::native(heldPath)) != 0) {
        QDir().rmdir(madePath);
        return {};
    }
    return Made{heldPath, std::move(lock)};
}

bool isMadeName(const QString& name, const QString& prefix) {
    static const QRegularExpression random(QStringLiteral("^[A-Za-z0-9]{%1}$").arg(kRandomCharacters));
    return name.startsWith(prefix) && random.match(name.mid(prefix.size())).hasMatch();
}

PosixFile lockNow(const QString& path) {
    PosixFile folder = openFolder(path);
    if (folder && !PosixFile::lockNow(folder.fd())) return PosixFile();
    return folder;
}

}  // namespace HeldFolder
