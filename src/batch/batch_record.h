#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "model/song.h"
#include "platform/date.h"

// One undoable bulk change of songs and files: what the songs were before, the credits it
// created, the files it wrote and its log. Stored as a JSON record and a text log per batch
// (BatchLog); the batch engine, the health fixes and the tag import of the file tab write them.
struct BatchRecord {
    QString id;  // also the base name of the record's two files
    QString name;
    Date date;
    std::vector<Song> songsBefore;  // each song the batch changed, as it was before
    QStringList createdCreditIDs;
    QStringList filesWritten;  // paths
    QStringList log;
    std::optional<Date> undoneAt;

    friend bool operator==(const BatchRecord&, const BatchRecord&) = default;
};

namespace BatchRecords {

// A new id of an applied batch: "batch-" + whole seconds since 1970 + "-" + six upper-case
// hexadecimal digits of a new UUID.
QString makeBatchID(const Date& at);
// Whether a text is the id of a batch, of a health fix ("fix-" + seconds) or of a tag import
// ("import-" + seconds): only such ids name files.
bool isValidID(const QString& id);

// The record as its JSON file: members in field order, pretty-printed, dates as ISO 8601 UTC
// texts to the whole second ("2026-03-01T14:05:09Z"), songs in the catalogue's JSON form,
// `undoneAt` only when present. Throws std::exception when a value cannot be encoded.
QByteArray encode(const BatchRecord& record);
// One song of `songsBefore` as encode() writes it (for callers that keep a growing record
// and save it often: each song is encoded once).
std::string encodeSong(const Song& song);
// The same, with the songs already encoded: songParts[i] is encodeSong(songsBefore[i]).
QByteArray encode(const BatchRecord& record, const std::vector<std::string>& songParts);

// The record of a JSON file, in any whitespace and member order; none when a required member
// is missing or of another type, a song does not decode, or a date is not of the form above.
// `undoneAt` may be missing or null. The id is not checked here (see isValidID).
std::optional<BatchRecord> decode(const QByteArray& json);

}  // namespace BatchRecords
