/*
 * Reads and writes batch records: JSON documents that hold a batch's id, name, date, the songs
 * before and after, and what it wrote. encode() assembles the text by hand in the layout of a
 * two-space pretty printer. It places songs, which RecordJson encodes, at the right indent through
 * nested() and appendArray(). decode() parses with a callback: SongsAsParsed decodes each song as
 * its object closes and drops it from the tree. TracedChars records how far the parse has read, so
 * the caller's progress callback gets a growing share. Decoded songs pass through SharedSongTexts,
 * which replaces repeated field texts with one kept instance per field.
 */
#include "batch/batch_record.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "batch/batch_log_text.h"
#include "batch/batch_record_json.h"
#include "model/record_json.h"
#include "platform/error.h"

namespace BatchRecordJson {

namespace {

// Dates are written in whole UTC seconds: the floor drops the fraction, so 12.7 seconds is written
// as 12.
std::optional<QString> isoText(const Date& date) {
    const double seconds = std::floor(date.secondsSince1970);
    // Rejects NaN, infinities and magnitudes beyond 2.5e11 before the cast to qint64; the year
    // check then limits the text to four-digit years.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 2.5e11) return std::nullopt;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), QTimeZone::utc());
    if (utc.date().year() < 0 || utc.date().year() > 9999) return std::nullopt;
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<Date> parseIso(const QString& text) {
    // The form alone lets through impossible values such as a month of 13; the isValid() check
    // below rejects those.
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) return std::nullopt;
    return Date::fromSeconds(static_cast<double>(dt.toSecsSinceEpoch()));
}

}  // namespace

const DateCoding& isoCoding() {
    // Encoding throws when the date has no ISO text, because a record cannot leave a date out;
    // decoding returns none for a non-string or malformed text.
    static const DateCoding coding{[](const Date& date) -> Json {
                                       const auto text = isoText(date);
                                       if (!text)
                                           throw RecordCodingError(RecordCodingError::Kind::invalidValue, {},
                                                                   "date out of range");
                                       return text->toStdString();
                                   },
                                   [](const Json& value) -> std::optional<Date> {
                                       if (!value.is_string()) return std::nullopt;
                                       return parseIso(QString::fromStdString(value.get<std::string>()));
                                   },
                                   true};
    return coding;
}

// The text as a JSON string literal, quotes and escapes included, ready to splice into hand-built
// output.
std::string quoted(const QString& text) { return Json(text.toStdString()).dump(); }

std::vector<std::string> quotedAll(const QStringList& texts) {
    std::vector<std::string> out;
    out.reserve(size_t(texts.size()));
    for (const QString& text : texts) out.push_back(quoted(text));
    return out;
}

// Same range rule as isoCoding(), but it raises an AppError, so encode() fails with a data error.
std::string dateText(const Date& date) {
    const auto text = isoText(date);
    if (!text) throw AppError(AppError::Domain::data, QStringLiteral("a date of the batch record is out of range"));
    return quoted(*text);
}

// Unlike readTagMap(), a missing member counts as malformed here.
std::optional<QStringList> readTexts(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_array()) return std::nullopt;
    QStringList out;
    for (const Json& item : *it) {
        if (!item.is_string()) return std::nullopt;
        out.append(QString::fromStdString(item.get<std::string>()));
    }
    return out;
}

