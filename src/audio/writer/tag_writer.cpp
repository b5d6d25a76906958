#include "audio/writer/tag_writer.h"

#include <QFileInfo>
#include <future>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/core/id3_genres.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/file_assembly.h"
#include "audio/writer/file_checksums.h"
#include "audio/writer/file_replacement.h"
#include "audio/writer/file_status_hook.h"
#include "audio/writer/flac/flac_metadata_builder.h"
#include "audio/writer/id3/id3_builder.h"
#include "audio/writer/path_lock.h"
#include "audio/writer/riff/iff_tag_builder.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_preview.h"
#include "audio/writer/tag_write_error.h"

namespace TagWriter {

namespace {

QString quoted(const QString& text) { return QStringLiteral("\u201C") + text + QStringLiteral("\u201D"); }

FilePieces piecesFor(const FileMetadata& meta, const TagEdit& edit) {
    switch (meta.container) {
        case AudioContainer::mp3:
            return mp3Pieces(meta, edit);
        case AudioContainer::wav:
            return iffPieces(meta, edit, false);
        case AudioContainer::aiff:
            return iffPieces(meta, edit, true);
        case AudioContainer::flac:
            return flacPieces(meta, edit);
        default:
            throw TagWriteError::blocked(QStringLiteral("this format is read-only."));
    }
}

std::uint64_t firstChunkOffset(const FileMetadata& meta) {
    return meta.chunks.isEmpty() ? 0 : meta.chunks.first().offset;
}

void verifyFormatChunk(const FileMetadata& meta, const FileMetadata& back, const QString& original,
                       const QString& temp) {
    const QString id = meta.container == AudioContainer::wav ? QStringLiteral("fmt ") : QStringLiteral("COMM");
    const auto find = [&](const FileMetadata& m) -> const ChunkInfo* {
        for (const ChunkInfo& c : m.chunks)
            if (c.fourCC == id) return &c;
        return nullptr;
    };
    const ChunkInfo* before = find(meta);
    const ChunkInfo* after = find(back);
    const auto bytes = [](const QString& path, const ChunkInfo& c) {
        return FileBytes::read(path, c.offset,
                               static_cast<std::int64_t>(std::min<std::uint64_t>(c.size, 1u << 30)) + 8);
    };
    if (!before || !after || before->size != after->size || bytes(original, *before) != bytes(temp, *after))
        throw TagWriteError::verify(QStringLiteral("the audio format chunk changed."));
}

void verifyStreamInfo(const FileMetadata& meta, const FileMetadata& back, const QString& original,
                      const QString& temp) {
    QByteArray before = FileBytes::read(original, firstChunkOffset(meta), 38);
    QByteArray after = FileBytes::read(temp, firstChunkOffset(back), 38);
    // The last-block flag may differ: a new PADDING block always ends the metadata.
    if (!before.isEmpty()) before[0] = static_cast<char>(before[0] & 0x7F);
    if (!after.isEmpty()) after[0] = static_cast<char>(after[0] & 0x7F);
    if (before.size() != 38 || before != after)
        throw TagWriteError::verify(QStringLiteral("the FLAC stream info changed."));
}

void verifyValues(const TagEdit& edit, const FileMetadata& back) {
    for (const auto& [key, wanted] : edit.set) {
        const QString got = back.value(key);
        if (wanted.isEmpty()) {
            // A cleared field must be gone from every block the reader takes it from.
            if (!got.isEmpty())
                throw TagWriteError::verify(TagKeys::label(key) + QStringLiteral(" was not cleared (it still reads ") +
                                            quoted(got) + QStringLiteral(")."));
            continue;
        }
        if (!readBackMatches(key, wanted, got))
            throw TagWriteError::verify(TagKeys::label(key) + QStringLiteral(" did not read back (wanted ") +
                                        quoted(wanted) + QStringLiteral(", got ") + quoted(got) + QStringLiteral(")."));
    }
}

void verifyRebuilt(const FileMetadata& meta, const QString& original, const QString& temp, const QString& audioSHA,
                   const TagEdit& edit) {
    const FileMetadata back = TagReader::read(temp);
    if (back.tech.audioLength != meta.tech.audioLength)
        throw TagWriteError::verify(QStringLiteral("the audio length changed (") +
                                    QString::number(meta.tech.audioLength) + QStringLiteral(" \u2192 ") +
                                    QString::number(back.tech.audioLength) + QStringLiteral(" bytes)."));
    const auto newAudioSHA =
        FileBytes::sha256(temp, ByteRange{back.tech.audioStart, back.tech.audioStart + back.tech.audioLength});
    if (!newAudioSHA || *newAudioSHA != audioSHA)
        throw TagWriteError::verify(QStringLiteral("the audio bytes are not identical."));
    if (meta.container == AudioContainer::wav || meta.container == AudioContainer::aiff)
        verifyFormatChunk(meta, back, original, temp);
    if (meta.container == AudioContainer::flac) verifyStreamInfo(meta, back, original, temp);
    verifyValues(edit, back);
}

}  // namespace

bool readBackMatches(TagKey key, const QString& wanted, const QString& got) {
    if (got == wanted) return true;
    if (key == TagKey::genre) return ID3Genres::resolve(got) == ID3Genres::resolve(wanted);
    if (key == TagKey::year) return got.startsWith(wanted.left(4));
    return got.trimmed() == wanted.trimmed();
}

TagWriteResult write(const QString& url, const TagEdit& edit, const QString& reason,
                     const std::optional<QString>& batchID, const TagBackupStore& backups,
                     const WriteCheckpoints* checkpoints) {
    const QString resolved = resolvedFilePath(url);
    PathLock lock(resolved);
    // What the file is now; if it changes before the replacement, nothing is replaced.
    const auto identity = FileIdentity::of(resolved);

    const FileMetadata meta = TagReader::read(url);
    if (meta.writeBlock) throw TagWriteError::blocked(*meta.writeBlock);
    if (meta.tech.audioLength == 0)
        throw TagWriteError::blocked(QStringLiteral("no audio data was found in the file."));
    const QList<FieldChange> changes = preview(meta, edit);
    if (!identity) throw TagWriteError::io(QStringLiteral("the file could not be read."));
    // The old file's checksums are computed while the new file is built beside it: both only
    // read the old file, and the checksums are first needed to check the new file.
    auto checksums = std::async(std::launch::async, [&resolved, &meta] {
        return fileAndAudioSHA(resolved, meta.tech.audioStart, meta.tech.audioLength);
    });
    const auto originalSums = [&checksums] {
        const auto sums = checksums.get();
        if (!sums) throw TagWriteError::io(QStringLiteral("the file could not be read."));
        return *sums;
    };

    const FilePieces pieces = piecesFor(meta, edit);

    ReplacementFolder folder(resolved);
    const QString temp = folder.fileNamed(QFileInfo(url).fileName());
    WriteCheckpoints::pass(checkpoints, WriteStage::Assemble, temp);
    assemble(pieces, resolved, temp, false);
    const FileAndAudioSHA sums = originalSums();
    WriteCheckpoints::pass(checkpoints, WriteStage::Verify, temp);
    WriteCheckpoints::pass(checkpoints, WriteStage::Backup, temp);
    // Three independent waits run side by side: the new file going to disk, its read-back
    // checks, and the backup of the old state (which only reads the old file). A backup made
    // for a write that then fails its checks or its flush is removed again.
    auto flushed = std::async(std::launch::async, [&temp] { flushToDisk(temp); });
    auto saved =
        std::async(std::launch::async, [&] { return backups.save(url, meta, sums.file, sums.audio, reason, batchID); });
    try {
        verifyRebuilt(meta, resolved, temp, sums.audio, edit);
        flushed.get();
    } catch (...) {
        try {
            backups.remove(saved.get());
        } catch (const std::exception&) {
            // The backup failed too; the check's error is the one to report.
        }
        throw;
    }
    const TagBackupRecord record = saved.get();
    WriteCheckpoints::pass(checkpoints, WriteStage::Replace, temp);
    replaceFile(temp, resolved, *identity);
    forgetCachedFileStatus(url);
    return TagWriteResult{url, record, changes, sums.audio};
}

}  // namespace TagWriter
