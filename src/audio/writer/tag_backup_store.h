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
// rewritten: per backup one file, named by its id, holding its record and the bytes before and
// after the audio (TagBackupFile). Any state can be rebuilt byte for byte from these and the
// audio still in the file. Backups saved by earlier versions as three files (a JSON record, a
// prefix and a suffix file) are listed, restored and removed alike.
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

    // A backup being saved: its file is written under its own name but not yet flushed. It is
    // listed once whole (a file cut short is not), and survives a crash once it and the store's
    // folder are flushed. A pending backup that is dropped before it was kept removes its file.
    class Pending {
    public:
        Pending(Pending&& other) noexcept;
        Pending& operator=(Pending&&) = delete;
        Pending(const Pending&) = delete;
        ~Pending();

        const TagBackupRecord& record() const { return record_; }
        const TagBackupStore& store() const { return *store_; }
        // The open backup file, for the caller to flush together with its own files (and the
        // store's folder).
        int file() const { return fd_; }
        // Keeps the backup, which the caller has flushed with the store's folder.
        TagBackupRecord keep();
        // Flushes the file and the store's folder, and keeps the backup. Throws TagWriteError
        // (io) and removes the backup when the flush fails.
        TagBackupRecord finish();

    private:
        friend class TagBackupStore;
        Pending(const TagBackupStore& store, TagBackupRecord record);
        void discard();

        const TagBackupStore* store_;
        TagBackupRecord record_;
        QString path_;
        int fd_ = -1;
        bool kept_ = false;
    };

    // Writes the backup file of `file`, the open file at `original`, as `meta` describes it,
    // with the checksums the caller computed. Reads the bytes through `file`, so they are those
    // of the file the caller read. Throws TagWriteError (io): "the original tags could not be
    // backed up." when they cannot be read whole (nothing is written), or the "could not be
    // saved" sentence when the file cannot be written (nothing is left behind).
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
    // Removes the backup's file (or its three files, the record first, so that a half-deleted
    // backup is not listed). Failures are ignored.
    void remove(const TagBackupRecord& record) const;
    // Flushes the folder's entries (backups placed since) to stable storage; failures are ignored.
    void syncFolder() const;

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

    // The file a backup is saved in.
    QString backupFile(const TagBackupRecord& record) const;
    // The saved bytes before and after the audio; absent when the backup's files are missing
    // or damaged.
    std::optional<QByteArray> prefixBytes(const TagBackupRecord& record) const;
    std::optional<QByteArray> suffixBytes(const TagBackupRecord& record) const;

private:
    struct SavedBytes {
        QByteArray prefix;
        QByteArray suffix;
    };
    std::optional<SavedBytes> savedBytes(const TagBackupRecord& record) const;
    QString fileOf(const TagBackupRecord& record, const char* extension) const;
    void mark(const TagBackupRecord& record) const;

    QString folder_;
};

// The error of a backup that could not be written: "the tag backup could not be saved (" +
// the failure's description + "); the file was not changed."
TagWriteError backupNotSaved(const QString& description);
