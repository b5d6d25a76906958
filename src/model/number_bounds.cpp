/*
 * Maps a table and field name to the range its numbers are held to, by a linear search through a
 * fixed list; pairs not listed get none.
 */
#include "model/number_bounds.h"

namespace NumberBounds {

std::optional<Range> ofField(std::string_view table, std::string_view field) {
    static const struct {
        std::string_view table;
        std::string_view field;
        Range range;
    } bounded[] = {
        {"songs", "bpm", tempo},           {"songs", "duration", duration},    {"songs", "energy", energy},
        {"songs", "rating", rating},       {"songs", "lufs", level},           {"songs", "truePeak", level},
        {"songs", "loudnessRange", level}, {"songs", "samplePeak", level},     {"credits", "split", share},
        {"samples", "fee", money},         {"samples", "royaltyShare", share}, {"sync_deals", "fee", money},
        {"royalties", "amount", money},
    };
    // Both names must match exactly, case included; fieldsOf() calls this once per field of a
    // record type.
    for (const auto& b : bounded)
        if (b.table == table && b.field == field) return b.range;
    return std::nullopt;
}

}  // namespace NumberBounds
