#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_record.h"
#include "batch/batch_record_part.h"

// The folder of batch records: per batch `<id>.json` (the record as it was first saved),
// `<id>.parts` (what it gained since, in appended parts: BatchRecordPart) and `<id>.txt` (its
// log lines), all named after the record's id, and while a batch runs `<id>.journal`, the files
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
// Reading such a record reads the tags of the files its journal names. Records are read with
// read(), never mapped: a failed append cuts a parts file back under its readers.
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
    QString partsFile(const QString& id) const;
    QString journalFile(const QString& id) const;

    // Creates the folder with its parents (makeFolderDurably) and writes the record whole, each
    // file replaced atomically (a complete new file or the old one, never part of one), flushed to
    // disk. For a record that has no parts yet: one saved before is extended with append(). Throws
    // SaveError for the first file not written (the earlier file stays), and AppError (data) for a
    // record whose id is not of an id's form or a value that cannot be encoded.
    void write(const EncodedRecord& record) const;
    // write() without the error, for callers that only record: false when something was not
    // written (a record that cannot be encoded still gets its text log).
    bool save(const BatchRecord& record) const;
    // Adds `part` to the record saved under `id`, and its lines to the text log: appended, so
    // that it costs what the part holds, not what the record holds. A `durable` part is flushed
    // to disk before this returns (one flush: the text log, a copy of the record's lines for
    // reading, is left to the system); otherwise a kill of the program still leaves it whole, but
    // the system flushes it in its own time. Throws SaveError, with the parts file as it was, or
    // AppError (data) as write().
    void append(const QString& id, const BatchRecordPart& part, bool durable = true) const;

    // Every readable record of the folder, newest first (records of the same date in name
    // order). Entries whose extension is not exactly "json", whose name or id is not of an
    // id's form, or that do not decode are passed over; a missing folder gives nothing.
    QList<BatchRecord> history() const;
    // The same without the songs, read one record at a time (BatchSummary), and with every
    // record file of an id's name that cannot be read, and every journal left without its record
    // that names files, as a summary that says why (its `unreadable`), never passed over.
    QList<BatchSummary> summaries() const;
    // The share of a record's file read so far (BatchRecords::decode).
    using Reading = std::function<void(double share)>;
    // The record saved under this id; none when there is none, or it does not decode. With
    // the tag backups, a batch cut short is read with every file it is known to have replaced.
    // An exception `reading` throws ends the reading and goes out (a stop). `added`, when
    // given, gets what the journal added, which the saved record lacks.
    std::optional<BatchRecord> load(const QString& id, const TagBackupStore* backups = nullptr,
                                    const Reading& reading = {}, BatchRecordPart* added = nullptr) const;
    // The record as saved, without what a journal left beside it adds.
    std::optional<BatchRecord> loadAsSaved(const QString& id) const;
    // What the journal of a batch cut short adds to its record as saved (`record`): nothing for
    // a batch that finished or still runs. With the tag backups, as load() takes it.
    BatchRecordPart journalPart(const BatchRecord& record, const TagBackupStore* backups) const;

private:
    // The record saved in the folder under a record file's name, with its parts.
    std::optional<BatchRecord> readSaved(const QString& id, const Reading& reading = {}) const;
    // A record just read, with what its journal adds when its batch was cut short (also into
    // `added`, when given).
    BatchRecord completed(BatchRecord record, const TagBackupStore* backups, BatchRecordPart* added = nullptr) const;

    QString folder_;
};
