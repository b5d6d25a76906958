#include "tagsync/master_files.h"

#include "model/file_status.h"

namespace MasterFiles {

TagWriteResult write(const QString& path, const TagEdit& edit, const QString& reason,
                     const std::optional<QString>& batchID, const TagBackupStore& backups) {
    TagWriteResult written = TagWriter::write(path, edit, reason, batchID, backups);
    FileStatus::shared().forget(written.url);
    return written;
}

size_t writeAll(const std::vector<TagWriteRequest>& requests, const QString& reason,
                const std::optional<QString>& batchID, const TagBackupStore& backups, const TagWriter::WriteDone& done,
                std::stop_token stop) {
    return TagWriter::writeAll(
        requests, reason, batchID, backups,
        [&done](size_t index, TagWriteOutcome&& outcome) {
            if (outcome.result) FileStatus::shared().forget(outcome.result->url);
            done(index, std::move(outcome));
        },
        std::move(stop));
}

QString restore(const TagBackupStore& backups, const TagBackupRecord& record, const std::optional<QString>& at,
                const QString& reason) {
    const QString restored = backups.restore(record, at, reason);
    FileStatus::shared().forget(restored);
    return restored;
}

}  // namespace MasterFiles
