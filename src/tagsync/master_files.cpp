#include "tagsync/master_files.h"

#include <QFileInfo>

#include "model/file_status.h"
#include "platform/error.h"
#include "tagsync/master_file_text.h"

namespace MasterFiles {

namespace {

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

Report wrote(const TagWriteResult& result) {
    return {MasterFileText::wroteToast(int(result.changes.size()), result.url),
            MasterFileText::writtenLine(fileName(result.url), result.changes)};
}

}  // namespace

Written write(const QString& path, const TagEdit& edit, const QString& reason, const std::optional<QString>& batchID,
              const TagBackupStore& backups) {
    Written written{TagWriter::write(path, edit, reason, batchID, backups), {}};
    FileStatus::shared().forget(written.url);
    written.report = wrote(written);
    return written;
}

size_t writeAll(const std::vector<TagWriteRequest>& requests, const QString& reason,
                const std::optional<QString>& batchID, const TagBackupStore& backups, const WriteDone& done,
                std::stop_token stop) {
    return TagWriter::writeAll(
        requests, reason, batchID, backups,
        [&](size_t index, TagWriteOutcome&& outcome) {
            Report report;
            if (outcome.result) {
                FileStatus::shared().forget(outcome.result->url);
                report = wrote(*outcome.result);
            } else {
                try {
                    std::rethrow_exception(outcome.error);
                } catch (const std::exception& error) {
                    report = writeFailed(requests[index].url, errorText(error));
                }
            }
            done(index, std::move(outcome), report);
        },
        std::move(stop));
}

Restored restore(const TagBackupStore& backups, const TagBackupRecord& record, const std::optional<QString>& at,
                 const QString& reason) {
    const QString restored = backups.restore(record, at, reason);
    FileStatus::shared().forget(restored);
    return {restored, {MasterFileText::restoredToast(), MasterFileText::restoredLine(fileName(restored))}};
}

Report writeFailed(const QString& path, const QString& error) {
    return {error, MasterFileText::writeFailedLine(fileName(path), error)};
}

Report restoreFailed(const TagBackupRecord& record, const QString& error) {
    return {error, MasterFileText::notRestoredLine(record.fileName, error)};
}

}  // namespace MasterFiles
