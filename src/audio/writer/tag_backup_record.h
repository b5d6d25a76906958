#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/date.h"

// One saved state of one audio file: where its audio lay, the checksums, and why it was
// saved. The bytes before and after the audio live in two files beside the record file.
struct TagBackupRecord {
    QString id;
    QString path;
    QString fileName;
    Date createdAt;
    QString reason;
    std::optional<QString> batchID;
    QString container;
    QString originalFileSHA;
    QString audioSHA;
    std::uint64_t audioStart = 0;
    std::uint64_t audioLength = 0;
    std::uint64_t originalSize = 0;
    std::optional<Date> restoredAt;

    // The non-audio bytes the backup holds.
    std::uint64_t tagBytes() const { return originalSize - audioLength; }

    friend bool operator==(const TagBackupRecord&, const TagBackupRecord&) = default;
};

namespace TagBackupRecords {

// A new id: the time in UTC as yyyyMMdd-HHmmss-SSS, "-", 8 random upper-case hex digits.
// UTC keeps the text order of ids the time order across daylight-saving changes.
QString makeID(const Date& at);
// Whether a text has exactly the form of an id; only such texts become file names.
bool isValidID(const QString& id);

// The record as its JSON file: members sorted by name, pretty-printed, whole-second UTC
// dates, absent optionals left out. Throws std::exception when it cannot be encoded.
QByteArray encode(const TagBackupRecord& record);
// The record of a JSON file; absent when any required member is missing, of the wrong
// type, a date is not a whole-second ISO-8601 text, or the id is not of the id form.
std::optional<TagBackupRecord> decode(const QByteArray& json);

}  // namespace TagBackupRecords
