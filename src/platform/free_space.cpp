/*
 * Finds free space with statvfs on the path or its nearest existing ancestor, shows byte counts in
 * decimal units, and throws NotEnoughSpace when a requested size plus the margin exceeds what is
 * free.
 */
#include "platform/free_space.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "platform/posix_file.h"

namespace FreeSpace {

std::optional<std::int64_t> available(const QString& path) {
    QString probe = QFileInfo(path).absoluteFilePath();
    while (!probe.isEmpty()) {
        struct statvfs status {};
        if (::statvfs(PosixFile::native(probe), &status) == 0)
            return std::int64_t(status.f_bavail) * std::int64_t(status.f_frsize);
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe) break;
        probe = parent;
    }
    return std::nullopt;
}

QString sizeText(std::int64_t bytes) {
    static constexpr const char* kUnits[] = {"bytes", "kB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1000 && unit < 4) {
        value /= 1000;
        ++unit;
    }
    if (unit == 0) return QStringLiteral("%1 bytes").arg(bytes);
    // Example: 12 345 678 bytes is divided twice, to 12.345678, and shown as "12.3 MB"; 950 000
    // becomes 950 kB, and at 100 or more it takes no decimals: "950 kB".
    const int decimals = value < 100 ? 1 : 0;
    return QLocale::c().toString(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

NotEnoughSpace::NotEnoughSpace(const QString& what, std::int64_t needed, std::int64_t available, const QString& where)
    : AppError(Domain::file, QStringLiteral("%1 needs about %2, and only %3 is free on “%4”.")
                                 .arg(what, sizeText(needed), sizeText(available), QDir::toNativeSeparators(where))) {}

void require(const QString& path, std::int64_t bytes, const QString& what) {
    const std::optional<std::int64_t> free = available(path);
    if (!free) return;
    if (*free < bytes + kMarginBytes) throw NotEnoughSpace(what, bytes + kMarginBytes, *free, path);
}

}  // namespace FreeSpace
