/*
 * Reads the process's processor time through getrusage and its memory from /proc/self/status, as
 * Linux provides them.
 */
#include "selftest/process_usage.h"

#include <sys/resource.h>

#include <QFile>
#include <QList>

namespace ProcessUsage {

namespace {

double seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

// The kB figure of a "Name:   1234 kB" line of the status text.
std::optional<qint64> kilobytes(const QByteArray& status, const QByteArray& name) {
    // The first line with the name decides: a malformed one gives none rather than a later match.
    // "RssAnon:    2048 kB" splits to {"2048", "kB"} and gives 2048.
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith(name + ':')) continue;
        const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        if (ok && parts.size() == 2 && parts[1] == "kB") return value;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

double cpuSeconds() {
    rusage usage{};
    // A failed call reports 0 seconds.
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::optional<double> footprintFromStatus(const QByteArray& status) {
    const std::optional<qint64> resident = kilobytes(status, "RssAnon");
    if (!resident) return std::nullopt;
    // A status without VmSwap counts as nothing swapped; only RssAnon is required.
    const qint64 swapped = kilobytes(status, "VmSwap").value_or(0);
    // Converts kB to MiB: 2048 resident plus 1024 swapped gives 3.0.
    return double(*resident + swapped) / 1024.0;
}

double footprintMB() {
    QFile file(QStringLiteral("/proc/self/status"));
    // Gives -1 when the file cannot be opened.
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return footprintFromStatus(file.readAll()).value_or(-1);
}

}  // namespace ProcessUsage
