/*
 * Writes and applies the parts that grow a saved batch record. EncodedRecord keeps the whole
 * record and, beside it, a part holding only what changed since the last takePart(). Each song is
 * encoded to its entry as it is added, and encode() lays a part out as one compact JSON line.
 * apply() reads such lines back in order: PartsApplied merges each one into a decoded record by
 * song id and holds removals back until finish(), so that song places stay fixed while later parts
 * replace or add songs.
 */
#include "batch/batch_record_part.h"

#include <QSet>
#include <algorithm>

#include "batch/batch_log_text.h"
#include "batch/batch_record_json.h"

// True when taking this part would add nothing to the parts file; an undo state set to none still
// counts as a change, since the outer optional is what marks one.
bool BatchRecordPart::empty() const {
    return songs.empty() && removedSongs.isEmpty() && credits.isEmpty() && removedCredits.isEmpty() &&
           files.isEmpty() && tagsWritten.isEmpty() && removedTags.isEmpty() && log.isEmpty() && !undoneAt && !undoLeft;
}

namespace BatchRecordParts {

using namespace BatchRecordJson;

namespace {

Json textsJson(const QStringList& texts) {
    Json array = Json::array();
    for (const QString& text : texts) array.push_back(text.toStdString());
    return array;
}

// A part's changes applied to a record, songs found by id; the songs taken out leave the
// record once every part is in, so that each removal costs no more than a lookup.
class PartsApplied {
public:
    // Each song's place by id; with a repeated id the later place wins, as QHash::insert replaces
    // the earlier one.
    explicit PartsApplied(BatchRecord& record) : record_(record) {
        for (size_t i = 0; i < record_.songsBefore.size(); ++i) at_.insert(record_.songsBefore[i].id, i);
    }

    // `eachSong(done, songs)` hears how many of the part's songs are in.
    bool apply(const Json& part, const std::function<void(size_t done, size_t songs)>& eachSong) {
        // A line that failed to parse arrives as a discarded value, which is not an object, so it
        // fails here.
        if (!part.is_object()) return false;
        if (const auto songs = part.find("removedSongs"); songs != part.end()) {
            const auto ids = readTexts(part, "removedSongs");
            if (!ids) return false;
            // An id not in the record is passed over, as is a song added and removed within one
            // part. Taking the id out of at_ makes a song of the same id later in the part go to
            // the end as a new one, while its old place is dropped in finish().
            for (const QString& id : *ids)
                if (const auto it = at_.constFind(id); it != at_.cend()) {
                    gone_.insert(*it);
                    at_.erase(it);
                }
        }
        if (const auto songs = part.find("songs"); songs != part.end()) {
            if (!songs->is_array()) return false;
            size_t done = 0;
            for (const Json& entry : *songs) {
                if (!putSong(entry)) return false;
                eachSong(++done, songs->size());
            }
        }
        // Missing and malformed text members both read as none and are passed over; only
        // tagsWritten, which reads a missing member as empty, can fail the part here. Credits
        // taken out are only noted now and leave in finish().
        const auto removedCredits = readTexts(part, "removedCredits");
        if (removedCredits) creditsGone_.unite(QSet<QString>(removedCredits->begin(), removedCredits->end()));
        const auto credits = readTexts(part, "credits");
        const auto files = readTexts(part, "files");
        const auto log = readTexts(part, "log");
        const auto removedTags = readTexts(part, "removedTags");
        const auto tags = readTagMap(part, "tagsWritten");
        if (!tags) return false;
        if (credits) record_.createdCreditIDs.append(*credits);
        if (files) record_.filesWritten.append(*files);
        if (log) record_.log.append(*log);
        // Tag removals go before the part's own tags, so a backup id that is both taken out and
        // written keeps the new checksum.
        if (removedTags)
            for (const QString& id : *removedTags) record_.tagsWritten.remove(id);
        for (auto it = tags->cbegin(); it != tags->cend(); ++it) record_.tagsWritten.insert(it.key(), it.value());
        // A null undoneAt clears the record's; any other value must decode as a date, or the part
        // fails.
        if (const auto undone = part.find("undoneAt"); undone != part.end()) {
            record_.undoneAt.reset();
            if (!undone->is_null() && !(record_.undoneAt = isoCoding().decode(*undone))) return false;
        }
        // A null undoLeft reads as an empty inner optional and clears the record's.
        if (part.contains("undoLeft")) {
            auto left = readUndoLeft(part);
            if (!left) return false;
            record_.undoLeft = std::move(*left);
        }
        return true;
    }

