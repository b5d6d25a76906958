#include "audio/writer/tag_writer.h"

#include <sys/stat.h>

#include <QSet>
#include <algorithm>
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
#include "platform/posix_file.h"

namespace TagWriter {

namespace {

// The first group of a batch is small, so that its first outcomes (and a stop asked for on
// seeing them) come soon; each next group is twice as large, up to the largest, which keeps
// three descriptors open per file.
constexpr size_t kFirstGroup = 4;
constexpr size_t kLargestGroup = 256;
// Files from this size on start going to the disk as soon as they are assembled.
constexpr std::uint64_t kEarlyWritebackBytes = 8 * 1024 * 1024;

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
    // The original is read for the new file, its checksums (of the whole file for the backup
    // record, of the audio for the result and the record) and the comparison of its audio with
    // the new file's: a small one once for all three, a large one for each at once on several
    // threads (OriginalPass).
    OriginalPass pass(rewrite.original(),
                      ByteRange{meta.tech.audioStart, meta.tech.audioStart + meta.tech.audioLength});
    pass.alongside([&] {
        w.file.emplace(rewrite.assemble(writer->pieces(meta, edit), pass));
        // A large file is on its way to the disk while it is checked; small ones are left for
        // the flush of the whole group, which writes them out together.
        if (meta.tech.fileSize >= kEarlyWritebackBytes) w.file->startWriteback();

        // The new file as it is now on disk: its audio compared with the original's byte for
        // byte (what the audio checksum stands for, without hashing it again), its values read
        // back.
        WriteCheckpoints::pass(checkpoints, WriteStage::Verify, w.file->path());
        const FileSource readBack = w.file->readBack();
        const FileMetadata back = TagReader::read(readBack, url);
        verifyRebuilt(meta, back, edit, [&] { return pass.sameAudio(readBack, back.tech.audioStart); });
    });
    const OriginalDigests& digests = pass.digests();
    w.audioSHA = digests.audioSHA;

    w.backup.emplace(rewrite.stage(*w.file, [&] {
        return backups.begin(rewrite.original(), url, meta, digests.fileSHA, digests.audioSHA, reason, batchID);
    }));
    return w;
}

TagWriteResult resultOf(const QString& url, PreparedWrite& w, const StagedRewrite& staged) {
    return TagWriteResult{url, *staged.record, std::move(w.changes), std::move(w.audioSHA)};
}

// What tells two requests for one file apart from requests for two files, whatever names
// they use (links, other spellings of the path): the file's device and inode, else the name.
QString fileKey(const QString& url) {
    struct stat status {};
    if (::stat(PosixFile::native(url), &status) != 0) return url;
    return QString::number(status.st_dev) + QLatin1Char(':') + QString::number(status.st_ino);
}

// Consecutive requests of a batch, prepared at once and then committed together. No file is
// in it twice, nor in the group committed meanwhile (whose rewrites hold their files' locks): a
// second write of a file waits for the first to be in place, so that it builds on it.
class WriteGroup {
public:
    WriteGroup(const std::vector<TagWriteRequest>& requests, size_t first, size_t limit, const WriteGroup* committing)
        : first_(first) {
        size_t end = first;
        while (end < requests.size() && end - first < limit) {
            const QString key = fileKey(requests[end].url);
            if (files_.contains(key) || (committing && committing->files_.contains(key))) break;
            files_.insert(key);
            ++end;
        }
        prepared_.resize(end - first);
        errors_.resize(end - first);
    }

    size_t size() const { return prepared_.size(); }

    // Prepares the group's `k`th write; on any thread, several at once. Nothing after a stop
    // request (the group is then dropped).
    void prepare(size_t k, const std::vector<TagWriteRequest>& requests, const QString& reason,
                 const std::optional<QString>& batchID, const TagBackupStore& backups,
                 const WriteCheckpoints* checkpoints, const std::stop_token& stop) {
        if (stop.stop_requested()) return;
        const TagWriteRequest& request = requests[first_ + k];
        try {
            prepared_[k].emplace(prepare(request.url, request.edit, reason, batchID, backups, checkpoints));
        } catch (...) {
            errors_[k] = std::current_exception();
        }
    }

