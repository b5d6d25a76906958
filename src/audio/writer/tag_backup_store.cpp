/*
 * Keeps backups of audio files' non-audio bytes in one folder, lists them, and restores from them.
 * begin() writes a single backup file (the header plus the bytes before and after the audio) under
 * its final name and hands it out as a Pending. That Pending deletes the file unless finish()
 * syncs it with the folder or keep() hands it over, and save() is begin() followed by finish().
 * Listing and reading accept both this single-file form and the three-file form, a .json record
 * beside .prefix and .suffix files. restore() checks the target's audio against a record, rebuilds
 * the file, verifies it, commits it while backing up the state it replaces, and then marks the
 * record.
 */
#include "audio/writer/tag_backup_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "audio/writer/file_assembly.h"
#include "audio/writer/file_rewrite.h"
#include "audio/writer/original_pass.h"
#include "audio/writer/tag_backup_file.h"
#include "audio/writer/tag_write_error.h"
#include "platform/folder_sync.h"
#include "platform/posix_file.h"
#include "platform/safe_save.h"

namespace {

// An open failure or a read error gives absent, so a partly read file is never used. An empty file
// gives an empty array.
std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// A new file of the store, created exclusively (ids are unique, so a name in use is an error).
int createFile(const QString& path) {
    // O_EXCL makes the call fail if the name already exists. Failure returns -1 with errno set.
    return ::open(PosixFile::native(path), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

// Replaces a record file whole and durably (SafeSave); false on any failure.
bool replaceDurably(const QString& path, const QByteArray& bytes) {
    // Only SaveError is caught; any other exception passes through to the caller.
    try {
        SafeSave::write(path, bytes);
        return true;
    } catch (const SaveError&) {
        return false;
    }
}

}  // namespace

TagWriteError backupNotSaved(const QString& description) {
    // The trailing full stop is dropped so the description fits inside the parentheses: "No space
    // left on device." becomes "(No space left on device); the file was not changed."
    QString text = description;
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return TagWriteError::io(QStringLiteral("the tag backup could not be saved (") + text +
                             QStringLiteral("); the file was not changed."));
}

// MARK: - Pending

TagBackupStore::Pending::Pending(const TagBackupStore& store, TagBackupRecord record)
    : store_(&store), record_(std::move(record)) {}

// The moved-from object is left with fd -1 and kept set, so its destructor neither closes nor
// unlinks what the new object now owns.
TagBackupStore::Pending::Pending(Pending&& other) noexcept
    : store_(other.store_),
      record_(std::move(other.record_)),
      path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      kept_(std::exchange(other.kept_, true)) {}

// A Pending destroyed before finish() or keep(), for instance while an exception unwinds, deletes
// its partly written file.
TagBackupStore::Pending::~Pending() {
    if (!kept_) discard();
    if (fd_ >= 0) ::close(fd_);
}

void TagBackupStore::Pending::discard() {
    // Whatever was written goes: a backup that failed leaves nothing behind.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // path_ stays empty until the create succeeds, so a failed create never unlinks an existing
    // file that has the same name.
    if (!path_.isEmpty()) ::unlink(PosixFile::native(path_));
    // Setting kept makes any later discard() call or the destructor leave the file alone.
    kept_ = true;
}

// The file stays where it is without being synced, and the caller receives a copy of the record.
TagBackupRecord TagBackupStore::Pending::keep() {
    kept_ = true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return record_;
}

TagBackupRecord TagBackupStore::Pending::finish() {
    // Both the file's data and its directory entry are flushed before the record is handed out.
    // Any sync error deletes the file and throws.
    const PosixFile folder(::open(PosixFile::native(store_->folder()), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const int error : PosixFile::syncAll({fd_, folder.fd()})) {
        if (error != 0) {
            discard();
            throw backupNotSaved(PosixFile::errnoSentence(error));
        }
    }
    return keep();
}

// MARK: - Store

TagBackupStore::TagBackupStore(QString folder) : folder_(std::move(folder)) { QDir().mkpath(folder_); }

QString TagBackupStore::fileOf(const TagBackupRecord& record, const char* extension) const {
    // The id is joined straight into the path. Methods that take records from outside check
    // isValidID before calling this.
    return folder_ + QLatin1Char('/') + record.id + QLatin1Char('.') + QLatin1String(extension);
}

QString TagBackupStore::backupFile(const TagBackupRecord& record) const {
    return fileOf(record, TagBackupFile::kExtension);
}

void TagBackupStore::syncFolder() const { ::syncFolder(folder_); }

TagBackupStore::Pending TagBackupStore::begin(const FileSource& file, const QString& original, const FileMetadata& meta,
                                              const QString& fileSHA, const QString& audioSHA, const QString& reason,
                                              const std::optional<QString>& batchID) const {
    // All three values come from the reader's metadata, not from the open file. The check below
    // compares them with file.size().
    const std::uint64_t start = meta.tech.audioStart;
    const std::uint64_t length = meta.tech.audioLength;
    const std::uint64_t size = meta.tech.fileSize;
    const auto couldNotBackUp = [] {
        return TagWriteError::io(QStringLiteral("the original tags could not be backed up."));
    };
    // A record must never describe an audio range outside its file, nor bytes the file lacks.
    if (start > size || length > size - start || size > file.size()) throw couldNotBackUp();

    TagBackupRecord record;
    record.createdAt = Date::now();
    // The id is built from the creation time, which makes all() list the newest backups first.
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

    QByteArray header;
    // An encoding failure, such as a non-finite date, is reported before any file exists.
    try {
        header = TagBackupFile::header(record);
    } catch (const std::exception& e) {
        throw backupNotSaved(QString::fromUtf8(e.what()));
    }
    Pending pending(*this, record);
    // Under its own name from the start: until it is whole it is not listed (its size is not
    // the one its record gives), and the caller flushes it with the folder before it relies on it.
    pending.fd_ = createFile(backupFile(record));
    if (pending.fd_ < 0) {
        // errno is saved before discard(), because close or unlink could overwrite it.
        const int error = errno;
        pending.discard();
        throw backupNotSaved(PosixFile::errnoSentence(error));
    }
    pending.path_ = backupFile(record);
    try {
        // The record, then the bytes before and after the audio, copied from the open file (in
        // the kernel where the file system allows).
        TagWriter::assemble({FilePiece::bytes(header), FilePiece::range(0, start),
                             FilePiece::range(start + length, size - start - length)},
                            file, pending.fd_);
    } catch (const TagWriteError& e) {
        pending.discard();
        // The file ended before the bytes the reader found: they cannot be backed up.
        if (e == TagWriter::originalEndedEarly()) throw couldNotBackUp();
        throw backupNotSaved(e.detail());
    }
    // Returning moves the Pending, so the ownership of the descriptor and the path passes to the
    // caller.
    return pending;
}

TagBackupRecord TagBackupStore::save(const QString& original, const FileMetadata& meta, const QString& fileSHA,
                                     const QString& audioSHA, const QString& reason,
                                     const std::optional<QString>& batchID) const {
    const FileSource file = FileSource::open(original);
    if (!file.isOpen()) throw TagWriteError::io(QStringLiteral("the original tags could not be backed up."));
    // The FileSource stays open for the whole of begin() and finish().
    return begin(file, original, meta, fileSHA, audioSHA, reason, batchID).finish();
}

QList<TagBackupRecord> TagBackupStore::all() const {
    QList<TagBackupRecord> result;
    const QDir dir(folder_);
    // Files with any other suffix are ignored. Unreadable, cut-short or undecodable backups are
    // skipped without an error.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString suffix = entry.suffix();
        if (suffix == QLatin1String(TagBackupFile::kExtension)) {
            if (auto layout = TagBackupFile::read(entry.filePath())) result.append(std::move(layout->record));
        } else if (suffix == QStringLiteral("json")) {  // the record of a backup in three files
            const auto bytes = readWhole(entry.filePath());
            if (!bytes) continue;
            if (auto record = TagBackupRecords::decode(*bytes)) result.append(std::move(*record));
        }
    }
    // Ids are ASCII and start with the UTC time, so sorting them descending puts the newest first.
    // The stable sort keeps directory order among equal ids.
    std::stable_sort(result.begin(), result.end(),
                     [](const TagBackupRecord& a, const TagBackupRecord& b) { return a.id.toUtf8() > b.id.toUtf8(); });
    return result;
}

QList<TagBackupRecord> TagBackupStore::records(const QString& path) const {
    QList<TagBackupRecord> result = all();
    // The path must match exactly, so two different spellings of the same file are kept apart.
    result.removeIf([&](const TagBackupRecord& r) { return r.path != path; });
    return result;
}

std::optional<TagBackupRecord> TagBackupStore::latest(const QString& path) const {
    const auto list = records(path);
    if (list.isEmpty()) return std::nullopt;
    // The list is sorted newest first, so the first entry is the latest backup and the last entry
    // is the oldest.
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
    // Every entry in the folder is counted, not only backup files. Sizes of zero or less add
    // nothing.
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
    QFile::remove(backupFile(record));
    QFile::remove(fileOf(record, "json"));
    QFile::remove(fileOf(record, "prefix"));
    QFile::remove(fileOf(record, "suffix"));
}

std::optional<TagBackupStore::SavedBytes> TagBackupStore::savedBytes(const TagBackupRecord& record) const {
    if (!TagBackupRecords::isValidID(record.id)) return std::nullopt;
    // The single file is used whenever it exists. If it exists but cannot be read whole, the
    // result is absent, with no fallback to the three-file form.
    if (QFileInfo::exists(backupFile(record))) {
        auto bytes = TagBackupFile::bytes(backupFile(record));
        if (!bytes) return std::nullopt;
        return SavedBytes{std::move(bytes->prefix), std::move(bytes->suffix)};
    }
    auto prefix = readWhole(fileOf(record, "prefix"));
    auto suffix = readWhole(fileOf(record, "suffix"));
    if (!prefix || !suffix) return std::nullopt;
    return SavedBytes{std::move(*prefix), std::move(*suffix)};
}

std::optional<QByteArray> TagBackupStore::prefixBytes(const TagBackupRecord& record) const {
    // Both parts are read even though only the prefix is returned.
    auto bytes = savedBytes(record);
    if (!bytes) return std::nullopt;
    return std::move(bytes->prefix);
}

std::optional<QByteArray> TagBackupStore::suffixBytes(const TagBackupRecord& record) const {
    auto bytes = savedBytes(record);
    if (!bytes) return std::nullopt;
    return std::move(bytes->suffix);
}

// The stamp is written back in the form the backup is kept in. For a single file, the whole file
// is rewritten, saved bytes included.
void TagBackupStore::mark(const TagBackupRecord& record) const {
    TagBackupRecord marked = record;
    marked.restoredAt = Date::now();
    try {
        if (!QFileInfo::exists(backupFile(record))) {
            replaceDurably(fileOf(marked, "json"), TagBackupRecords::encode(marked));
            return;
        }
        const auto bytes = savedBytes(record);
        if (!bytes) return;
        replaceDurably(backupFile(marked), TagBackupFile::header(marked) + bytes->prefix + bytes->suffix);
    } catch (const std::exception&) {
        // The restore has already succeeded; a missing mark only loses the time stamp.
    }
}

QString TagBackupStore::restore(const TagBackupRecord& record, const std::optional<QString>& at, const QString& reason,
                                const WriteCheckpoints* checkpoints) const {
    // When `at` is empty, the record's own path is the target.
    const QString target = at.value_or(record.path);
    const FileRewrite rewrite(target, checkpoints);
    const FileMetadata meta = rewrite.read();
    // A file that cannot be written to stops the restore before any checksum is computed.
    if (::access(PosixFile::native(rewrite.resolved()), W_OK) != 0)
        throw TagWriteError::blocked(QStringLiteral("the file is locked or read-only."));
    const FileSource& file = rewrite.original();
    const ByteRange audioRange{meta.tech.audioStart, meta.tech.audioStart + meta.tech.audioLength};
    // The audio's checksum and the whole file's, from one read of the file.
    const auto digests =
        meta.tech.audioLength == record.audioLength ? TagWriter::digestOriginal(file, audioRange) : std::nullopt;
    // If the combined read fails, the audio alone is hashed. A mismatch is then still reported as
    // a verify error, and a match reaches the read error below.
    const auto audioSHA = digests                                       ? std::optional<QString>(digests->audioSHA)
                          : meta.tech.audioLength == record.audioLength ? file.sha256(audioRange)
                                                                        : std::nullopt;
    if (!audioSHA || *audioSHA != record.audioSHA)
        throw TagWriteError::verify(QStringLiteral("the audio in \u201C") + QFileInfo(target).fileName() +
                                    QStringLiteral("\u201D is not the same audio this backup was made from."));

    const QString damaged = QStringLiteral("the backup files are missing or damaged.");
    const auto saved = savedBytes(record);
    const QByteArray* prefix = saved ? &saved->prefix : nullptr;
    const QByteArray* suffix = saved ? &saved->suffix : nullptr;
    // The saved sizes must agree with the record: audioStart 300, audioLength 9000 and
    // originalSize 10000 need a 300-byte prefix and a 700-byte suffix.
    if (!saved || static_cast<std::uint64_t>(prefix->size()) != record.audioStart ||
        static_cast<std::uint64_t>(prefix->size()) + static_cast<std::uint64_t>(suffix->size()) + record.audioLength !=
            record.originalSize)
        throw TagWriteError::io(damaged);

    // The present state is backed up before it is replaced; a file that cannot be read whole
    // cannot be backed up, so it is not replaced either.
    const auto presentSHA = digests ? std::optional<QString>(digests->fileSHA) : std::nullopt;
    if (!presentSHA)
        throw TagWriteError::io(
            QStringLiteral("the file could not be read, so its present tags could not be backed "
                           "up; it was left as it is."));
    // A file whose whole checksum already equals the original's is left untouched, with no backup
    // taken and no mark written.
    if (*presentSHA == record.originalFileSHA) return target;

    // The audio is copied from where it lies in the present file. Its length comes from the
    // record, which the check above made equal to the present length.
    NewFile rebuilt =
        rewrite.assemble({FilePiece::bytes(*prefix), FilePiece::range(meta.tech.audioStart, record.audioLength),
                          FilePiece::bytes(*suffix)});
    WriteCheckpoints::pass(checkpoints, WriteStage::Verify, rebuilt.path());
    // The rebuilt file is read back and hashed. It must match the original file's checksum before
    // it can replace anything.
    const auto rebuiltSHA = rebuilt.readBack().sha256();
    if (!rebuiltSHA || *rebuiltSHA != record.originalFileSHA)
        throw TagWriteError::verify(QStringLiteral("the restored file did not match the original."));
    // The state being replaced is backed up through the callback handed to commit. It uses
    // checksums computed earlier and no batch id.
    rewrite.commit(rebuilt, [&] { return begin(file, target, meta, *presentSHA, *audioSHA, reason, std::nullopt); });
    // The mark comes only after commit returns. mark() swallows its own failures.
    mark(record);
    return target;
}
