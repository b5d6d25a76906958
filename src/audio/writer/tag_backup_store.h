#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "audio/reader/core/file_metadata.h"
#include "audio/writer/tag_backup_record.h"
#include "audio/writer/write_checkpoints.h"

// The saved non-audio bytes of every earlier state of the audio files the program has
// rewritten: per backup a prefix file, a suffix file and a JSON record, named by its id.
// Any state can be rebuilt byte for byte from these and the audio still in the file.
class TagBackupStore {
public:
    // A store on `folder`, created with its parents if missing (failure is ignored: later
    // operations then fail or find nothing).
    explicit TagBackupStore(QString folder);

    // The shared store on "Tag Backups" in the data folder.
    static TagBackupStore& app();
    // The data folder the shared store lives in: CADENZO_DATA_DIR when set, else the
    // catalogue's own data folder.
    static QString dataFolder();

    const QString& folder() const { return folder_; }

    // Saves the state of the file at `original` as `meta` describes it. Throws TagWriteError (io).
    TagBackupRecord save(const QString& original, const FileMetadata& meta, const QString& fileSHA,
                         const QString& audioSHA, const QString& reason, const std::optional<QString>& batchID) const;

    // Every readable record, newest first. Nothing is cached: each call reads the folder.
    QList<TagBackupRecord> all() const;
    QList<TagBackupRecord> records(const QString& path) const;
    std::optional<TagBackupRecord> latest(const QString& path) const;
    std::optional<TagBackupRecord> original(const QString& path) const;
    QList<TagBackupRecord> batch(const QString& batchID) const;
    // The summed size of every item directly in the folder.
    std::uint64_t totalBytes() const;
    // Removes the backup's files, the record first (so a half-deleted backup is not listed).
    void remove(const TagBackupRecord& record) const;

    // Rebuilds the state `record` describes at `at` (else at the record's path), after
    // backing up the present state; returns the restored file's path. Throws TagWriteError.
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
