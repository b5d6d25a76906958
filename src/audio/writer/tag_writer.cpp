#include "audio/writer/tag_writer.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

#include "audio/reader/tag_reader.h"
#include "audio/writer/container_writers.h"
#include "audio/writer/file_rewrite.h"
#include "audio/writer/original_pass.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_preview.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/write_checks.h"
#include "platform/parallel.h"

namespace TagWriter {

namespace {

// The first group of a batch is small, so that its first outcomes (and a stop asked for on
// seeing them) come soon; each next group is twice as large, up to the largest, which keeps
// three descriptors open per file.
constexpr size_t kFirstGroup = 4;
constexpr size_t kLargestGroup = 128;

// One write between its read and its last steps: the file locked and read, the new file
// written and checked, the backup written (nothing flushed yet).
struct PreparedWrite {
    std::unique_ptr<FileRewrite> rewrite;
    std::optional<NewFile> file;
    std::optional<TagBackupStore::Pending> backup;
    QList<FieldChange> changes;
    QString audioSHA;

    StagedRewrite staged() { return StagedRewrite{rewrite.get(), &*file, &*backup, std::nullopt, nullptr}; }
};

PreparedWrite prepare(const QString& url, const TagEdit& edit, const QString& reason,
                      const std::optional<QString>& batchID, const TagBackupStore& backups,
                      const WriteCheckpoints* checkpoints) {
    PreparedWrite w;
    w.rewrite = std::make_unique<FileRewrite>(url, checkpoints);
    const FileRewrite& rewrite = *w.rewrite;
    const FileMetadata meta = rewrite.read();
    if (meta.writeBlock) throw TagWriteError::blocked(*meta.writeBlock);
    if (meta.tech.audioLength == 0)
        throw TagWriteError::blocked(QStringLiteral("no audio data was found in the file."));
    w.changes = preview(meta, edit);

    WriteCheckpoints::pass(checkpoints, WriteStage::Build, QString());
    const ContainerWriter* writer = containerWriter(meta.container);
    if (!writer) throw TagWriteError::blocked(QStringLiteral("this format is read-only."));
    w.file.emplace(rewrite.assemble(writer->pieces(meta, edit)));
    w.file->startWriteback();  // on its way to the disk while it is checked

    WriteCheckpoints::pass(checkpoints, WriteStage::Verify, w.file->path());
    const FileSource readBack = w.file->readBack();
    const FileMetadata back = TagReader::read(readBack, url);
    verifyAudioLength(meta, back);
    // One pass over the original: its checksums for the backup record, and its audio compared
    // with the new file's byte for byte (what the audio checksum stands for).
    const ByteRange audio{meta.tech.audioStart, meta.tech.audioStart + meta.tech.audioLength};
    const auto digests = digestOriginal(rewrite.original(), audio, &readBack, back.tech.audioStart);
    if (!digests) throw TagWriteError::io(QStringLiteral("the file could not be read."));
    verifyAudioBytes(digests->audioSame);
    verifyTags(meta, back, edit);
    w.audioSHA = digests->audioSHA;

    w.backup.emplace(rewrite.stage(*w.file, [&] {
        return backups.begin(rewrite.original(), url, meta, digests->fileSHA, digests->audioSHA, reason, batchID);
    }));
    return w;
}

TagWriteResult resultOf(const QString& url, PreparedWrite& w, const StagedRewrite& staged) {
    return TagWriteResult{url, *staged.record, std::move(w.changes), std::move(w.audioSHA)};
}

QString fileKey(const QString& url) {
    const QString canonical = QFileInfo(url).canonicalFilePath();
    return canonical.isEmpty() ? url : canonical;
}

}  // namespace

TagWriteResult write(const QString& url, const TagEdit& edit, const QString& reason,
                     const std::optional<QString>& batchID, const TagBackupStore& backups,
                     const WriteCheckpoints* checkpoints) {
    PreparedWrite w = prepare(url, edit, reason, batchID, backups, checkpoints);
    std::vector<StagedRewrite> one{w.staged()};
    commitRewrites(one, checkpoints);
    if (one.front().error) std::rethrow_exception(one.front().error);
    return resultOf(url, w, one.front());
}

size_t writeAll(const std::vector<TagWriteRequest>& requests, const QString& reason,
                const std::optional<QString>& batchID, const TagBackupStore& backups, const WriteDone& done,
                std::stop_token stop, const WriteCheckpoints* checkpoints) {
    size_t next = 0;
    size_t limit = kFirstGroup;
    while (next < requests.size() && !stop.stop_requested()) {
        // The group: the next requests, no file twice (a second write of a file waits for the
        // first to be in place, so that it builds on it).
        QSet<QString> files;
        size_t end = next;
        while (end < requests.size() && end - next < limit) {
            const QString key = fileKey(requests[end].url);
            if (files.contains(key)) break;
            files.insert(key);
            ++end;
        }
        const size_t size = end - next;
        std::vector<std::optional<PreparedWrite>> prepared(size);
        std::vector<std::exception_ptr> errors(size);
        std::atomic<size_t> firstSkipped{std::numeric_limits<size_t>::max()};
        Parallel::forEach(size, [&](size_t k) {
            if (stop.stop_requested()) {
                size_t seen = firstSkipped.load();
                while (k < seen && !firstSkipped.compare_exchange_weak(seen, k)) {
                }
                return;
            }
            const TagWriteRequest& request = requests[next + k];
            try {
                prepared[k].emplace(prepare(request.url, request.edit, reason, batchID, backups, checkpoints));
            } catch (...) {
                errors[k] = std::current_exception();
            }
        });
        // Stopped: the writes before the first one left out are finished, the others dropped.
        const size_t count = std::min(size, firstSkipped.load());
        for (size_t k = count; k < size; ++k) prepared[k].reset();

        std::vector<StagedRewrite> staged;
        std::vector<size_t> stagedIndex(size, std::numeric_limits<size_t>::max());
        for (size_t k = 0; k < count; ++k) {
            if (!prepared[k]) continue;
            stagedIndex[k] = staged.size();
            staged.push_back(prepared[k]->staged());
        }
        commitRewrites(staged, checkpoints);

        for (size_t k = 0; k < count; ++k) {
            TagWriteOutcome outcome;
            if (errors[k]) {
                outcome.error = errors[k];
            } else if (const StagedRewrite& s = staged[stagedIndex[k]]; s.error) {
                outcome.error = s.error;
            } else {
                outcome.result = resultOf(requests[next + k].url, *prepared[k], s);
            }
            done(next + k, std::move(outcome));
        }
        next += count;
        if (count < size) break;
        limit = std::min(limit * 2, kLargestGroup);
    }
    return next;
}

}  // namespace TagWriter