// A missing member is an empty map, because encode() leaves tagsWritten out when it has no
// entries.
std::optional<QMap<QString, QString>> readTagMap(const Json& object, const char* name) {
    const auto it = object.find(name);
    QMap<QString, QString> out;
    if (it == object.end()) return out;
    if (!it->is_object()) return std::nullopt;
    for (const auto& [key, value] : it->items()) {
        if (!value.is_string()) return std::nullopt;
        out.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return out;
}

// Three outcomes: the outer none means malformed, an inner none means no undoLeft (missing or
// null), and otherwise the decoded value.
std::optional<std::optional<BatchUndoLeft>> readUndoLeft(const Json& object) {
    const auto it = object.find("undoLeft");
    if (it == object.end() || it->is_null()) return std::optional<BatchUndoLeft>();
    if (!it->is_object()) return std::nullopt;
    const auto songs = readTexts(*it, "songs");
    const auto credits = readTexts(*it, "credits");
    const auto backups = readTexts(*it, "backups");
    if (!songs || !credits || !backups) return std::nullopt;
    // Not in records of earlier versions.
    std::optional<QStringList> files = QStringList();
    if (it->contains("files")) files = readTexts(*it, "files");
    if (!files) return std::nullopt;
    return std::optional<BatchUndoLeft>(BatchUndoLeft{*songs, *credits, *backups, *files});
}

// Leaves files out when empty, which readUndoLeft() reads back as an empty list.
Json undoLeftJson(const BatchUndoLeft& left) {
    const auto texts = [](const QStringList& list) {
        Json array = Json::array();
        for (const QString& text : list) array.push_back(text.toStdString());
        return array;
    };
    Json object;
    object["songs"] = texts(left.songIDs);
    object["credits"] = texts(left.creditIDs);
    object["backups"] = texts(left.backupIDs);
    if (!left.files.isEmpty()) object["files"] = texts(left.files);
    return object;
}

// index counts only the CompactText fields of Song::fields() in their order, so the n-th set
// always belongs to the same field across songs; sets are added on the first song that reaches
// them.
void SharedSongTexts::share(Song& song) {
    size_t index = 0;
    for (const auto& field : Song::fields()) {
        if (const auto* member = std::get_if<CompactText Song::*>(&field.member)) {
            if (index == seen_.size()) seen_.emplace_back();
            share(song.**member, seen_[index++]);
        }
    }
}

// Equal texts of one field are replaced by the instance already in its set. Once the set holds
// kMostKept texts, new texts are left unchanged and not added, which bounds the set's size.
void SharedSongTexts::share(CompactText& text, QSet<CompactText>& seen) {
    if (text.isEmpty()) return;
    if (const auto it = seen.constFind(text); it != seen.cend())
        text = *it;
    else if (seen.size() < kMostKept)
        seen.insert(text);
}

}  // namespace BatchRecordJson

namespace BatchRecords {

namespace {

using namespace BatchRecordJson;

// Accepts only these four id shapes, anchored at both ends, so any other text in an id fails.
const QRegularExpression& idForm() {
    // Batches, health fixes, tag imports (whole seconds, or milliseconds and a random suffix).
    static const QRegularExpression form(
        QStringLiteral("^(batch-[0-9]+-[0-9A-F]{6}|fix-[0-9]+|import-[0-9]+|import-[0-9]+-[0-9A-F]{6})$"));
    return form;
}

// A value as the pretty printer writes it `depth` levels deep.
std::string nested(const Json& value, int depth) {
    // dump(2) indents relative to column zero; adding 2*depth spaces after each newline shifts
    // every inner line. At depth 2, a song's members land at 6 spaces and its closing brace at 4,
    // under the array's opening bracket.
    const std::string text = value.dump(2);
    const std::string indent(size_t(2 * depth), ' ');
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        out += c;
        if (c == '\n') out += indent;
    }
    return out;
}

// An array member's value as the pretty printer writes it at the first level of nesting.
void appendArray(std::string& out, const std::vector<std::string>& items) {
    // Empty arrays stay on one line as [], matching the pretty printer.
    if (items.empty()) {
        out += "[]";
        return;
    }
    // Items at four spaces and the closing bracket at two: a member of the top-level object, which
    // nested(…, 2) items line up under.
    out += "[\n    ";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",\n    ";
        out += items[i];
    }
    out += "\n  ]";
}

std::vector<std::string> songsAsNested(const std::vector<Song>& songs) {
    std::vector<std::string> out;
    out.reserve(songs.size());
    for (const Song& song : songs) out.push_back(nested(RecordJson::encode(song, isoCoding()), 2));
    return out;
}

// A pointer into the record's text that leaves in `reached` how far the parse has read, so that
// its progress can be told between the parse's events.
class TracedChars {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // reached is shared with decode(): each increment publishes the new position, so it can be
    // read from the parse callback.
    TracedChars(const char* at, const char** reached) : at_(at), reached_(reached) {}
    reference operator*() const { return *at_; }
    TracedChars& operator++() {
        *reached_ = ++at_;
        return *this;
    }
    TracedChars operator++(int) {
        TracedChars was = *this;
        ++*this;
        return was;
    }
    // Only the position is compared, so the end iterator may carry the same reached pointer.
    friend bool operator==(const TracedChars& a, const TracedChars& b) { return a.at_ == b.at_; }

private:
    const char* at_;
    const char** reached_;
};

// The songs of the record's two lists, each decoded as the parse reaches its end and dropped
// from the parsed tree at once: a record over a whole catalogue holds every song twice, and a
// tree of them all takes several times the memory and time of the songs themselves.
class SongsAsParsed {
public:
    explicit SongsAsParsed(std::function<void()> eachSong) : eachSong_(std::move(eachSong)) {}

