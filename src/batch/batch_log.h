#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_record.h"

// The folder of batch records: per batch `<id>.json` (the record) and `<id>.txt` (its log
// lines), both named after the record's id, and while a batch runs `<id>.journal`, the files
// it is about to replace (BatchJournal). The application keeps it as "Batch Logs" in the
// catalogue's data folder (inDataFolder); the log holds nothing but its folder. Every call
// reads or writes the folder afresh; calls may run on any thread.
//
// A batch record read back without its finishing line belongs to a batch that was cut short
// (unless the batch still runs, holding its journal): it is read with the files its journal
// names that hold the new file's tags added (the others were never replaced, or retagged
// since; given the tag backups, those retagged since that the batch had replaced are added
// too, see ReplacedFiles), the tag checksums the journal keeps, and a line saying it was
// interrupted (BatchLogText::interrupted), so that it shows, and is undone, as what it did.
// Reading such a record reads the tags of the files its journal names.
class BatchLog {
public:
    explicit BatchLog(QString folder) : folder_(std::move(folder)) {}
    // The application's batch log: "Batch Logs" in the data folder of the catalogue (the
    // folder the store keeps its database in).
    static BatchLog inDataFolder(const QString& dataFolder);

    const QString& folder() const { return folder_; }
    // The files of a record with this id; empty when the id is not of an id's form.
    QString recordFile(const QString& id) const;
    QString textFile(const QString& id) const;
    QString journalFile(const QString& id) const;

    // Creates the folder with its parents and writes both files, each replaced atomically
    // (a complete new file or the old one, never part of one). A `durable` save is flushed to
    // disk; otherwise a crash of the program still leaves the old file or the new one, but the
    // system flushes it in its own time (for a record saved again and again while its batch
    // runs; its last save is durable). Throws SaveError for the first file not written (the
    // earlier file stays), and AppError (data) for a record whose id is not of an id's form.
    void write(const EncodedRecord& record, bool durable = true) const;
    // write() without the error, for callers that only record: false when something was not
    // written (a record that cannot be encoded still gets its text log).
    bool save(const BatchRecord& record) const;
    bool save(const EncodedRecord& record, bool durable = true) const;

    // Every readable record of the folder, newest first (records of the same date in name
    // order). Entries whose extension is not exactly "json", whose name or id is not of an
    // id's form, or that do not decode are passed over; a missing folder gives nothing.
    QList<BatchRecord> history() const;
    // The same without the songs, read one record at a time (BatchSummary).
    QList<BatchSummary> summaries() const;
    // The share of a record's file read so far (BatchRecords::decode).
    using Reading = std::function<void(double share)>;
    // The record saved under this id; none when there is none, or it does not decode. With
    // the tag backups, a batch cut short is read with every file it is known to have replaced.
    std::optional<BatchRecord> load(const QString& id, const TagBackupStore* backups = nullptr,
                                    const Reading& reading = {}) const;

private:
    // A record just read, with what its journal adds when its batch was cut short.
    BatchRecord completed(BatchRecord record, const TagBackupStore* backups) const;

    QString folder_;
};
