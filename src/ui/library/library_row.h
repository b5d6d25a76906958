#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <deque>

#include "model/compact_text.h"
#include "model/record_id.h"

struct Song;

// What the song table needs of one song, taken when the song loads or changes so that
// sorting, filtering and painting read no record. Texts are held as the catalogue holds
// them (shared, 8 bytes each); the texts a cell shows are made when it is painted.
struct LibraryRow {
    // The columns sorted by the collated rank of a text.
    enum TextColumn { titleText, artistText, versionText, genreText, textColumnCount };

    // The Key column's texts, shared by every song in one key.
    struct KeyTexts {
        QString camelot;    // empty when the key is not recognised
        QString tip;        // the key written with music signs
        std::int32_t rank;  // Camelot number and letter; unknown keys last
    };

    RecordId id;
    CompactText title;  // as stored; displayTitle() shows "Untitled" for none
    CompactText artist;
    CompactText featuring;
    CompactText version;
    CompactText status;
    CompactText genre;  // as stored (filters); genreShown() shows "—" for none
    CompactText artworkPath;
    double bpm = 0;
    double duration = 0;
    double earned = 0;
    const KeyTexts* key = nullptr;
    std::int16_t energy = 0;
    bool favorite = false;
    bool explicitLyrics = false;
    bool alive = true;

    QString displayTitle() const;
    // The artist with the featured artist (shown in the Artist column).
    QString artistLine() const;
    QString genreShown() const;
    QString bpmText() const;
    QString timeText() const;
    QString earnedText(const QString& currency) const;
    const QString& camelot() const;
    const QString& keyTip() const;
    // The Title cell's tooltip: title, artist line and version when set, and status.
    QString titleTooltip() const;
    const CompactText& text(TextColumn column) const;
};

// Fills rows from songs, keeping one copy of each key's texts.
// (The rows' search texts live apart, side by side in one buffer: see LibraryIndex.)
class RowTexts {
public:
    // Fills every field of `row`. The row's key texts stay valid until clear().
    void fill(LibraryRow& row, const Song& song, double earned);
    void clear();

private:
    std::deque<LibraryRow::KeyTexts> keyTexts_;  // stays in place as it grows
    QHash<CompactText, const LibraryRow::KeyTexts*> keys_;
};
