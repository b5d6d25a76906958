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

    QString id = Text::newId();
    QString title;
    QStringList altTitles;
    QString artist;
    QString featuring;
    QString version = QStringLiteral("Original Mix");
    QString advisory = QStringLiteral("Not Specified");
    QString status = QStringLiteral("Idea");
    std::optional<Date> dateCreated;
    std::optional<Date> dateRecorded;
    std::optional<Date> dateMixed;
    std::optional<Date> dateMastered;
    std::optional<Date> dateReleased;
    double bpm = 0;
    QString musicalKey;
    double duration = 0;
    QString genre;
    QString subgenre;
    QStringList moodTags;
    std::int64_t energy = 5;
    QString isrc;
    QString iswc;
    QString upc;
    QString label;
    QString distributor;
    QString catalogNumber;
    QString publisher;
    QString publishingAdmin;
    QString copyrightLine;
    QString phonogramLine;
    QString srNumber;
    std::optional<Date> srDate;
    QString paNumber;
    std::optional<Date> paDate;
    QString artworkPath;
    QString lyrics;
    QString notes;
    QString language = QStringLiteral("English");
    std::int64_t rating = 0;
    bool favorite = false;
    Date addedAt = Date::now();
    Date updatedAt = Date::now();
    QString proWorkID;
    QString mlcSongCode;
    QString distributorStatus;
    QString crCaseNumber;
    std::optional<Date> crFiledDate;
    double lufs = 0;
    double truePeak = 0;
    double loudnessRange = 0;
    double samplePeak = 0;
    QString audioSHA;
    std::optional<Date> audioCheckedAt;

    // `title`, or "Untitled" when it is empty (blanks are kept).
    QString displayTitle() const;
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
