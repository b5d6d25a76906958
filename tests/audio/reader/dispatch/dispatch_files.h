#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "support/temp_env.h"

// Files the whole-read tests write to read back.
namespace dispatchtest {

// Writes `content` to a file named `name` in a new temporary folder named after `folder`.
inline QString writeFile(const QString& folder, const QString& name, const QByteArray& content) {
    const QString path = testsupport::makeTempDir(folder) + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// An MPEG-1 layer III frame header (128 kbit/s, 44.1 kHz) followed by silence, repeated.
inline QByteArray mpegFrames(int count) {
    QByteArray frame("\xFF\xFB\x90\x64", 4);
    frame.append(QByteArray(417 - 4, '\0'));
    return frame.repeated(count);
}

}  // namespace dispatchtest