    // The parse's callback (nlohmann's parser_callback_t).
    bool onEvent(int depth, Json::parse_event_t event, Json& parsed) {
        using Event = Json::parse_event_t;
        if (depth == 1) {
            if (event == Event::key)
                named_ = parsed == "songsBefore" ? &before_ : parsed == "songsAfter" ? &after_ : nullptr;
            else if (event == Event::array_start)
                open_ = named_;
            else if (event == Event::array_end)
                open_ = nullptr;
            return true;
        }
        // Everything except the close of a depth-2 object inside a song array is kept by the
        // parser unchanged.
        if (depth != 2 || event != Event::object_end || !open_) return true;
        try {
            // A failed song marks its list failed instead of stopping the parse; take() then
            // rejects that list.
            open_->songs.push_back(RecordJson::decode<Song>(parsed, isoCoding()));
            open_->shared.share(open_->songs.back());
        } catch (const RecordCodingError&) {
            open_->failed = true;
        }
        if (eachSong_) eachSong_();
        return false;  // decoded: not kept in the tree
    }

    // The songs of the list under `name` of the parsed `object`; none when a song did not decode,
    // the member is not an array of songs, or it is missing and `required`.
    std::optional<std::vector<Song>> take(const Json& object, const char* name, bool required) {
        List& list = std::string_view(name) == "songsBefore" ? before_ : after_;
        const auto member = object.find(name);
        if (member == object.end()) return required ? std::nullopt : std::optional(std::vector<Song>{});
        // Every song was taken out of the tree; anything left there is not a song.
        if (!member->is_array() || !member->empty() || list.failed) return std::nullopt;
        // Moves the songs out, so each list can be taken only once.
        return std::move(list.songs);
    }

private:
    struct List {
        std::vector<Song> songs;
        SharedSongTexts shared;
        bool failed = false;
    };

    std::function<void()> eachSong_;
    List before_;
    List after_;
    List* named_ = nullptr;  // the list whose member name was read last at the top level
    List* open_ = nullptr;   // the list whose array is being read
};

std::optional<QString> readText(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

// Whole seconds and six uppercase hex digits from a new UUID, which is the batch shape idForm()
// accepts.
QString makeBatchID(const Date& at) {
    const QString random = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6);
    return QStringLiteral("batch-") + QString::number(static_cast<qint64>(std::floor(at.secondsSince1970))) +
           QLatin1Char('-') + random;
}

QString makeImportID(const Date& at) {
    const QString random = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6);
    // Milliseconds instead of seconds: 1.5 seconds gives "import-1500-" and then the six
    // characters.
    return QStringLiteral("import-") + QString::number(static_cast<qint64>(std::floor(at.secondsSince1970 * 1000))) +
           QLatin1Char('-') + random;
}

bool isValidID(const QString& id) { return idForm().match(id).hasMatch(); }

