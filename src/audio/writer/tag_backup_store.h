#pragma once

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/writer/tag_backup_record.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/write_checkpoints.h"

// The saved non-audio bytes of every earlier state of the audio files the program has
// rewritten: per backup a prefix file, a suffix file and a JSON record, named by its id.
// Any state can be rebuilt byte for byte from these and the audio still in the file.
//
// The store holds nothing but its folder: the owner decides where that is (the application
// passes "Tag Backups" in its data folder). Every call reads the folder afresh; calls may run
// on several threads at once.
class TagBackupStore {
public:
    // A store on `folder`, created with its parents if missing (failure is ignored: later
    // operations then fail or find nothing).
    explicit TagBackupStore(QString folder);

    const QString& folder() const { return folder_; }

    // A backup being saved: its byte files are written but not yet flushed, and its record is
    // not written, so it is not listed. finish() makes it whole and durable; a pending backup
    // that is dropped unfinished removes its files.
    class Pending {
    public:
        Pending(Pending&& other) noexcept;
        Pending& operator=(Pending&&) = delete;
        Pending(const Pending&) = delete;
        ~Pending();

        const TagBackupRecord& record() const { return record_; }
        // The open prefix and suffix files, for the caller to flush with its own files.
        std::array<int, 2> byteFiles() const { return {prefix_, suffix_}; }
        // Flushes the byte files unless `flushed` (the caller did), then writes and flushes the
        // record and the folder: from here the backup is listed and survives a crash. Throws
        // TagWriteError (io) and removes the backup's files when any of it fails.
        TagBackupRecord finish(bool flushed = false);

    private:
        friend class TagBackupStore;
        Pending(const TagBackupStore& store, TagBackupRecord record);
        void discard();

        const TagBackupStore* store_;
        TagBackupRecord record_;
        int prefix_ = -1;
        int suffix_ = -1;
        bool finished_ = false;
    };

    // Writes the byte files of a backup of `file`, the open file at `original`, as `meta`
    // describes it, with the checksums the caller computed. Reads the bytes through `file`, so
    // they are those of the file the caller read. Throws TagWriteError (io): "the original
    // tags could not be backed up." when they cannot be read whole (nothing is written), or the
    // "could not be saved" sentence when a file cannot be written (nothing is left behind).
    Pending begin(const FileSource& file, const QString& original, const FileMetadata& meta, const QString& fileSHA,
                  const QString& audioSHA, const QString& reason, const std::optional<QString>& batchID) const;

    // Saves the state of the file at `original` as `meta` describes it: begin() and finish()
    // on the file opened afresh. Throws TagWriteError (io).
    TagBackupRecord save(const QString& original, const FileMetadata& meta, const QString& fileSHA,
                         const QString& audioSHA, const QString& reason, const std::optional<QString>& batchID) const;

    // Every readable record, newest first; a record file that cannot be read or decoded is
    // passed over. Nothing is cached: each call reads the folder. These never fail: a folder
    // that cannot be listed gives nothing (and 0 bytes).
    QList<TagBackupRecord> all() const;
    // The records of one file (its path exactly as the write was given it), newest first.
    QList<TagBackupRecord> records(const QString& path) const;
    // The newest and the oldest record of a file; absent when it has none.
    std::optional<TagBackupRecord> latest(const QString& path) const;
    std::optional<TagBackupRecord> original(const QString& path) const;
    // The records a batch's writes made, newest first.
    QList<TagBackupRecord> batch(const QString& batchID) const;
    // The summed size of every item directly in the folder.
    std::uint64_t totalBytes() const;
    // Removes the backup's files, the record first (so a half-deleted backup is not listed).
    // Failures are ignored.
    void remove(const TagBackupRecord& record) const;

    // Rebuilds the state `record` describes at `at` (else at the record's path), after backing
    // up the present state with `reason`, through the same rewrite as a tag write (locked
    // against other writers, checked, flushed, swapped in in one step). Returns the restored
    // file's path, at once and without writing anything when the file already is in that
    // state. Throws TagWriteError: blocked "the file is locked or read-only."; verify when the
    // file's audio is not the backup's or the rebuilt file is not the original; io when the
    // backup files are missing or damaged, the file could not be read whole, or a step of the
    // rewrite fails. On any failure the file is left as it was. After a restore that wrote the
    // file, the caller tells whatever caches facts about the file (its existence) to forget them.
    QString restore(const TagBackupRecord& record, const std::optional<QString>& at = std::nullopt,
                    const QString& reason = QStringLiteral("Before restoring older tags"),
                    const WriteCheckpoints* checkpoints = nullptr) const;

    QString prefixFile(const TagBackupRecord& record) const { return fileOf(record, "prefix"); }
    QString suffixFile(const TagBackupRecord& record) const { return fileOf(record, "suffix"); }
    QString recordFile(const TagBackupRecord& record) const { return fileOf(record, "json"); }

private:
    QString fileOf(const TagBackupRecord& record, const char* extension) const;
    void mark(const TagBackupRecord& record) const;

    QString folder_;
};

// The error of a backup that could not be written: "the tag backup could not be saved (" +
// the failure's description + "); the file was not changed."
TagWriteError backupNotSaved(const QString& description);
