#include "audio/writer/tag_backup_store.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <future>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/file_assembly.h"
#include "audio/writer/file_replacement.h"
#include "audio/writer/file_status_hook.h"
#include "audio/writer/path_lock.h"
#include "audio/writer/posix_file.h"
#include "audio/writer/tag_write_error.h"
#include "platform/data_folder.h"

namespace {

std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// Reads exactly `length` bytes at `offset`; absent when fewer come back.
std::optional<QByteArray> readExactly(const QString& path, std::uint64_t offset, std::uint64_t length) {
    if (length == 0) return QByteArray();
    if (length > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
    QByteArray bytes = FileBytes::read(path, offset, static_cast<std::int64_t>(length));
    if (static_cast<std::uint64_t>(bytes.size()) != length) return std::nullopt;
    return bytes;
}

QString savedFailure(const QString& description) {
    QString text = description;
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return QStringLiteral("the tag backup could not be saved (") + text +
           QStringLiteral("); the file was not changed.");
}

}  // namespace

TagBackupStore::TagBackupStore(QString folder) : folder_(std::move(folder)) { QDir().mkpath(folder_); }

QString TagBackupStore::dataFolder() {
    const QString overridden = qEnvironmentVariable("CADENZO_DATA_DIR");
    if (!overridden.isEmpty()) return overridden;
    return DataFolder::defaultFolder();
}

TagBackupStore& TagBackupStore::app() {
    static TagBackupStore store(dataFolder() + QStringLiteral("/Tag Backups"));
    return store;
}

QString TagBackupStore::fileOf(const TagBackupRecord& record, const char* extension) const {
    return folder_ + QLatin1Char('/') + record.id + QLatin1Char('.') + QLatin1String(extension);
}

TagBackupRecord TagBackupStore::save(const QString& original, const FileMetadata& meta, const QString& fileSHA,
                                     const QString& audioSHA, const QString& reason,
                                     const std::optional<QString>& batchID) const {
    const std::uint64_t start = meta.tech.audioStart;
    const std::uint64_t length = meta.tech.audioLength;
    const std::uint64_t size = meta.tech.fileSize;
    const QString couldNotBackUp = QStringLiteral("the original tags could not be backed up.");
    // A record must never describe an audio range outside its file.
    if (start > size || length > size - start) throw TagWriteError::io(couldNotBackUp);
    const auto prefix = readExactly(original, 0, start);
    const auto suffix = readExactly(original, start + length, size - start - length);
    if (!prefix || !suffix) throw TagWriteError::io(couldNotBackUp);

    TagBackupRecord record;
    record.createdAt = Date::now();
    record.id = TagBackupRecords::makeID(record.createdAt);
    record.path = original;
    record.fileName = QFileInfo(original).fileName();
    record.reason = reason;
    record.batchID = batchID;
    record.container = AudioContainers::rawValue(meta.container);
    record.originalFileSHA = fileSHA;
    record.audioSHA = audioSHA;
    record.audioStart = start;
    record.audioLength = length;
    record.originalSize = size;

    QByteArray json;
    try {
        json = TagBackupRecords::encode(record);
    } catch (const std::exception& e) {
        throw TagWriteError::io(savedFailure(QString::fromUtf8(e.what())));
    }
    // The byte files are on disk before the record that lists them, and all three before
    // the audio file is replaced. The two byte files are flushed side by side.
    auto suffixWritten = std::async(std::launch::async, [&] { return writeFileDurably(suffixFile(record), *suffix); });
    const QString prefixFailure = writeFileDurably(prefixFile(record), *prefix);
    const QString suffixFailure = suffixWritten.get();
    if (!prefixFailure.isEmpty()) throw TagWriteError::io(savedFailure(prefixFailure));
    if (!suffixFailure.isEmpty()) throw TagWriteError::io(savedFailure(suffixFailure));
    PosixFile::syncFolder(folder_);
    const QString failure = writeFileDurably(recordFile(record), json);
    if (!failure.isEmpty()) throw TagWriteError::io(savedFailure(failure));
    PosixFile::syncFolder(folder_);
    return record;
}

QList<TagBackupRecord> TagBackupStore::all() const {
    QList<TagBackupRecord> result;
    const QDir dir(folder_);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QStringLiteral("json")) continue;
        const auto bytes = readWhole(entry.filePath());
        if (!bytes) continue;
        if (auto record = TagBackupRecords::decode(*bytes)) result.append(std::move(*record));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const TagBackupRecord& a, const TagBackupRecord& b) { return a.id.toUtf8() > b.id.toUtf8(); });
    return result;
}

QList<TagBackupRecord> TagBackupStore::records(const QString& path) const {
    QList<TagBackupRecord> result = all();
    result.removeIf([&](const TagBackupRecord& r) { return r.path != path; });
    return result;
}

