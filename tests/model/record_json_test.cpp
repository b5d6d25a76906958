/*
 * Checks the JSON coding of the catalogue records. Encode writes members in declaration order and
 * leaves unset optionals out. Decode is strict and throws a RecordCodingError whose kind and field
 * name the first failing member. defaultFields and completed supply required members for objects
 * that lack them. The helpers turn a decode failure into a comparable optional kind and build
 * default records to encode, and the member counts pinned here change whenever a record gains or
 * loses a field.
 */
#include "model/record_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "model/credit.h"
#include "model/file_link.h"
#include "model/release.h"
#include "model/royalty_entry.h"
#include "model/sample_clearance.h"
#include "model/song.h"
#include "model/sync_deal.h"

using json = nlohmann::ordered_json;
using Kind = RecordCodingError::Kind;

namespace {

// Turns decode's outcome into a value, nullopt on success and otherwise the error's kind, so table
// cases can compare with EXPECT_EQ; any other exception type is not caught and fails the test.
template <class R>
std::optional<Kind> decodeFailure(const json& obj) {
    try {
        RecordJson::decode<R>(obj);
        return std::nullopt;
    } catch (const RecordCodingError& e) {
        return e.kind();
    }
}

// Encodes a default-constructed record unless one is given, so encoded<Credit>() yields a complete
// object that a case can then break in one member.
template <class R>
json encoded(const R& r = R()) {
    return RecordJson::encode(r);
}

}  // namespace

// Song has 52 columns plus id, 53 fields, and none of its nine optional dates is set by default,
// so 53 - 9 = 44 keys appear; this is also why audioSHA, not the last column audioCheckedAt, is
// the last key.
TEST(RecordJson, MembersInDeclarationOrderAndOptionalsLeftOut) {
    const Song s;
    const json obj = encoded(s);
    ASSERT_EQ(obj.size(), 44u);
    EXPECT_EQ(obj.begin().key(), "id");
    EXPECT_FALSE(obj.contains("dateReleased"));
    EXPECT_TRUE(obj["energy"].is_number_integer());
    EXPECT_TRUE(obj["favorite"].is_boolean());
    EXPECT_TRUE(obj["moodTags"].is_array());
    EXPECT_EQ(std::prev(obj.end()).key(), "audioSHA");

    // Each count is columns plus id less the optionals unset by default: samples have 15 + 1 = 16
    // with two request dates unset, giving 14, royalties 12 + 1 less dateReceived gives 12, and
    // files 5 + 1 with no optionals gives 6.
    EXPECT_EQ(encoded<SampleClearance>().size(), 14u);
    EXPECT_EQ(encoded<SyncDeal>().size(), 18u);  // only the pitch date of the three
    EXPECT_EQ(encoded<RoyaltyEntry>().size(), 12u);
    EXPECT_EQ(encoded<FileLink>().size(), 6u);
    EXPECT_FALSE(encoded<Release>().contains("releaseDate"));
}

// The values cover a fractional Date, non-ASCII text, a negative integer and a units count above
// 32 bits, so the round trip must keep doubles exact, UTF-8 intact and 64-bit integers whole.
TEST(RecordJson, RoundTripGivesAnEqualRecord) {
    Song s;
    s.title = "Night Drive";
    s.altTitles = {"Drive", QString::fromUtf8("Nächte")};
    s.dateReleased = Date{1700000000.123456};
    s.bpm = 123.5;
    s.energy = -3;
    s.favorite = true;
    s.audioCheckedAt = Date{1.5};
    EXPECT_EQ(RecordJson::decode<Song>(encoded(s)), s);

    SyncDeal d;
    d.mfn = true;
    d.datePaid = Date{42};
    EXPECT_EQ(RecordJson::decode<SyncDeal>(encoded(d)), d);

    RoyaltyEntry e;
    e.units = 1234567890123;
    EXPECT_EQ(RecordJson::decode<RoyaltyEntry>(encoded(e)), e);
}

