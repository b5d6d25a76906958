/*
 * Converts TagBackupRecord to and from its JSON text with nlohmann::json, and makes and checks
 * backup ids. encode writes each field, dates as whole-second UTC ISO-8601 text, and the optionals
 * only when they are set. decode gathers every member through small checking helpers before it
 * decides anything. It returns absent, rather than throwing, for malformed JSON, a missing or
 * mistyped member, a bad id or date, or an audio range that does not fit the original size.
 */
#include "audio/writer/tag_backup_record.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/error.h"

namespace TagBackupRecords {

namespace {

using Json = nlohmann::json;  // sorted members, as the record file is written

// QString::toStdString gives UTF-8, which is what nlohmann::json expects of its strings.
std::string utf8(const QString& text) { return text.toStdString(); }
QString text(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// Floors to the whole second, so a time 1.9 seconds past a minute is written as ":01". A NaN or
// infinite value throws AppError instead of being converted.
std::string isoDate(const Date& date) {
    const double seconds = std::floor(date.secondsSince1970);
    if (!std::isfinite(seconds))
        throw AppError(AppError::Domain::data, QStringLiteral("a date is not a finite number"));
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), QTimeZone::utc());
    return utf8(utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
}

// The pattern limits input to exactly the form isoDate writes, including the trailing Z.
// QDateTime::fromString then rejects values that fit the pattern but name no real time, such as
// month 13.
std::optional<Date> parseDate(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    const QString s = text(value);
    if (!form.match(s).hasMatch()) return std::nullopt;
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) return std::nullopt;
    return Date::fromSeconds(static_cast<double>(dt.toSecsSinceEpoch()));
}

// A member that is absent or not a string gives absent, so decode never throws from
// get<std::string> on a number or null.
std::optional<QString> requiredText(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return text(*it);
}

// nlohmann stores non-negative parsed integers as unsigned and negative ones as signed, so the
// signed branch only has to refuse negatives. "audioStart": -4 gives absent, and a float such as
// 12.0 fails is_number_integer.
std::optional<std::uint64_t> requiredSize(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    const auto value = it->get<std::int64_t>();
    if (value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

}  // namespace

QString makeID(const Date& at) {
    // The UTC digits worked out from the milliseconds alone: a time zone looked up for each
    // backup takes the C library's time zone lock, which the writes of a batch would queue on.
    using namespace std::chrono;
    // Rounded to the nearest millisecond: 1.0005 seconds becomes 1001 ms.
    const double ms = std::round(at.secondsSince1970 * 1000.0);
    // NaN, infinity or a magnitude of 9e15 ms or more falls back to the epoch, so the conversion
    // to qint64 is always in range and the id still has its full form.
    const sys_time<milliseconds> time{milliseconds(std::isfinite(ms) && std::fabs(ms) < 9.0e15 ? qint64(ms) : 0)};
    // floor<days> rounds toward negative infinity, so a time before 1970 still gets its own day
    // and a non-negative time of day for hh_mm_ss.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[32];
    // The form takes 8+1+6+1+3+1+8 = 28 characters, which fits the 32-byte buffer with its
    // terminator. %08X always prints eight upper-case hex digits of the 32-bit random value.
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d-%03d-%08X", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()), int(clock.subseconds().count()),
                  QRandomGenerator::global()->generate());
    return QString::fromLatin1(text);
}

bool isValidID(const QString& id) {
    // The pattern is anchored at both ends and allows only digits, hex letters and hyphens, so a
    // valid id can hold no slash or dot to reach outside the folder.
    static const QRegularExpression form(QStringLiteral("^\\d{8}-\\d{6}-\\d{3}-[0-9A-F]{8}$"));
    return form.match(id).hasMatch();
}

QByteArray encode(const TagBackupRecord& record) {
    // nlohmann::json objects keep their members in a std::map, so the output is sorted by name
    // whatever the insertion order. dump(2) indents by two spaces.
    Json json = Json::object();
    json["audioLength"] = record.audioLength;
    json["audioSHA"] = utf8(record.audioSHA);
    json["audioStart"] = record.audioStart;
    if (record.batchID) json["batchID"] = utf8(*record.batchID);
    json["container"] = utf8(record.container);
    json["createdAt"] = isoDate(record.createdAt);
    json["fileName"] = utf8(record.fileName);
    json["id"] = utf8(record.id);
    json["originalFileSHA"] = utf8(record.originalFileSHA);
    json["originalSize"] = record.originalSize;
    json["path"] = utf8(record.path);
    json["reason"] = utf8(record.reason);
    if (record.restoredAt) json["restoredAt"] = isoDate(*record.restoredAt);
    return QByteArray::fromStdString(json.dump(2));
}

std::optional<TagBackupRecord> decode(const QByteArray& bytes) {
    // With exceptions off, malformed input parses to a discarded value, which is not an object, so
    // the next check turns it into absent.
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    TagBackupRecord r;
    const auto id = requiredText(json, "id");
    const auto path = requiredText(json, "path");
    const auto fileName = requiredText(json, "fileName");
    const auto reason = requiredText(json, "reason");
    const auto container = requiredText(json, "container");
    const auto fileSHA = requiredText(json, "originalFileSHA");
    const auto audioSHA = requiredText(json, "audioSHA");
    const auto audioStart = requiredSize(json, "audioStart");
    const auto audioLength = requiredSize(json, "audioLength");
    const auto originalSize = requiredSize(json, "originalSize");
    // Only the presence of createdAt is checked here. Its text is parsed after the id has passed.
    const auto createdIt = json.find("createdAt");
    if (!id || !path || !fileName || !reason || !container || !fileSHA || !audioSHA || !audioStart || !audioLength ||
        !originalSize || createdIt == json.end())
        return std::nullopt;
    // The id names the backup's files: anything but the id form could reach outside the folder.
    if (!isValidID(*id)) return std::nullopt;
    const auto created = parseDate(*createdIt);
    if (!created) return std::nullopt;
    // Written as a subtraction so the check cannot overflow, matching the check
    // TagBackupFile::read repeats.
    if (*audioStart > *originalSize || *audioLength > *originalSize - *audioStart) return std::nullopt;
    r.id = *id;
    r.path = *path;
    r.fileName = *fileName;
    r.createdAt = *created;
    r.reason = *reason;
    r.container = *container;
    r.originalFileSHA = *fileSHA;
    r.audioSHA = *audioSHA;
    r.audioStart = *audioStart;
    r.audioLength = *audioLength;
    r.originalSize = *originalSize;
    // An explicit null counts as absent. Any other non-string value fails the whole record.
    if (const auto it = json.find("batchID"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) return std::nullopt;
        r.batchID = text(*it);
    }
    // The same rule applies to restoredAt: null means not restored, and a bad date fails the
    // record.
    if (const auto it = json.find("restoredAt"); it != json.end() && !it->is_null()) {
        const auto restored = parseDate(*it);
        if (!restored) return std::nullopt;
        r.restoredAt = *restored;
    }
    return r;
}

}  // namespace TagBackupRecords
