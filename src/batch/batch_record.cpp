#include "batch/batch_record.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>
#include <cmath>
#include <nlohmann/json.hpp>

#include "model/record_json.h"
#include "platform/error.h"

namespace BatchRecords {

namespace {

using Json = nlohmann::ordered_json;

const QRegularExpression& idForm() {
    // Batches, health fixes, tag imports (whole seconds, or milliseconds and a random suffix).
    static const QRegularExpression form(
        QStringLiteral("^(batch-[0-9]+-[0-9A-F]{6}|fix-[0-9]+|import-[0-9]+|import-[0-9]+-[0-9A-F]{6})$"));
    return form;
}

std::optional<QString> isoText(const Date& date) {
    const double seconds = std::floor(date.secondsSince1970);
    if (!std::isfinite(seconds) || std::fabs(seconds) > 2.5e11) return std::nullopt;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), QTimeZone::utc());
    if (utc.date().year() < 0 || utc.date().year() > 9999) return std::nullopt;
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<Date> parseIso(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) return std::nullopt;
    return Date::fromSeconds(static_cast<double>(dt.toSecsSinceEpoch()));
}

// Dates of the record and of the songs inside it.
const DateCoding& isoCoding() {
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

std::string quoted(const QString& text) { return Json(text.toStdString()).dump(); }

std::string dateText(const Date& date) {
    const auto text = isoText(date);
    if (!text) throw AppError(AppError::Domain::data, QStringLiteral("a date of the batch record is out of range"));
    return quoted(*text);
}

// An array member's value as the pretty printer writes it at the first level of nesting.
void appendArray(std::string& out, const std::vector<std::string>& items) {
    if (items.empty()) {
        out += "[]";
        return;
    }
    out += "[\n    ";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",\n    ";
        out += items[i];
    }
    out += "\n  ]";
}

size_t arraySize(const std::vector<std::string>& items) {
    size_t size = 8;
    for (const std::string& item : items) size += item.size() + 6;
    return size;
}

std::vector<std::string> quotedAll(const QStringList& texts) {
    std::vector<std::string> out;
    out.reserve(size_t(texts.size()));
    for (const QString& text : texts) out.push_back(quoted(text));
    return out;
}

// A song of songsBefore, indented for its place two levels deep.
std::string encodeSong(const Song& song) {
    const std::string text = RecordJson::encode(song, isoCoding()).dump(2);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        out += c;
        if (c == '\n') out += "    ";
    }
    return out;
}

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

std::optional<QString> readText(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

QString makeBatchID(const Date& at) {
    const QString random = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6);
    return QStringLiteral("batch-") + QString::number(static_cast<qint64>(std::floor(at.secondsSince1970))) +
           QLatin1Char('-') + random;
}

QString makeImportID(const Date& at) {
    const QString random = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6);
    return QStringLiteral("import-") + QString::number(static_cast<qint64>(std::floor(at.secondsSince1970 * 1000))) +
           QLatin1Char('-') + random;
}

bool isValidID(const QString& id) { return idForm().match(id).hasMatch(); }

QByteArray encode(const BatchRecord& record) { return EncodedRecord(record).json(); }

std::optional<BatchRecord> decode(const QByteArray& json) {
    const Json object = Json::parse(json.begin(), json.end(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    BatchRecord record;
    const auto id = readText(object, "id");
    const auto name = readText(object, "name");
    const auto date = object.contains("date") ? isoCoding().decode(object["date"]) : std::nullopt;
    if (!id || !name || !date) return std::nullopt;
    record.id = *id;
    record.name = *name;
    record.date = *date;

    const auto songs = object.find("songsBefore");
    if (songs == object.end() || !songs->is_array()) return std::nullopt;
    try {
        for (const Json& song : *songs) record.songsBefore.push_back(RecordJson::decode<Song>(song, isoCoding()));
    } catch (const RecordCodingError&) {
        return std::nullopt;
    }

    auto credits = readTexts(object, "createdCreditIDs");
    auto files = readTexts(object, "filesWritten");
    auto log = readTexts(object, "log");
    if (!credits || !files || !log) return std::nullopt;
    record.createdCreditIDs = std::move(*credits);
    record.filesWritten = std::move(*files);
    record.log = std::move(*log);

    const auto undone = object.find("undoneAt");
    if (undone != object.end() && !undone->is_null()) {
        record.undoneAt = isoCoding().decode(*undone);
        if (!record.undoneAt) return std::nullopt;
    }
    return record;
}

}  // namespace BatchRecords

using namespace BatchRecords;

EncodedRecord::EncodedRecord(BatchRecord record) : record_(std::move(record)) {
    head_ = "{\n  \"id\": " + quoted(record_.id) + ",\n  \"name\": " + quoted(record_.name) +
            ",\n  \"date\": " + dateText(record_.date) + ",\n  \"songsBefore\": ";
    for (const Song& song : record_.songsBefore) songs_.push_back(encodeSong(song));
    credits_ = quotedAll(record_.createdCreditIDs);
    files_ = quotedAll(record_.filesWritten);
    log_ = quotedAll(record_.log);
    for (const QString& line : record_.log) logText_.push_back(line.toStdString());
    if (record_.undoneAt) tail_ = ",\n  \"undoneAt\": " + dateText(*record_.undoneAt);
}

void EncodedRecord::addSong(const Song& song) {
    songs_.push_back(encodeSong(song));
    record_.songsBefore.push_back(song);
}

void EncodedRecord::removeSong(size_t index) {
    songs_.erase(songs_.begin() + std::ptrdiff_t(index));
    record_.songsBefore.erase(record_.songsBefore.begin() + std::ptrdiff_t(index));
}

void EncodedRecord::addCreditID(const QString& id) {
    credits_.push_back(quoted(id));
    record_.createdCreditIDs.append(id);
}

void EncodedRecord::removeCreditID(const QString& id) {
    const qsizetype at = record_.createdCreditIDs.indexOf(id);
    if (at < 0) return;
    credits_.erase(credits_.begin() + at);
    record_.createdCreditIDs.removeAt(at);
}

void EncodedRecord::addFile(const QString& path) {
    files_.push_back(quoted(path));
    record_.filesWritten.append(path);
}

void EncodedRecord::addLogLine(const QString& line) {
    log_.push_back(quoted(line));
    logText_.push_back(line.toStdString());
    record_.log.append(line);
}

QByteArray EncodedRecord::json() const {
    std::string out;
    out.reserve(head_.size() + arraySize(songs_) + arraySize(credits_) + arraySize(files_) + arraySize(log_) +
                tail_.size() + 96);
    out += head_;
    appendArray(out, songs_);
    out += ",\n  \"createdCreditIDs\": ";
    appendArray(out, credits_);
    out += ",\n  \"filesWritten\": ";
    appendArray(out, files_);
    out += ",\n  \"log\": ";
    appendArray(out, log_);
    out += tail_;
    out += "\n}";
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray EncodedRecord::logText() const {
    size_t size = logText_.size();
    for (const std::string& line : logText_) size += line.size();
    QByteArray out;
    out.reserve(qsizetype(size));
    for (size_t i = 0; i < logText_.size(); ++i) {
        if (i) out += '\n';
        out.append(logText_[i].data(), qsizetype(logText_[i].size()));
    }
    return out;
}
