#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <ctime>

#include "platform/safe_save.h"

namespace testsupport {

// Last changed two hours ago, before this process started.
inline void makeOld(const QString& path) {
    const std::time_t when = std::time(nullptr) - 7200;
    const timespec times[2] = {{when, 0}, {when, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The hidden file a kill leaves beside `path`: a save's own temporary file, kept by a second
// name while the save is dropped, then given its name back; made before this process, as a
// kill's would be, and held by no one.
inline QString killedSaveLeftover(const QString& path) {
    QString hidden;
    {
        SafeSaveFile save(path);
        save.write(QByteArray(4096, 'p'));
        hidden = save.temporaryPath();
        EXPECT_EQ(::link(QFile::encodeName(hidden).constData(), QFile::encodeName(hidden + "~").constData()), 0);
    }
    EXPECT_TRUE(QFile::rename(hidden + "~", hidden));
    makeOld(hidden);
    return hidden;
}

}  // namespace testsupport
