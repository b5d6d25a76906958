#pragma once

// Internal to the batch record's files: the JSON pieces a whole record and its later parts
// share.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_record.h"
#include "model/record_json.h"

namespace BatchRecordJson {

using Json = nlohmann::ordered_json;

// Dates of the record and of the songs inside it: ISO 8601 UTC texts to the whole second.
const DateCoding& isoCoding();
// A text as a JSON string.
std::string quoted(const QString& text);
std::vector<std::string> quotedAll(const QStringList& texts);
// Throws AppError when the date is out of range.
std::string dateText(const Date& date);

// The texts of an array member; none when it is missing or holds anything but texts.
std::optional<QStringList> readTexts(const Json& object, const char* name);
// An object member of texts; empty when missing, none when of another form.
std::optional<QMap<QString, QString>> readTagMap(const Json& object, const char* name);
// The `undoLeft` member: none inside when missing or null, none at all when malformed.
std::optional<std::optional<BatchUndoLeft>> readUndoLeft(const Json& object);
// Its value; `files` only when there are any, so that a record without them reads as
// earlier versions wrote it.
Json undoLeftJson(const BatchUndoLeft& left);

// Equal texts of one field of the songs read share one block, as the catalogue's loader shares
// them. An undo puts these texts back into the catalogue, where they outlive the record: one
// block per song, each left on its own page among the record's freed parts, would keep a
// whole catalogue's worth of pages resident after a batch over every song.
class SharedSongTexts {
public:
    void share(Song& song);

private:
    // Distinct texts kept per field: enough for any list of genres or keys, while a field whose
    // every value differs (a title) stops growing the set.
    static constexpr qsizetype kMostKept = 4096;

    static void share(CompactText& text, QSet<CompactText>& seen);

    std::vector<QSet<CompactText>> seen_;
};

}  // namespace BatchRecordJson
