#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "batch/batch_record.h"

// A saved record read back from its two files (BatchLog): the record file, and the parts file
// beside it with what the record gained since (BatchRecordParts). Either the record, or what
// could be read of it and why the rest cannot, in words for the user.
struct BatchRecordRead {
    std::optional<BatchRecord> record;
    // Of a record that cannot be read: its name and date when its record file was read (else
    // empty, and the record file's last change), and why, as a sentence.
    QString name;
    Date date;
    QString why;

    // The record file at `path` with its parts file at `partsPath`, `reading` hearing the share
    // of both read so far. The files are read with read(), never mapped: an append that fails
    // cuts the parts file back under a reader, and a mapping read past a file's new end faults.
    // A parts file that shrinks while it is read reads as far as it still went. `id`, when given,
    // is the id the record must hold.
    static BatchRecordRead of(const QString& path, const QString& partsPath, const QString& id = {},
                              const std::function<void(double share)>& reading = {});
};

namespace BatchRecordFile {

// The bytes of the file at `path`, read whole with read(); none, and in `error` the system's
// error number, when it cannot be opened or read. A file that shrinks meanwhile gives the bytes
// it still had.
std::optional<QByteArray> readAll(const QString& path, int& error);

}  // namespace BatchRecordFile