    // Once songs were read: room for as many more as `times` the record so far holds, and a
    // tenth more, so that its lists move whole once, early, rather than again and again while a
    // large record is read. False before the first song.
    bool makeRoomFor(double times) {
        // Example: a 10,000,000-byte file whose first part ends at byte 1,000,000 with 1,000 songs
        // gives times 10, and room for 1000 × 10 × 1.1 + 16 = 11,016 songs. songsAfter gets room
        // only when it runs parallel to songsBefore.
        if (record_.songsBefore.empty()) return false;
        const auto songs = size_t(double(record_.songsBefore.size()) * times * 1.1) + 16;
        if (record_.songsAfter.size() == record_.songsBefore.size()) record_.songsAfter.reserve(songs);
        record_.songsBefore.reserve(songs);
        return true;
    }

    // The songs and credits taken out leave the record.
    void finish() {
        // Removal waits until here because erasing during apply() would shift the places at_
        // holds. The compaction keeps the order of the songs left, and songsAfter, when kept,
        // loses the same places.
        if (!gone_.isEmpty()) {
            const auto keep = [&](std::vector<Song>& list) {
                size_t to = 0;
                for (size_t from = 0; from < list.size(); ++from)
                    if (!gone_.contains(from)) list[to++] = std::move(list[from]);
                list.resize(to);
            };
            keep(record_.songsBefore);
            if (!record_.songsAfter.empty()) keep(record_.songsAfter);
        }
        if (!creditsGone_.isEmpty())
            record_.createdCreditIDs.removeIf([&](const QString& id) { return creditsGone_.contains(id); });
    }

private:
    bool putSong(const Json& entry) {
        const auto before = entry.find("before");
        if (!entry.is_object() || before == entry.end()) return false;
        const auto after = entry.find("after");
        // The record keeps the songs after the batch for all its songs or for none.
        const bool keepsAfter = record_.songsAfter.size() == record_.songsBefore.size();
        try {
            Song was = RecordJson::decode<Song>(*before, isoCoding());
            shared_.share(was);
            std::optional<Song> now;
            if (after != entry.end()) {
                now = RecordJson::decode<Song>(*after, isoCoding());
                shared_.share(*now);
            }
            // A song already in the record is replaced in its place. Its after is replaced only
            // when the entry has one and the record keeps them; otherwise the old after stays.
            if (const auto it = at_.constFind(was.id); it != at_.cend()) {
                record_.songsBefore[*it] = std::move(was);
                if (now && keepsAfter) record_.songsAfter[*it] = std::move(*now);
                return true;
            }
            // A new song must bring its after when the record keeps them, or the two lists would
            // stop running parallel; when the record keeps none, an after in the entry is dropped.
            if (keepsAfter && !now) return false;
            at_.insert(was.id, record_.songsBefore.size());
            record_.songsBefore.push_back(std::move(was));
            if (keepsAfter) record_.songsAfter.push_back(std::move(*now));
            return true;
        } catch (const RecordCodingError&) {
            return false;
        }
    }

