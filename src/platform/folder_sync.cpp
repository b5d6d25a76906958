/*
 * Creates folders so that their entries survive a power cut: syncFolder fsyncs a folder opened
 * read-only, and makeFolderDurably creates the missing chain, then flushes the parent of each new
 * folder.
 */
#include "platform/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool makeFolderDurably(const QString& folder) {
    // The folders missing, outermost first: each is an entry of the folder above it.
    QStringList missing;
    for (QString path = QFileInfo(folder).absoluteFilePath(); !QFileInfo::exists(path);) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).absolutePath();
        // At the root a folder is its own parent, so the walk stops there.
        if (parent == path) break;
        path = parent;
    }
    if (!QDir().mkpath(folder)) return false;
    for (const QString& made : missing) syncFolder(QFileInfo(made).absolutePath());
    return true;
}
