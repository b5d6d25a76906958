#pragma once

#include <QSet>
#include <QString>
#include <cstdint>

#include "app/core/ordered_rows.h"
#include "model/record_id.h"
#include "ui/health/song_slots.h"

class CatalogReader;
struct Song;

// The tools screen's figures over the catalogue, taken once when the screen is shown and
// then patched from the songs each store notice names: how many songs have a master (a
// file of the kind "Master Audio", as the health rules say), how many of those are
// fingerprinted and measured, how many songs have no ISRC; and the measured songs as the
// loudness report's rows, loudest first with ties in stored order, kept as ordered rows.
// Main thread.
class ToolsTally {
public:
    using Slot = std::int32_t;

    struct Counts {
        qsizetype songs = 0;
        // The audio check reads masters: its two figures count among the songs with a
        // master, never among every song.
        qsizetype withMaster = 0;
        qsizetype fingerprinted = 0;  // songs with a master and an audio fingerprint
        qsizetype measured = 0;       // songs with a master and a loudness measurement
        qsizetype withoutISRC = 0;
        Counts& operator+=(const Counts& other) {
            songs += other.songs;
            withMaster += other.withMaster;
            fingerprinted += other.fingerprinted;
            measured += other.measured;
            withoutISRC += other.withoutISRC;
            return *this;
        }
        friend bool operator==(const Counts&, const Counts&) = default;
    };

    explicit ToolsTally(const CatalogReader& catalog);

    // Takes every song anew, spread over the pool; the loudness rows are replaced (a view
    // resets around it).
    void reload();
    // Follows a change of these songs; each step of the loudness rows goes to `listener`.
    void update(const QSet<QString>& songIds, RowListener& listener);

    const Counts& counts() const { return counts_; }
    // The loudness report's rows: song slots.
    const OrderedRows<Slot>& loudness() const { return loudness_; }

private:
    struct Row {
        RecordId id;
        bool master = false;
        bool fingerprinted = false;
        bool measured = false;
        bool noIsrc = false;
        double lufs = 0;
    };
    static void tally(Counts& counts, const Row& row, int sign);
    void count(const Row& row, int sign);
    static void take(const Song& song, bool master, Row& row);

    const CatalogReader& catalog_;
    SongSlots<Row> rows_;
    Counts counts_;
    OrderedRows<Slot> loudness_;
};