    BatchRecord& record_;
    QHash<QString, size_t> at_;  // the songs' places in the record, those taken out left out
    QSet<size_t> gone_;
    QSet<QString> creditsGone_;
    SharedSongTexts shared_;
};

}  // namespace

// A compact dump with before ahead of after, since the ordered Json keeps insertion order; the id
// lets EncodedRecord find the entry again within its part.
BatchRecordPart::SongEntry songEntry(const Song& before, const Song* after) {
    Json entry;
    entry["before"] = RecordJson::encode(before, isoCoding());
    if (after) entry["after"] = RecordJson::encode(*after, isoCoding());
    return {before.id, entry.dump()};
}

QByteArray encode(const BatchRecordPart& part) {
    // Built by hand so that song entries, already encoded, are spliced in without being parsed
    // again. Empty members are not written at all, so an empty part is {} and its line feed.
    std::string out = "{";
    const auto member = [&out](const char* name, const std::string& value) {
        if (out.size() > 1) out += ',';
        out += '"';
        out += name;
        out += "\":";
        out += value;
    };
    const auto texts = [&](const char* name, const QStringList& list) {
        if (!list.isEmpty()) member(name, textsJson(list).dump());
    };
    texts("removedSongs", part.removedSongs);
    if (!part.songs.empty()) {
        std::string songs = "[";
        for (const BatchRecordPart::SongEntry& song : part.songs) {
            if (songs.size() > 1) songs += ',';
            songs += song.json;
        }
        member("songs", songs + ']');
    }
    texts("credits", part.credits);
    texts("removedCredits", part.removedCredits);
    texts("files", part.files);
    if (!part.tagsWritten.isEmpty()) {
        Json tags = Json::object();
        for (auto it = part.tagsWritten.cbegin(); it != part.tagsWritten.cend(); ++it)
            tags[it.key().toStdString()] = it.value().toStdString();
        member("tagsWritten", tags.dump());
    }
    texts("removedTags", part.removedTags);
    QStringList lines = part.log;
    for (QString& line : lines) line = BatchLogText::oneLine(line);
    texts("log", lines);
    // An undo state set to none is written as null, which apply() reads as clearing it; one not
    // set is left out, leaving the record's as it was.
    if (part.undoneAt) member("undoneAt", *part.undoneAt ? dateText(**part.undoneAt) : std::string("null"));
    if (part.undoLeft) member("undoLeft", *part.undoLeft ? undoLeftJson(**part.undoLeft).dump() : std::string("null"));
    out += "}\n";
    return QByteArray(out.data(), qsizetype(out.size()));
}

Applied apply(BatchRecord& record, const QByteArray& bytes, const std::function<void(double share)>& reading) {
    PartsApplied applied(record);
    // At least 1, so the shares below never divide by zero on an empty file.
    const double size = double(std::max<qsizetype>(bytes.size(), 1));
    double told = 0;
    qsizetype start = 0;
    bool sized = false;
    size_t line = 0;
    // As the parts go, a few thousand times at most: a part (a group of rows) takes a while to
    // read on a busy machine, half of it parsed, half of it its songs taken in.
    const auto tell = [&](double at) {
        // A share is heard only once it has passed the last one told by 0.0002, so there are at
        // most about 5,000 reports.
        if (reading && at / size >= told + 0.0002) reading(told = at / size);
    };
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) break;  // the rest, if any, was cut short
        // With exceptions off, bad JSON gives a discarded value, which PartsApplied::apply()
        // refuses.
        const Json part = Json::parse(bytes.begin() + start, bytes.begin() + end, nullptr, false);
        // Example: a part over bytes 1000 to 2000 with 4 songs tells 1500 once it is parsed, 1750
        // after its second song and 2000 when it is done, each divided by the whole size.
        const double half = double(end - start) / 2;
        tell(double(start) + half);
        const auto eachSong = [&](size_t done, size_t songs) {
            tell(double(start) + half + half * double(done) / double(songs));
        };
        ++line;
        if (!applied.apply(part, eachSong)) return {line};
        start = end + 1;
        // The first part that brings songs sizes the lists for the whole file: size / start
        // estimates how many times the bytes read so far the file holds.
        if (!sized) sized = applied.makeRoomFor(double(size) / double(start));
        tell(double(start));
    }
    // Only after every part, so that all removals are made once.
    applied.finish();
    if (reading) reading(1);
    return {};
}

}  // namespace BatchRecordParts

// The log lines pass through oneLine here too, so the lines made with the record and those added
// later take the same form.
EncodedRecord::EncodedRecord(BatchRecord record) : record_(std::move(record)) {
    for (QString& line : record_.log) line = BatchLogText::oneLine(line);
}

void EncodedRecord::reserveSongs(size_t songs) {
    record_.songsBefore.reserve(songs);
    if (record_.songsAfter.size() == record_.songsBefore.size()) record_.songsAfter.reserve(songs);
}