QByteArray encode(const BatchRecord& record) {
    // songsAfter is all or nothing, matched to songsBefore by count; decode() checks the same
    // rule.
    if (!record.songsAfter.empty() && record.songsAfter.size() != record.songsBefore.size())
        throw std::invalid_argument("a batch record must keep every song after the batch or none");
    // Members come in a fixed order: id, name, date, songsBefore, createdCreditIDs, filesWritten
    // and log, then the optional ones.
    std::string out = "{\n  \"id\": " + quoted(record.id) + ",\n  \"name\": " + quoted(record.name) +
                      ",\n  \"date\": " + dateText(record.date) + ",\n  \"songsBefore\": ";
    appendArray(out, songsAsNested(record.songsBefore));
    out += ",\n  \"createdCreditIDs\": ";
    appendArray(out, quotedAll(record.createdCreditIDs));
    out += ",\n  \"filesWritten\": ";
    appendArray(out, quotedAll(record.filesWritten));
    out += ",\n  \"log\": ";
    QStringList lines = record.log;
    // Each log line is made a single line before it is quoted.
    for (QString& line : lines) line = BatchLogText::oneLine(line);
    appendArray(out, quotedAll(lines));
    // Optional members are written only when present; decode() treats their absence as empty or
    // none.
    if (!record.songsAfter.empty()) {
        out += ",\n  \"songsAfter\": ";
        appendArray(out, songsAsNested(record.songsAfter));
    }
    if (!record.tagsWritten.isEmpty()) {
        out += ",\n  \"tagsWritten\": {";
        // The first pair is preceded only by a newline; each later one by a comma and a newline,
        // each at four spaces.
        for (auto it = record.tagsWritten.cbegin(); it != record.tagsWritten.cend(); ++it)
            out += (it == record.tagsWritten.cbegin() ? "\n    " : ",\n    ") + quoted(it.key()) + ": " +
                   quoted(it.value());
        out += "\n  }";
    }
    if (record.undoLeft) out += ",\n  \"undoLeft\": " + nested(undoLeftJson(*record.undoLeft), 1);
    if (record.undoneAt) out += ",\n  \"undoneAt\": " + dateText(*record.undoneAt);
    out += "\n}";
    // Copies the built text into the QByteArray by explicit size.
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::optional<BatchRecord> decode(const QByteArray& json, const std::function<void(double share)>& reading) {
    const char* begin = json.constData();
    const char* reached = begin;
    // At least 1 avoids dividing by zero for an empty input.
    const double size = double(std::max<qsizetype>(json.size(), 1));
    double told = 0;
    // A few hundred reports over the whole text, however many songs it holds, and the end.
    const auto tell = [&](double share) {
        // Reports only when the share grows by 0.004 or more, or reaches 1. After 0.1, a song at
        // 0.102 is skipped and one at 0.105 is reported, so a long record gives a few hundred
        // calls at most.
        if (!reading || share <= told || (share < told + 0.004 && share < 1)) return;
        told = share;
        reading(share);
    };
    // Progress is sampled once per decoded song, reading how far TracedChars has advanced.
    SongsAsParsed songs([&] { tell(double(reached - begin) / size); });
    const Json object = Json::parse(
        TracedChars(begin, &reached), TracedChars(begin + json.size(), &reached),
        [&songs](int depth, Json::parse_event_t event, Json& parsed) { return songs.onEvent(depth, event, parsed); },
        false);
    // Always reports the end, also when the text did not parse.
    tell(1);
    if (!object.is_object()) return std::nullopt;
    BatchRecord record;
    const auto id = readText(object, "id");
    const auto name = readText(object, "name");
    // The ISO decoder rejects a date that is not a string or not in the exact written form.
    const auto date = object.contains("date") ? isoCoding().decode(object["date"]) : std::nullopt;
    if (!id || !name || !date) return std::nullopt;
    record.id = *id;
    record.name = *name;
    record.date = *date;

    auto before = songs.take(object, "songsBefore", true);
    auto after = songs.take(object, "songsAfter", false);
    // Checked again after decoding, because the text may hold lists of different lengths.
    if (!before || !after || (!after->empty() && after->size() != before->size())) return std::nullopt;
    record.songsBefore = std::move(*before);
    record.songsAfter = std::move(*after);

    auto credits = readTexts(object, "createdCreditIDs");
    auto files = readTexts(object, "filesWritten");
    auto log = readTexts(object, "log");
    if (!credits || !files || !log) return std::nullopt;
    record.createdCreditIDs = std::move(*credits);
    record.filesWritten = std::move(*files);
    record.log = std::move(*log);
    auto tags = readTagMap(object, "tagsWritten");
    // Both results are optionals where none means malformed; an absent undoLeft passes as a
    // present but empty inner value.
    auto left = readUndoLeft(object);
    if (!tags || !left) return std::nullopt;
    record.tagsWritten = std::move(*tags);
    record.undoLeft = std::move(*left);

    const auto undone = object.find("undoneAt");
    if (undone != object.end() && !undone->is_null()) {
        // A present undoneAt must decode; null is treated as absent.
        record.undoneAt = isoCoding().decode(*undone);
        if (!record.undoneAt) return std::nullopt;
    }
    return record;
}

}  // namespace BatchRecords

using namespace BatchRecords;

// Takes the record by value, so its lists and texts can be moved out rather than copied; only the
// song count is kept.
BatchSummary BatchSummary::of(BatchRecord record) {
    BatchSummary summary;
    summary.id = std::move(record.id);
    summary.name = std::move(record.name);
    summary.date = record.date;
    summary.songs = record.songsBefore.size();
    summary.filesWritten = std::move(record.filesWritten);
    summary.setLog(BatchLogLines(record.log));
    summary.undoneAt = record.undoneAt;
    summary.undoLeft = std::move(record.undoLeft);
    return summary;
}

// The outline is derived from the log, so both are set here together to keep them in step.
void BatchSummary::setLog(BatchLogLines lines) {
    log = std::move(lines);
    outline = BatchLogOutline::of(log);
}