std::optional<TagBackupRecord> TagBackupStore::latest(const QString& path) const {
    const auto list = records(path);
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

std::optional<TagBackupRecord> TagBackupStore::original(const QString& path) const {
    const auto list = records(path);
    if (list.isEmpty()) return std::nullopt;
    return list.last();
}

QList<TagBackupRecord> TagBackupStore::batch(const QString& batchID) const {
    QList<TagBackupRecord> result = all();
    result.removeIf([&](const TagBackupRecord& r) { return !r.batchID || *r.batchID != batchID; });
    return result;
}

std::uint64_t TagBackupStore::totalBytes() const {
    std::uint64_t total = 0;
    const QDir dir(folder_);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const qint64 size = entry.size();
        if (size > 0) total += static_cast<std::uint64_t>(size);
    }
    return total;
}

void TagBackupStore::remove(const TagBackupRecord& record) const {
    // Only ids of the id form name files: anything else could reach outside the folder.
    if (!TagBackupRecords::isValidID(record.id)) return;
    QFile::remove(recordFile(record));
    QFile::remove(prefixFile(record));
    QFile::remove(suffixFile(record));
}

void TagBackupStore::mark(const TagBackupRecord& record) const {
    TagBackupRecord marked = record;
    marked.restoredAt = Date::now();
    try {
        if (writeFileDurably(recordFile(marked), TagBackupRecords::encode(marked)).isEmpty())
            PosixFile::syncFolder(folder_);
    } catch (const std::exception&) {
        // The restore has already succeeded; a missing mark only loses the time stamp.
    }
}

QString TagBackupStore::restore(const TagBackupRecord& record, const std::optional<QString>& at, const QString& reason,
                                const WriteCheckpoints* checkpoints) const {
    const QString target = at.value_or(record.path);
    const QString resolved = resolvedFilePath(target);
    PathLock lock(resolved);
    // What the file is now; if it changes before the replacement, nothing is replaced.
    const auto identity = FileIdentity::of(resolved);
    const FileMetadata meta = TagReader::read(target);
    if (::access(PosixFile::native(resolved), W_OK) != 0)
        throw TagWriteError::blocked(QStringLiteral("the file is locked or read-only."));
    const QString name = QFileInfo(target).fileName();
    const ByteRange audioRange{meta.tech.audioStart, meta.tech.audioStart + meta.tech.audioLength};
    const auto audioSHA =
        meta.tech.audioLength == record.audioLength ? FileBytes::sha256(resolved, audioRange) : std::nullopt;
    if (!identity || !audioSHA || *audioSHA != record.audioSHA)
        throw TagWriteError::verify(QStringLiteral("the audio in \u201C") + name +
                                    QStringLiteral("\u201D is not the same audio this backup was made from."));

    const QString damaged = QStringLiteral("the backup files are missing or damaged.");
    if (!TagBackupRecords::isValidID(record.id)) throw TagWriteError::io(damaged);
    const auto prefix = readWhole(prefixFile(record));
    const auto suffix = readWhole(suffixFile(record));
    if (!prefix || !suffix || static_cast<std::uint64_t>(prefix->size()) != record.audioStart ||
        static_cast<std::uint64_t>(prefix->size()) + static_cast<std::uint64_t>(suffix->size()) + record.audioLength !=
            record.originalSize)
        throw TagWriteError::io(damaged);

    // The present state is backed up before it is replaced; a file that cannot be read
    // whole cannot be backed up, so it is not replaced either.
    const auto presentSHA = FileBytes::sha256(resolved);
    if (!presentSHA)
        throw TagWriteError::io(
            QStringLiteral("the file could not be read, so its present tags could not be backed "
                           "up; it was left as it is."));
    if (*presentSHA == record.originalFileSHA) return target;

    ReplacementFolder folder(resolved);
    const QString temp = folder.fileNamed(QFileInfo(resolved).fileName());
    WriteCheckpoints::pass(checkpoints, WriteStage::Assemble, temp);
    TagWriter::assemble({FilePiece::bytes(*prefix), FilePiece::range(meta.tech.audioStart, record.audioLength),
                         FilePiece::bytes(*suffix)},
                        resolved, temp);
    WriteCheckpoints::pass(checkpoints, WriteStage::Verify, temp);
    const auto rebuiltSHA = FileBytes::sha256(temp);
    if (!rebuiltSHA || *rebuiltSHA != record.originalFileSHA)
        throw TagWriteError::verify(QStringLiteral("the restored file did not match the original."));
    WriteCheckpoints::pass(checkpoints, WriteStage::Backup, temp);
    save(target, meta, *presentSHA, *audioSHA, reason, std::nullopt);
    WriteCheckpoints::pass(checkpoints, WriteStage::Replace, temp);
    replaceFile(temp, resolved, *identity);
    forgetCachedFileStatus(target);
    mark(record);
    return target;
}