void EncodedRecord::putInPart(BatchRecordPart::SongEntry entry) {
    // A song changed twice within one part keeps only its latest entry, in the place of its first.
    if (const auto it = partSongAt_.constFind(entry.id); it != partSongAt_.cend()) {
        part_.songs[*it] = std::move(entry);
        return;
    }
    partSongAt_.insert(entry.id, part_.songs.size());
    part_.songs.push_back(std::move(entry));
}

void EncodedRecord::addSong(const Song& before, const Song& after) {
    // The record keeps the songs after the batch for all its songs or for none.
    const bool keepsAfter = record_.songsAfter.size() == record_.songsBefore.size();
    // The entry is encoded first, so a song that cannot be encoded throws before anything changes.
    // With no songs yet the two sizes match, so a fresh record keeps the songs after.
    BatchRecordPart::SongEntry entry = BatchRecordParts::songEntry(before, keepsAfter ? &after : nullptr);
    if (keepsAfter) record_.songsAfter.push_back(after);
    record_.songsBefore.push_back(before);
    putInPart(std::move(entry));
}

void EncodedRecord::setSongBefore(size_t index, const Song& before) {
    // Encoded with the song's current after, if kept, before the record changes, so a throw leaves
    // both as they were.
    putInPart(BatchRecordParts::songEntry(before, record_.songAfter(index)));
    record_.songsBefore[index] = before;
}

void EncodedRecord::setSongAfter(size_t index, const Song& after) {
    // A record without songs after takes none. The entry repeats the song before, since each entry
    // carries both songs.
    if (!record_.songAfter(index)) return;
    putInPart(BatchRecordParts::songEntry(record_.songsBefore[index], &after));
    record_.songsAfter[index] = after;
}

void EncodedRecord::removeSong(size_t index) {
    const QString id = record_.songsBefore[index].id;
    // An entry in the current part for this song leaves it, and the places behind it shift, so the
    // index is rebuilt. The id is still listed as removed: apply() drops it from the saved record,
    // or passes it over when the song came only in this part.
    if (const auto it = partSongAt_.constFind(id); it != partSongAt_.cend()) {
        part_.songs.erase(part_.songs.begin() + std::ptrdiff_t(*it));
        partSongAt_.clear();
        for (size_t i = 0; i < part_.songs.size(); ++i) partSongAt_.insert(part_.songs[i].id, i);
    }
    part_.removedSongs.append(id);
    record_.songsBefore.erase(record_.songsBefore.begin() + std::ptrdiff_t(index));
    if (index < record_.songsAfter.size()) record_.songsAfter.erase(record_.songsAfter.begin() + std::ptrdiff_t(index));
}

void EncodedRecord::addCreditID(const QString& id) {
    part_.credits.append(id);
    record_.createdCreditIDs.append(id);
}

void EncodedRecord::removeCreditID(const QString& id) {
    // Nothing is done for a credit the record lacks. One added within this part just leaves the
    // part; any other needs a removal recorded.
    if (!record_.createdCreditIDs.removeOne(id)) return;
    if (!part_.credits.removeOne(id)) part_.removedCredits.append(id);
}

void EncodedRecord::addFile(const QString& path) {
    part_.files.append(path);
    record_.filesWritten.append(path);
}

void EncodedRecord::addTagsWritten(const QString& backupID, const QString& checksum) {
    // A backup id written again replaces its checksum in both.
    part_.tagsWritten.insert(backupID, checksum);
    record_.tagsWritten.insert(backupID, checksum);
}

void EncodedRecord::addLogLine(const QString& text) {
    const QString line = BatchLogText::oneLine(text);
    part_.log.append(line);
    record_.log.append(line);
}

QByteArray EncodedRecord::json() const { return BatchRecords::encode(record_); }

QByteArray EncodedRecord::logText() const { return record_.log.join(QLatin1Char('\n')).toUtf8(); }

BatchRecordPart EncodedRecord::takePart() {
    // The index refers to the part just handed out, so it starts empty along with the new part.
    partSongAt_.clear();
    return std::exchange(part_, {});
}

BatchRecord EncodedRecord::take() {
    BatchRecord record = std::move(record_);
    record_ = {};
    part_ = {};
    partSongAt_.clear();
    return record;
}
