#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_record.h"

// What a saved record gained since, appended to it as one line of its parts file (BatchLog):
// the songs recorded or recorded anew (each by id: one already in the record is replaced in its
// place, any other is added at the end), those taken out again, the created credits added and
// taken out, the files written, the tags written into them and taken out, the log lines added,
// and a new undo state. A record is its JSON file with every part of its parts file applied in
// order, removals of a part before its additions; a batch over a whole catalogue thus writes
// each song once, rather than its whole record again and again.
struct BatchRecordPart {
    struct SongEntry {
        QString id;
        std::string json;  // {"before": song, "after": song}, compact; `after` only when kept
    };
    std::vector<SongEntry> songs;
    QStringList removedSongs;
    QStringList credits;
    QStringList removedCredits;
    QStringList files;
    QMap<QString, QString> tagsWritten;
    QStringList removedTags;
    QStringList log;
    std::optional<std::optional<Date>> undoneAt;  // set: the record's new `undoneAt`
    std::optional<std::optional<BatchUndoLeft>> undoLeft;

    bool empty() const;
};

namespace BatchRecordParts {

// A song entry of a part. Throws std::exception when a song cannot be encoded.
BatchRecordPart::SongEntry songEntry(const Song& before, const Song* after);
// The part as its line of the parts file, ending in a line feed, dates as in the record.
// Throws std::exception when a value cannot be encoded.
QByteArray encode(const BatchRecordPart& part);

// What applying a parts file came to: true when every whole line was a part; otherwise the
// number of the first line that was not (from 1).
struct Applied {
    std::optional<size_t> damagedLine;

    explicit operator bool() const { return !damagedLine; }
};

// Applies the parts file's `bytes` to `record` in order. A last line without its line feed
// (cut short by a kill or a power cut) is passed over. False, with `record` half changed, when
// a whole line is not a part. `reading` hears the share of the bytes applied so far after each
// part, a thousand times at most; an exception it throws ends the reading and goes out.
Applied apply(BatchRecord& record, const QByteArray& bytes, const std::function<void(double share)>& reading = {});

}  // namespace BatchRecordParts

// A record that grows while its batch runs: saved whole as it begins (BatchLog::write), then in
// appended parts (takePart()), each holding what changed since the part before. Each value is
// encoded as it is added (on the batch's thread), so an add that cannot be encoded throws and
// changes nothing.
class EncodedRecord {
public:
    explicit EncodedRecord(BatchRecord record);

    const BatchRecord& record() const { return record_; }
    // Room for this many songs in all.
    void reserveSongs(size_t songs);

    // The song before and after the batch. Throws std::exception, adding nothing, when a song
    // cannot be encoded.
    void addSong(const Song& before, const Song& after);
    // Each throws std::exception, changing nothing, when the song cannot be encoded.
    void setSongBefore(size_t index, const Song& before);
    void setSongAfter(size_t index, const Song& after);
    void removeSong(size_t index);
    void addCreditID(const QString& id);
    void removeCreditID(const QString& id);
    void addFile(const QString& path);
    void addTagsWritten(const QString& backupID, const QString& checksum);
    // Through BatchLogText::oneLine(), as are the lines of the record it was made from.
    void addLogLine(const QString& line);

    // The whole record (BatchRecords::encode), and its log lines joined by line feeds, UTF-8.
    // Throws std::exception when a value cannot be encoded.
    QByteArray json() const;
    QByteArray logText() const;

    // What changed since the record was made or the last part taken, which it starts afresh.
    BatchRecordPart takePart();

    // The record, moved out; the object is left empty.
    BatchRecord take();

private:
    // A song entry into the part, in place of the entry of the same song, if any.
    void putInPart(BatchRecordPart::SongEntry entry);

    BatchRecord record_;
    BatchRecordPart part_;
    QHash<QString, size_t> partSongAt_;  // ids of the part's songs → their place there
};
