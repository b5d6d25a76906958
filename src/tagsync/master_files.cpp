#include "tagsync/master_files.h"

#include <QFileInfo>
#include <QSet>

#include "audio/writer/file_rewrite.h"
#include "audio/writer/rewrite_leftovers.h"
#include "model/file_status.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "tagsync/master_file_text.h"

namespace MasterFiles {

namespace {

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// Where a rewrite of the file puts its new file: beside the file a link leads to.
QString folderOf(const QString& path) { return QFileInfo(resolvedFilePath(path)).absolutePath(); }

// The leftovers of killed rewrites in the folders of a batch, a few folders at once (each is
// swept once in the life of the process, so a later batch over the same folders lists none).
// The folders as the requests name them: those that masters reached through links lie in are
// swept by the next single write there.
void sweepFoldersOf(const std::vector<TagWriteRequest>& requests) {
    QStringList folders;
    QSet<QString> seen;
    for (const TagWriteRequest& request : requests) {
        const QString folder = QFileInfo(request.url).absolutePath();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders.append(folder);
        }
    }
    Parallel::forEach(size_t(folders.size()), [&](size_t i) { RewriteLeftovers::sweep(folders[qsizetype(i)]); });
}

Report wrote(const TagWriteResult& result) {
    return {MasterFileText::wroteToast(int(result.changes.size()), result.url),
            MasterFileText::writtenLine(fileName(result.url), result.changes)};
}

}  // namespace

Written write(const QString& path, const TagEdit& edit, const QString& reason, const std::optional<QString>& batchID,
              const TagBackupStore& backups) {
    RewriteLeftovers::sweep(folderOf(path));
    Written written{TagWriter::write(path, edit, reason, batchID, backups), {}};
    FileStatus::shared().forget(written.url);
    written.report = wrote(written);
    return written;
}

size_t writeAll(const std::vector<TagWriteRequest>& requests, const QString& reason,
                const std::optional<QString>& batchID, const TagBackupStore& backups, const WriteDone& done,
                std::stop_token stop, const TagWriter::AboutToReplace& aboutToReplace,
                const WriteCheckpoints* checkpoints) {
    sweepFoldersOf(requests);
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
        std::move(stop), checkpoints, aboutToReplace);
}

Restored restore(const TagBackupStore& backups, const TagBackupRecord& record, const std::optional<QString>& at,
                 const QString& reason) {
    RewriteLeftovers::sweep(folderOf(at.value_or(record.path)));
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
