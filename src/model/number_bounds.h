#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// What the numbers of the records can mean. A record holds whatever it is given, and every
// screen shows what is stored; numbers that come from outside (typed into an editor, read from
// a sheet or a catalogue document) are held to these limits before they become record values,
// so that a tempo of 1e300 or an amount of 1e308 never enters the catalogue.
namespace NumberBounds {

struct Range {
    double min;
    double max;

    // Ends included; never true for a value that is not a number.
    constexpr bool contains(double value) const { return value >= min && value <= max; }
};

// An amount or fee in any currency: a trillion either way, beyond any statement line or deal,
// and far enough below the largest double that sums of many such amounts stay finite.
inline constexpr Range money{-1e12, 1e12};
// Tempo in beats per minute (0 means none).
inline constexpr Range tempo{0, 1000};
// A length in seconds (0 means none), up to about 115 days.
inline constexpr Range duration{0, 10'000'000};
// A share in percent: any sign and size a person might type, within reason.
inline constexpr Range share{-1'000'000, 1'000'000};
// A level in LUFS, LU or dB: whatever a measured floating-point sample can give (the largest
// float is about +770 dB, the smallest above zero about -900 dB).
inline constexpr Range level{-1000, 1000};
// Energy as the screens show it (0 for a song whose energy was never set, 1 to 10 otherwise).
inline constexpr Range energy{0, 10};
// Stars: 0 for none, 1 to 5.
inline constexpr Range rating{0, 5};

// The range of a number field of a stored record type, by table and field name ("songs",
// "bpm"); none for a field whose every value of its type means something (positions, unit
// counts, sort order) and for fields that are no numbers.
std::optional<Range> ofField(std::string_view table, std::string_view field);

struct BoundedField {
    size_t position;  // in R::fields()
    Range range;
};

// The bounded number fields of a stored record type, in declaration order. Built once.
template <class R>
const std::vector<BoundedField>& fieldsOf() {
    static const std::vector<BoundedField> list = [] {
        std::vector<BoundedField> out;
        const auto& fields = R::fields();
        for (size_t k = 0; k < fields.size(); ++k)
            if (const auto range = ofField(R::table, fields[k].name)) out.push_back({k, *range});
        return out;
    }();
    return list;
}

}  // namespace NumberBounds
