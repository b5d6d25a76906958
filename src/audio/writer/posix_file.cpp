#include "audio/writer/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cstring>

PosixFile::~PosixFile() {
    if (fd_ >= 0) ::close(fd_);
}

QByteArray PosixFile::nativePath(const QString& path) { return QFile::encodeName(path); }

QString PosixFile::errnoSentence(int error) {
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty()) text[0] = text[0].toLower();
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

void PosixFile::syncFolder(const QString& folder) {
    PosixFile dir(::open(native(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.fd());
}
