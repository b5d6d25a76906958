#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_log_lines.h"
#include "batch/batch_log_outline.h"
#include "model/song.h"
#include "platform/date.h"

// What an undo that could not put everything back left to do: the songs it did not restore
// (a save failed, or a field changed since the batch), the created credits it did not delete,
// the tag backups it did not restore (a restore failed or was stopped, or the file's tags
// changed since the batch), and the paths of the files written that it left as the batch
// wrote them (those of the backups left, and those whose tag backup it found missing or
// damaged). The next undo tries only these.
struct BatchUndoLeft {
    QStringList songIDs;
    QStringList creditIDs;
    QStringList backupIDs;
    QStringList files;

    bool empty() const { return songIDs.isEmpty() && creditIDs.isEmpty() && backupIDs.isEmpty() && files.isEmpty(); }
    friend bool operator==(const BatchUndoLeft&, const BatchUndoLeft&) = default;
};

// One undoable bulk change of songs and files: what the songs were before, the credits it
// created, the files it wrote and its log. Stored as a JSON record and a text log per batch
// (BatchLog); the batch engine, the health fixes and the tag import of the file tab write them.
//
// So that undo never reverts a change made after the batch, the batch engine also records
// what it wrote: each song as it saved it (`songsAfter`, parallel to `songsBefore`) and the
// checksum of the tags it wrote into each file, by the id of the file's tag backup
// (`tagsWritten`, see TagChecksum). Records without them are undone whole.
struct BatchRecord {
    QString id;  // also the base name of the record's two files
    QString name;
    Date date;
    std::vector<Song> songsBefore;  // each song the batch changed, as it was before
    QStringList createdCreditIDs;
    QStringList filesWritten;  // paths
    QStringList log;
    std::optional<Date> undoneAt;
    std::vector<Song> songsAfter;           // empty, or one per song of songsBefore
    QMap<QString, QString> tagsWritten;     // tag backup id → tag checksum of the file written
    std::optional<BatchUndoLeft> undoLeft;  // set by an undo that could not do everything

    // The song as the batch saved it, when the record keeps it.
    const Song* songAfter(size_t index) const {
        return songsAfter.size() == songsBefore.size() ? &songsAfter[index] : nullptr;
    }

    friend bool operator==(const BatchRecord&, const BatchRecord&) = default;
};

// What a screen keeps of a record it shows: everything but the songs, which it counts, and the
// log in its compact form. A batch over a whole catalogue keeps every song twice; the undo
// reads them from the log again.
struct BatchSummary {
    QString id;
    QString name;
    Date date;
    size_t songs = 0;  // the songs the batch changed (songsBefore)
    QStringList filesWritten;
    BatchLogLines log;        // set with setLog()
    BatchLogOutline outline;  // of the log, worked out with it
    std::optional<Date> undoneAt;
    std::optional<BatchUndoLeft> undoLeft;
    // Of a record that cannot be read, why, as a sentence; empty for one read. Such a summary
    // holds its id, its name and date when known (else an empty name and its file's last
    // change), and nothing else.
    QString unreadable;

    static BatchSummary of(BatchRecord record);
    // The log and its outline, on the thread that calls (a look over every line).
    void setLog(BatchLogLines lines);

    friend bool operator==(const BatchSummary&, const BatchSummary&) = default;
};

namespace BatchRecords {

// A new id of an applied batch: "batch-" + whole seconds since 1970 + "-" + six upper-case
// hexadecimal digits of a new UUID.
QString makeBatchID(const Date& at);
// A new id of a copy of a file's tags into the catalogue: "import-" + milliseconds since 1970
// + "-" + six upper-case hexadecimal digits of a new UUID, so two copies never share one.
QString makeImportID(const Date& at);
// Whether a text is the id of a batch, of a health fix ("fix-" + seconds) or of a tag import
// ("import-" + seconds, or the form above): only such ids name files.
bool isValidID(const QString& id);

// The record as its JSON file: members in field order, pretty-printed, dates as ISO 8601 UTC
// texts to the whole second ("2026-03-01T14:05:09Z"), songs in the catalogue's JSON form,
// `songsAfter`, `tagsWritten` and `undoLeft` only when not empty (within `undoLeft`, its
// files only when there are any), `undoneAt` only when present. Throws std::exception when a
// value cannot be encoded.
QByteArray encode(const BatchRecord& record);

// The record of a JSON file, in any whitespace and member order; none when a required member
// is missing or of another type, a song does not decode, or a date is not of the form above.
// `undoneAt` may be missing or null, and the members that are written only when not empty
// may be missing. The id is not checked here (see isValidID). `reading`, when given, hears the
// share of the text read so far as the songs are read (a few hundred times at most), and 1
// at the end.
std::optional<BatchRecord> decode(const QByteArray& json, const std::function<void(double share)>& reading = {});

}  // namespace BatchRecords
