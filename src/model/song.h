#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "model/record.h"
#include "platform/date.h"

// One recording or version of a song: the central record of the catalogue.
// A plain value; the store keeps all songs and writes them to the table `songs`.
struct Song {
    static constexpr const char* table = "songs";
    static const FieldList<Song>& fields();
    static const std::vector<Column>& columns() { return RecordFields::columns<Song>(); }
    static const QStringList& indexed();

    RecordId id = RecordId::generate();
    CompactText title;
    CompactTextList altTitles;
    CompactText artist;
    CompactText featuring;
    CompactText version = CompactText::literal<"Original Mix">();
    CompactText advisory = CompactText::literal<"Not Specified">();
    CompactText status = CompactText::literal<"Idea">();
    OptionalDate dateCreated;
    OptionalDate dateRecorded;
    OptionalDate dateMixed;
    OptionalDate dateMastered;
    OptionalDate dateReleased;
    double bpm = 0;
    CompactText musicalKey;
    double duration = 0;
    CompactText genre;
    CompactText subgenre;
    CompactTextList moodTags;
    std::int64_t energy = 5;
    CompactText isrc;
    CompactText iswc;
    CompactText upc;
    CompactText label;
    CompactText distributor;
    CompactText catalogNumber;
    CompactText publisher;
    CompactText publishingAdmin;
    CompactText copyrightLine;
    CompactText phonogramLine;
    CompactText srNumber;
    OptionalDate srDate;
    CompactText paNumber;
    OptionalDate paDate;
    CompactText artworkPath;
    CompactText lyrics;
    CompactText notes;
    CompactText language = CompactText::literal<"English">();
    std::int64_t rating = 0;
    bool favorite = false;
    Date addedAt = Date::now();
    Date updatedAt = Date::now();
    CompactText proWorkID;
    CompactText mlcSongCode;
    CompactText distributorStatus;
    CompactText crCaseNumber;
    OptionalDate crFiledDate;
    double lufs = 0;
    double truePeak = 0;
    double loudnessRange = 0;
    double samplePeak = 0;
    CompactText audioSHA;
    OptionalDate audioCheckedAt;

    // `title`, or "Untitled" when it is empty (blanks are kept).
    QString displayTitle() const;
    // Whether the version is worth showing beside the title: set, and not "Original Mix".
    bool hasShownVersion() const;
    // displayTitle() followed by " (version)" when hasShownVersion().
    QString titleWithVersion() const;
    // `artist`, followed by " feat. " and `featuring` when there is a featured artist.
    QString artistLine() const;
    // Year (local calendar) of the release date, else of the creation date.
    std::optional<int> releaseYear() const;
    // Whether a loudness measurement is on record (a measured 0 LUFS counts as none).
    bool hasLoudness() const;

    // Camelot code of `musicalKey`, or empty when it is no key.
    QString camelot() const;
    // Text by which songs sort by key around the wheel; unknown keys last.
    QString keySort() const;
    // `duration` as shown to the user ("3:07", "1:02:05", "—").
    QString durationText() const;
};

CADENZO_RECORD_OPERATORS(Song)
