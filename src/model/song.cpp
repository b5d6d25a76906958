/*
 * Gives Song its table of named fields, with no field named in indexed(), and the texts and
 * numbers derived from its members for display and sorting. Each derived value reads only the
 * song's own members; the field list and the empty name list are function-local statics, built on
 * the first call and shared after.
 */
#include "model/song.h"

#include <QDateTime>
#include <cmath>

// One entry per member, in the header's declaration order.
const FieldList<Song>& Song::fields() {
    static const FieldList<Song> list = {
        {"id", &Song::id},
        {"title", &Song::title},
        {"altTitles", &Song::altTitles},
        {"artist", &Song::artist},
        {"featuring", &Song::featuring},
        {"version", &Song::version},
        {"advisory", &Song::advisory},
        {"status", &Song::status},
        {"dateCreated", &Song::dateCreated},
        {"dateRecorded", &Song::dateRecorded},
        {"dateMixed", &Song::dateMixed},
        {"dateMastered", &Song::dateMastered},
        {"dateReleased", &Song::dateReleased},
        {"bpm", &Song::bpm},
        {"musicalKey", &Song::musicalKey},
        {"duration", &Song::duration},
        {"genre", &Song::genre},
        {"subgenre", &Song::subgenre},
        {"moodTags", &Song::moodTags},
        {"energy", &Song::energy},
        {"isrc", &Song::isrc},
        {"iswc", &Song::iswc},
        {"upc", &Song::upc},
        {"label", &Song::label},
        {"distributor", &Song::distributor},
        {"catalogNumber", &Song::catalogNumber},
        {"publisher", &Song::publisher},
        {"publishingAdmin", &Song::publishingAdmin},
        {"copyrightLine", &Song::copyrightLine},
        {"phonogramLine", &Song::phonogramLine},
        {"srNumber", &Song::srNumber},
        {"srDate", &Song::srDate},
        {"paNumber", &Song::paNumber},
        {"paDate", &Song::paDate},
        {"artworkPath", &Song::artworkPath},
        {"lyrics", &Song::lyrics},
        {"notes", &Song::notes},
        {"language", &Song::language},
        {"rating", &Song::rating},
        {"favorite", &Song::favorite},
        {"addedAt", &Song::addedAt},
        {"updatedAt", &Song::updatedAt},
        {"proWorkID", &Song::proWorkID},
        {"mlcSongCode", &Song::mlcSongCode},
        {"distributorStatus", &Song::distributorStatus},
        {"crCaseNumber", &Song::crCaseNumber},
        {"crFiledDate", &Song::crFiledDate},
        {"lufs", &Song::lufs},
        {"truePeak", &Song::truePeak},
        {"loudnessRange", &Song::loudnessRange},
        {"samplePeak", &Song::samplePeak},
        {"audioSHA", &Song::audioSHA},
        {"audioCheckedAt", &Song::audioCheckedAt},
    };
    return list;
}

const QStringList& Song::indexed() {
    static const QStringList none;
    return none;
}

QString Song::displayTitle() const { return title.isEmpty() ? QStringLiteral("Untitled") : title; }

bool Song::hasShownVersion() const { return !version.isEmpty() && version != QLatin1String("Original Mix"); }

// An empty title with version "Radio Edit" gives "Untitled (Radio Edit)"; the default "Original
// Mix" gives the title alone.
QString Song::titleWithVersion() const {
    return hasShownVersion() ? displayTitle() + QStringLiteral(" (") + version + QLatin1Char(')') : displayTitle();
}

QString Song::artistLine() const {
    // Artist "A" featuring "B" gives "A feat. B".
    return featuring.isEmpty() ? artist : artist + QStringLiteral(" feat. ") + featuring;
}

std::optional<int> Song::releaseYear() const {
    // A set release date wins even when its value fails the check below; the creation date is used
    // only when no release date is recorded.
    const std::optional<Date>& d = dateReleased ? dateReleased : dateCreated;
    // Beyond this range the instant has no calendar year we can compute safely.
    if (!d || !std::isfinite(d->secondsSince1970) || std::fabs(d->secondsSince1970) > 9.0e15) return std::nullopt;
    // The 9.0e15-second bound keeps the millisecond value under the 9.0e18 limit in
    // Date::toQDateTime, so the conversion yields a valid date; the year is that of the local time
    // zone.
    return d->toQDateTime().date().year();
}

// A song measured at exactly 0 LUFS, or with a loudness but no check date, reports none.
bool Song::hasLoudness() const { return audioCheckedAt.has_value() && lufs != 0; }
