#include "audio/writer/tag_writer.h"

#include <exception>
#include <functional>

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

// Files up to this size are hashed before the new file is built; larger ones are hashed on the
// pool while it is built and checked, which only read the original too.
constexpr uint64_t kHashAsideBytes = 8 * 1024 * 1024;

struct Checksums {
    QString file;
    QString audio;
};

Checksums checksums(const FileSource& file, const FileMetadata& meta) {
    const auto audio = file.sha256(ByteRange{meta.tech.audioStart, meta.tech.audioStart + meta.tech.audioLength});
    const auto whole = audio ? file.sha256() : std::nullopt;
    if (!audio || !whole) throw TagWriteError::io(QStringLiteral("the file could not be read."));
    return {*whole, *audio};
}

// Runs both at once; a failure of `first` is reported before one of `second`.
void sideBySide(const std::function<void()>& first, const std::function<void()>& second) {
    std::exception_ptr failures[2];
    Parallel::forEach(2, [&](size_t i) {
        try {
            (i == 0 ? first : second)();
        } catch (...) {
            failures[i] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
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

    Checksums sums;
    std::optional<NewFile> rebuilt;
    const auto rebuild = [&] {
        WriteCheckpoints::pass(checkpoints, WriteStage::Build, QString());
        const ContainerWriter* writer = containerWriter(meta.container);
        if (!writer) throw TagWriteError::blocked(QStringLiteral("this format is read-only."));
        rebuilt.emplace(rewrite.assemble(writer->pieces(meta, edit)));
        WriteCheckpoints::pass(checkpoints, WriteStage::Verify, rebuilt->path());
        const FileSource readBack = rebuilt->readBack();
        verifyRebuilt(meta, original, TagReader::read(readBack, url), readBack, edit);
    };
    const auto hash = [&] { sums = checksums(original, meta); };
    if (meta.tech.fileSize <= kHashAsideBytes) {
        hash();
        rebuild();
    } else {
        sideBySide(hash, rebuild);
    }
    const TagBackupRecord record = rewrite.commit(
        *rebuilt, [&] { return backups.begin(original, url, meta, sums.file, sums.audio, reason, batchID); });
    return TagWriteResult{url, record, changes, sums.audio};
}

}  // namespace TagWriter
