#include "model/number_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/credit.h"
#include "model/file_link.h"
#include "model/release.h"
#include "model/royalty_entry.h"
#include "model/sample_clearance.h"
#include "model/song.h"
#include "model/sync_deal.h"

namespace {

// The names of a record type's bounded fields; each must be a number of the record.
template <class R>
QStringList boundedNames() {
    QStringList names;
    for (const NumberBounds::BoundedField& bounded : NumberBounds::fieldsOf<R>()) {
        const auto& field = R::fields()[bounded.position];
        EXPECT_TRUE(field.kind() == FieldKind::number || field.kind() == FieldKind::integer) << field.name;
        names.append(QString::fromLatin1(field.name));
    }
    return names;
}

// A field renamed or a table misspelt would lose its bound without a word: every bound names a
// number field of its record, and every number a value can be absurd in has one.
TEST(NumberBounds, EveryBoundNamesANumberFieldOfItsRecord) {
    EXPECT_EQ(boundedNames<Song>(),
              QStringList({"bpm", "duration", "energy", "rating", "lufs", "truePeak", "loudnessRange", "samplePeak"}));
    EXPECT_EQ(boundedNames<Credit>(), QStringList({"split"}));
    EXPECT_EQ(boundedNames<SampleClearance>(), QStringList({"fee", "royaltyShare"}));
    EXPECT_EQ(boundedNames<SyncDeal>(), QStringList({"fee"}));
    EXPECT_EQ(boundedNames<RoyaltyEntry>(), QStringList({"amount"}));
    EXPECT_TRUE(boundedNames<Release>().isEmpty());
    EXPECT_TRUE(boundedNames<ReleaseTrack>().isEmpty());
    EXPECT_TRUE(boundedNames<FileLink>().isEmpty());
}

TEST(NumberBounds, RangesHoldTheirEndsAndNothingThatIsNoNumber) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(NumberBounds::money.contains(1e12));
    EXPECT_TRUE(NumberBounds::money.contains(-1e12));
    EXPECT_TRUE(NumberBounds::money.contains(999999999999.99));
    EXPECT_FALSE(NumberBounds::money.contains(1e12 + 1));
    EXPECT_FALSE(NumberBounds::money.contains(-1e308));
    for (const double odd : {inf, -inf, std::nan("")}) {
        EXPECT_FALSE(NumberBounds::money.contains(odd)) << odd;
        EXPECT_FALSE(NumberBounds::tempo.contains(odd)) << odd;
    }
}

}  // namespace