    // Once prepared (and not stopped): the writes to commit.
    void stage() {
        stagedIndex_.assign(size(), 0);
        for (size_t k = 0; k < size(); ++k) {
            if (!prepared_[k]) continue;
            stagedIndex_[k] = staged.size();
            stagedRequest_.push_back(first_ + k);
            staged.push_back(prepared_[k]->staged());
        }
    }

    // Commits the staged writes, telling `aboutToReplace` of those about to replace their files.
    void commit(const WriteCheckpoints* checkpoints, const AboutToReplace& aboutToReplace) {
        BeforeReplacing before;
        if (aboutToReplace)
            before = [&](const std::vector<const StagedRewrite*>& ready) {
                std::vector<ReplacingWrite> writes;
                writes.reserve(ready.size());
                for (const StagedRewrite* s : ready)
                    writes.push_back(
                        {stagedRequest_[size_t(s - staged.data())], s->backup->record().id, s->file->path()});
                aboutToReplace(writes);
            };
        commitRewrites(staged, checkpoints, before);
    }

    // Once committed: each write's outcome, in request order. Returns how many.
    size_t report(const std::vector<TagWriteRequest>& requests, const WriteDone& done) {
        for (size_t k = 0; k < size(); ++k) {
            TagWriteOutcome outcome;
            if (errors_[k]) {
                outcome.error = errors_[k];
            } else if (const StagedRewrite& s = staged[stagedIndex_[k]]; s.error) {
                outcome.error = s.error;
            } else {
                outcome.result = resultOf(requests[first_ + k].url, *prepared_[k], s);
            }
            done(first_ + k, std::move(outcome));
        }
        return size();
    }

    std::vector<StagedRewrite> staged;

private:
    static PreparedWrite prepare(const QString& url, const TagEdit& edit, const QString& reason,
                                 const std::optional<QString>& batchID, const TagBackupStore& backups,
                                 const WriteCheckpoints* checkpoints) {
        return TagWriter::prepare(url, edit, reason, batchID, backups, checkpoints);
    }

    size_t first_;
    QSet<QString> files_;
    std::vector<std::optional<PreparedWrite>> prepared_;
    std::vector<std::exception_ptr> errors_;
    std::vector<size_t> stagedIndex_;
    std::vector<size_t> stagedRequest_;  // the request of each staged write
};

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

size_t filesAtOnce() { return 2 * kLargestGroup; }

size_t writeAll(const std::vector<TagWriteRequest>& requests, const QString& reason,
                const std::optional<QString>& batchID, const TagBackupStore& backups, const WriteDone& done,
                std::stop_token stop, const WriteCheckpoints* checkpoints, const AboutToReplace& aboutToReplace) {
    // While one group waits for the disk, the next one is read, rebuilt and checked. A stop
    // ends the batch after the group being committed.
    std::unique_ptr<WriteGroup> committing;
    size_t next = 0;
    size_t limit = kFirstGroup;
    size_t reported = 0;
    for (;;) {
        std::unique_ptr<WriteGroup> preparing;
        if (next < requests.size() && !stop.stop_requested()) {
            preparing = std::make_unique<WriteGroup>(requests, next, limit, committing.get());
            if (preparing->size() == 0) preparing.reset();  // its first file is being committed
        }
        if (!preparing && !committing) break;
        // The commit waits for the disk on a thread of its own, so that no preparation is
        // handed to that thread and queues behind the wait.
        Parallel::forEach(2, [&](size_t task) {
            if (task == 0) {
                if (committing) committing->commit(checkpoints, aboutToReplace);
            } else if (preparing) {
                Parallel::forEach(preparing->size(), [&](size_t i) {
                    preparing->prepare(i, requests, reason, batchID, backups, checkpoints, stop);
                });
            }
        });
        if (committing) reported += committing->report(requests, done);
        // Asked to stop (on seeing those outcomes, say): the group prepared meanwhile is dropped.
        if (stop.stop_requested()) break;
        if (preparing) {
            preparing->stage();
            next += preparing->size();
            limit = std::min(limit * 2, kLargestGroup);
        }
        committing = std::move(preparing);
    }
    return reported;
}

}  // namespace TagWriter
