/*
 * Reads a single range or size of a file named by its path, through a FileSource or stat.
 */
#include "audio/reader/core/file_bytes.h"

#include <sys/stat.h>

#include <QFile>

namespace FileBytes {

QByteArray read(const QString& path, uint64_t offset, int64_t length) {
    if (length < 1) return {};
    return FileSource::open(path).read(offset, length);
}

uint64_t size(const QString& path) {
    struct stat st {};
    // stat follows symlinks; a failed call, a non-regular file or a negative size all give 0.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

}  // namespace FileBytes
