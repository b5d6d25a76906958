#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "batch/batch_record.h"

// The folder of batch records: per batch `<id>.json` (the record) and `<id>.txt` (its log
// lines), both named after the record's id. The application keeps it as "Batch Logs" in the
// catalogue's data folder (inDataFolder); the log holds nothing but its folder. Every call
// reads or writes the folder afresh; calls may run on any thread.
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

    // Creates the folder with its parents and writes both files, each replaced atomically
    // (a complete new file or the old one, never part of one) and flushed to disk. A record
    // whose id is not of an id's form is not saved. False when something was not written;
    // callers that only record may ignore it.
    bool save(const BatchRecord& record) const;
    // The same for a record kept encoded. Not `durable`: still replaced whole, so a crash of
    // the program leaves the old file or the new one, but the system flushes it in its own
    // time (for a record saved again and again while its batch runs; its last save is durable).
    bool save(const EncodedRecord& record, bool durable = true) const;

    // Every readable record of the folder, newest first (records of the same date in name
    // order). Entries whose extension is not exactly "json", whose name or id is not of an
    // id's form, or that do not decode are passed over; a missing folder gives nothing.
    QList<BatchRecord> history() const;
    // The record saved under this id; none when there is none, or it does not decode.
    std::optional<BatchRecord> load(const QString& id) const;

private:
    QString folder_;
};