// Decoding does not fall back to the values a default record would hold: SyncDeal's constructor
// sets datePitched, yet a missing key yields no date, and an explicit null acts the same as
// absence.
TEST(RecordJson, OptionalDatesMayBeMissingOrNull) {
    json deal = encoded<SyncDeal>();
    deal["dateLicensed"] = nullptr;
    deal.erase("datePitched");
    const SyncDeal d = RecordJson::decode<SyncDeal>(deal);
    EXPECT_FALSE(d.dateLicensed);
    EXPECT_FALSE(d.datePitched);  // not the time of decoding

    json release = encoded<Release>();
    release["releaseDate"] = nullptr;
    EXPECT_FALSE(RecordJson::decode<Release>(release).releaseDate);
}

// Each case breaks one member of an otherwise valid default object: a missing key gives
// keyNotFound, a null in a required member gives valueNotFound, the wrong JSON type gives
// typeMismatch, and a number of the right type that the field cannot hold exactly gives
// dataCorrupted, while an unknown extra member is ignored.
TEST(RecordJson, StrictDecodingNamesTheFirstFailure) {
    struct Case {
        const char* what;
        std::function<std::optional<Kind>()> run;
        std::optional<Kind> expected;
    };
    // Both lambdas take the object by value, so each case works on its own copy of the encoded
    // default.
    auto without = [](json obj, const char* key) {
        obj.erase(key);
        return obj;
    };
    auto with = [](json obj, const char* key, json value) {
        obj[key] = std::move(value);
        return obj;
    };
    const Case cases[] = {
        {"song without mlcSongCode", [&] { return decodeFailure<Song>(without(encoded<Song>(), "mlcSongCode")); },
         Kind::keyNotFound},
        {"song with null favorite", [&] { return decodeFailure<Song>(with(encoded<Song>(), "favorite", nullptr)); },
         Kind::valueNotFound},
        {"song with a number as favorite", [&] { return decodeFailure<Song>(with(encoded<Song>(), "favorite", 1)); },
         Kind::typeMismatch},
        {"song with a string as energy", [&] { return decodeFailure<Song>(with(encoded<Song>(), "energy", "5")); },
         Kind::typeMismatch},
        {"song with an extra member", [&] { return decodeFailure<Song>(with(encoded<Song>(), "tempo", 1)); },
         std::nullopt},
        {"song with a list of numbers",
         [&] {
             // The braces build a JSON array of two numbers, which fails because moodTags must
             // hold strings.
             return decodeFailure<Song>(with(encoded<Song>(), "moodTags", {1, 2}));
         },
         Kind::typeMismatch},
        {"credit without sortIndex", [&] { return decodeFailure<Credit>(without(encoded<Credit>(), "sortIndex")); },
         Kind::keyNotFound},
        {"credit with null pro", [&] { return decodeFailure<Credit>(with(encoded<Credit>(), "pro", nullptr)); },
         Kind::valueNotFound},
        {"track number as text",
         [&] { return decodeFailure<ReleaseTrack>(with(encoded<ReleaseTrack>(), "trackNumber", "3")); },
         Kind::typeMismatch},
        {"units as text", [&] { return decodeFailure<RoyaltyEntry>(with(encoded<RoyaltyEntry>(), "units", "12")); },
         Kind::typeMismatch},
        {"units with a fraction",
         [&] { return decodeFailure<RoyaltyEntry>(with(encoded<RoyaltyEntry>(), "units", 12.5)); },
         Kind::dataCorrupted},
        {"units beyond 64 bits",
         [&] { return decodeFailure<RoyaltyEntry>(with(encoded<RoyaltyEntry>(), "units", 18446744073709551615ULL)); },
         Kind::dataCorrupted},
        {"deal without updatedAt", [&] { return decodeFailure<SyncDeal>(without(encoded<SyncDeal>(), "updatedAt")); },
         Kind::keyNotFound},
        {"deal with a number as mfn", [&] { return decodeFailure<SyncDeal>(with(encoded<SyncDeal>(), "mfn", 1)); },
         Kind::typeMismatch},
        {"link without label", [&] { return decodeFailure<FileLink>(without(encoded<FileLink>(), "label")); },
         Kind::keyNotFound},
        {"link with null addedAt",
         [&] { return decodeFailure<FileLink>(with(encoded<FileLink>(), "addedAt", nullptr)); }, Kind::valueNotFound},
        {"date as text in the seconds form",
         [&] { return decodeFailure<FileLink>(with(encoded<FileLink>(), "addedAt", "2026-03-05")); },
         Kind::typeMismatch},
        {"not an object", [&] { return decodeFailure<FileLink>(json::array()); }, Kind::typeMismatch},
    };
    // The case description is printed only when a case fails, naming which damage gave the wrong
    // kind.
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// Two members are broken, notes removed and name mistyped; name comes earlier in Credit, so
// decoding stops there and reports it instead of the missing notes.
TEST(RecordJson, FirstFailingFieldInDeclarationOrderIsReported) {
    json obj = encoded<Credit>();
    obj.erase("notes");
    obj["name"] = 3;
    try {
        RecordJson::decode<Credit>(obj);
        FAIL() << "decoding should fail";
    } catch (const RecordCodingError& e) {
        EXPECT_EQ(e.field(), "name");
        EXPECT_EQ(e.kind(), Kind::typeMismatch);
        // Callers that know only the error base show the same sentence.
        const AppError& base = e;
        // Seen through its AppError base, the same error reports the data domain and a user-facing
        // sentence built from its field and kind.
        EXPECT_EQ(base.domain(), AppError::Domain::data);
        EXPECT_EQ(errorText(base), QStringLiteral("The member “name” has the wrong type."));
    }
}

// JSON has no form for infinity or NaN, so encode refuses them with invalidValue and names the
// member; defaultFields<Credit>() is not affected and still holds split.
TEST(RecordJson, NonFiniteNumbersCannotBeEncoded) {
    Song s;
    s.lufs = -std::numeric_limits<double>::infinity();
    try {
        RecordJson::encode(s);
        FAIL() << "encoding should fail";
    } catch (const RecordCodingError& e) {
        EXPECT_EQ(e.field(), "lufs");
        EXPECT_EQ(e.kind(), Kind::invalidValue);
    }
    Credit c;
    c.split = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(RecordJson::encode(c), RecordCodingError);
    EXPECT_TRUE(RecordJson::defaultFields<Credit>().contains("split"));
}

// Release has 14 columns plus id, 15 fields, and its one optional releaseDate is left out, giving
// 14 default members; type takes the constructor's Single.
TEST(RecordJson, DefaultFieldsHoldEveryRequiredMember) {
    const json defaults = RecordJson::defaultFields<Release>();
    EXPECT_EQ(defaults["type"], "Single");
    EXPECT_FALSE(defaults.contains("releaseDate"));
    EXPECT_EQ(defaults.size(), 14u);
}

// completed adds only the members the object lacks, so id and name from the old object survive
// while role and pro come from a default Credit.
TEST(RecordJson, CompletedObjectsTakeDefaultsForMissingMembers) {
    json old = json::object();
    old["id"] = "C1";
    old["name"] = "Ada";
    const Credit c = RecordJson::decode<Credit>(RecordJson::completed<Credit>(old));
    EXPECT_EQ(c.id, "C1");
    EXPECT_EQ(c.name, "Ada");
    EXPECT_EQ(c.role, "Writer");
    EXPECT_EQ(c.pro, "BMI");

    old["pro"] = nullptr;  // a member that is there stays, and a null still fails
    EXPECT_EQ(decodeFailure<Credit>(RecordJson::completed<Credit>(old)), Kind::valueNotFound);
    // A value that is not an object is returned as it is, still an array, and is not replaced by
    // defaults.
    EXPECT_TRUE(RecordJson::completed<Credit>(json::array()).is_array());
}
