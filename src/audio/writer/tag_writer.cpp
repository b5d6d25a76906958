#include "audio/writer/tag_writer.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <vector>

#include "audio/reader/tag_reader.h"
#include "audio/writer/container_writers.h"
#include "audio/writer/file_rewrite.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_preview.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/write_checks.h"
#include "platform/parallel.h"

namespace TagWriter {

namespace {

// Files up to this size are checked one step after the other. For larger ones the steps that
// only read the original run on the pool side by side: its two checksums, which are first
// needed for the backup record, the rebuilding, and the new file's flush beside its checks.
constexpr uint64_t kSideBySideBytes = 8 * 1024 * 1024;

// Runs the steps at once; the failure of an earlier step is reported before a later one's.
void sideBySide(std::initializer_list<std::function<void()>> steps) {
    const std::vector<std::function<void()>> list(steps);
    std::vector<std::exception_ptr> failures(list.size());
    Parallel::forEach(list.size(), [&](size_t i) {
        try {
            list[i]();
        } catch (...) {
            failures[i] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

QString checksum(const FileSource& file, std::optional<ByteRange> range) {
    const auto sha = file.sha256(range);
    if (!sha) throw TagWriteError::io(QStringLiteral("the file could not be read."));
    return *sha;
}

}  // namespace

TagWriteResult write(const QString& url, const TagEdit& edit, const QString& reason,
                     const std::optional<QString>& batchID, const TagBackupStore& backups,
                     const WriteCheckpoints* checkpoints) {
    const FileRewrite rewrite(url, checkpoints);
    const FileMetadata meta = rewrite.read();
    if (meta.writeBlock) throw TagWriteError::blocked(*meta.writeBlock);
    if (meta.tech.audioLength == 0)
        throw TagWriteError::blocked(QStringLiteral("no audio data was found in the file."));
    const QList<FieldChange> changes = preview(meta, edit);
    const FileSource& original = rewrite.original();

    QString audioSHA;
    QString fileSHA;
    const auto hashAudio = [&] {
        audioSHA = checksum(original, ByteRange{meta.tech.audioStart, meta.tech.audioStart + meta.tech.audioLength});
    };
    const auto hashFile = [&] { fileSHA = checksum(original, std::nullopt); };
    std::optional<NewFile> rebuilt;
    const auto rebuild = [&](bool flushBesideChecks) {
        WriteCheckpoints::pass(checkpoints, WriteStage::Build, QString());
        const ContainerWriter* writer = containerWriter(meta.container);
        if (!writer) throw TagWriteError::blocked(QStringLiteral("this format is read-only."));
        rebuilt.emplace(rewrite.assemble(writer->pieces(meta, edit)));
        WriteCheckpoints::pass(checkpoints, WriteStage::Verify, rebuilt->path());
        const auto check = [&] {
            const FileSource readBack = rebuilt->readBack();
            verifyRebuilt(meta, original, TagReader::read(readBack, url), readBack, edit);
        };
        if (flushBesideChecks)
            sideBySide({check, [&] { rebuilt->flush(); }});
        else
            check();
    };
    if (meta.tech.fileSize <= kSideBySideBytes) {
        hashAudio();
        hashFile();
        rebuild(false);
    } else {
        sideBySide({hashAudio, hashFile, [&] { rebuild(true); }});
    }
    const TagBackupRecord record = rewrite.commit(
        *rebuilt, [&] { return backups.begin(original, url, meta, fileSHA, audioSHA, reason, batchID); });
    return TagWriteResult{url, record, changes, audioSHA};
}

}  // namespace TagWriter
