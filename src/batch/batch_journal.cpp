#include "batch/batch_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "batch/tag_checksum.h"
#include "platform/folder_sync.h"
#include "platform/safe_save.h"

namespace {

using JournalJson = nlohmann::ordered_json;

// One line per entry: {"backup": id, "file": path, "tags": checksum}, so that no name can split
// a line.
std::string journalLine(const BatchJournal::Entry& entry) {
    JournalJson line;
    line["backup"] = entry.backupID.toStdString();
    line["file"] = entry.path.toStdString();
    if (!entry.tags.isEmpty()) line["tags"] = entry.tags.toStdString();
    return line.dump(-1, ' ', false, JournalJson::error_handler_t::replace) + '\n';
}

}  // namespace

BatchJournal::BatchJournal(QString path) : path_(std::move(path)) {
    const bool existed = QFileInfo::exists(path_);
    file_ = PosixFile(::open(PosixFile::native(path_), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!file_) throw SaveError(path_, errno, existed);
    // Held until this object goes. Ids are unique, so nobody else holds it; should someone,
    // the batch runs all the same (the lock only tells a running batch from a cut one).
    if (::flock(file_.fd(), LOCK_EX | LOCK_NB) != 0) {
    }
    if (!existed) syncFolder(QFileInfo(path_).absolutePath());
}

void BatchJournal::append(const std::vector<Entry>& entries) {
    std::string bytes;
    for (const Entry& entry : entries) bytes += journalLine(entry);
    // A line half written must not name a file that was never replaced: cut back on a failure,
    // and a line a kill left half written is cut off before the new ones.
    SafeSave::appendTo(file_.fd(), path_, QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void BatchJournal::remove() { ::unlink(PosixFile::native(path_)); }

std::optional<std::vector<BatchJournal::Entry>> BatchJournal::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::vector<Entry> entries;
    const QByteArray bytes = file.readAll();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) break;  // the rest, if any, was cut short
        const JournalJson line = JournalJson::parse(bytes.begin() + start, bytes.begin() + end, nullptr, false);
        start = end + 1;
        if (!line.is_object()) continue;
        const auto backup = line.find("backup");
        const auto name = line.find("file");
        if (backup == line.end() || name == line.end() || !backup->is_string() || !name->is_string()) continue;
        const auto tags = line.find("tags");
        entries.push_back(
            {QString::fromStdString(backup->get<std::string>()), QString::fromStdString(name->get<std::string>()),
             tags != line.end() && tags->is_string() ? QString::fromStdString(tags->get<std::string>()) : QString()});
    }
    return entries;
}

bool BatchJournal::replaced(const Entry& entry) {
    return entry.tags.isEmpty() || TagChecksum::ofFile(entry.path) == entry.tags;
}

bool BatchJournal::inUse(const QString& path) {
    const PosixFile file(::open(PosixFile::native(path), O_RDONLY | O_CLOEXEC));
    if (!file) return false;
    // Taken and let go again when the file closes.
    return ::flock(file.fd(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}
