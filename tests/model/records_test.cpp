/*
 * Checks the catalogue record types themselves: the values a freshly constructed record holds, the
 * table, column, index and optional-field metadata each type declares, how equality and qHash
 * treat fields, and the derived texts and predicates on Song, Credit and SampleClearance.
 * Construction reads the clock, so timestamps are bracketed between two Date::now() calls. The
 * equality cases rely on doubles comparing as floating point and on texts comparing after
 * canonical normalization.
 */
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

// A new id must be 36 characters with no lower-case letters and exactly four hyphens, the text
// shape of a UUID; the hex digits themselves are not parsed.
bool isNewId(const QString& id) { return id.size() == 36 && id == id.toUpper() && id.count(u'-') == 4; }

// Collects R's column names in declared order so they can be compared with plain string lists.
template <class R>
QStringList columnNames() {
    QStringList names;
    for (const auto& c : R::columns()) names << c.name;
    return names;
}

// Asserts before <= first <= second <= after, so two timestamps set during construction fall
// inside the clock reads and in that order.
void expectRecentAndOrdered(const Date& first, const Date& second, const Date& before, const Date& after) {
    EXPECT_GE(first.secondsSince1970, before.secondsSince1970);
    EXPECT_LE(first.secondsSince1970, second.secondsSince1970);
    EXPECT_LE(second.secondsSince1970, after.secondsSince1970);
}

}  // namespace

// Two default songs get different ids, so each construction draws a fresh one; all nine optional
// dates start empty and addedAt is no later than updatedAt.
TEST(SongRecord, DefaultsMatchTheNewSongOfTheCatalogue) {
    const Date before = Date::now();
    const Song s;
    const Date after = Date::now();
    EXPECT_TRUE(isNewId(s.id));
    EXPECT_NE(s.id, Song().id);
    EXPECT_EQ(s.version, "Original Mix");
    EXPECT_EQ(s.advisory, "Not Specified");
    EXPECT_EQ(s.status, "Idea");
    EXPECT_EQ(s.energy, 5);
    EXPECT_EQ(s.language, "English");
    EXPECT_EQ(s.rating, 0);
    EXPECT_FALSE(s.favorite);
    for (double v : {s.bpm, s.duration, s.lufs, s.truePeak, s.loudnessRange, s.samplePeak}) EXPECT_EQ(v, 0);
    for (const auto& d : {s.dateCreated, s.dateRecorded, s.dateMixed, s.dateMastered, s.dateReleased, s.srDate,
                          s.paDate, s.crFiledDate, s.audioCheckedAt})
        EXPECT_FALSE(d.has_value());
    EXPECT_TRUE(s.altTitles.isEmpty());
    EXPECT_TRUE(s.moodTags.isEmpty());
    EXPECT_TRUE(s.title.isEmpty() && s.isrc.isEmpty() && s.audioSHA.isEmpty() && s.mlcSongCode.isEmpty());
    expectRecentAndOrdered(s.addedAt, s.updatedAt, before, after);
}

// Song has 52 columns, one per field except id, which is never a column; lists map to json,
// booleans to boolean and whole numbers to integer, and the optional date audioCheckedAt maps to
// real.
TEST(SongRecord, ColumnsFollowTheFieldsWithoutId) {
    const auto& cols = Song::columns();
    ASSERT_EQ(cols.size(), 52u);
    EXPECT_EQ(cols.front(), (Column{"title", ColType::text}));
    EXPECT_EQ(cols[1], (Column{"altTitles", ColType::json}));
    EXPECT_EQ(cols[cols.size() - 2], (Column{"audioSHA", ColType::text}));
    EXPECT_EQ(cols.back(), (Column{"audioCheckedAt", ColType::real}));
    for (const auto& c : cols) {
        if (c.name == "energy" || c.name == "rating") {
            EXPECT_EQ(c.type, ColType::integer) << c.name.toStdString();
        } else if (c.name == "favorite") {
            EXPECT_EQ(c.type, ColType::boolean);
        } else if (c.name == "moodTags") {
            EXPECT_EQ(c.type, ColType::json);
        }
        EXPECT_NE(c.name, "id");
    }
    // Song declares no indexes, and its nine optional fields match the nine dates found empty by
    // default.
    EXPECT_TRUE(Song::indexed().isEmpty());
    EXPECT_EQ(RecordFields::optionalFieldNames<Song>().size(), 9);
    EXPECT_TRUE(RecordFields::optionalFieldNames<Song>().contains("audioCheckedAt"));
}

// Builds one row per child record type and then checks chosen entries; the optional names are
// filled in only for Credit and Release, and SyncDeal's are checked separately as a set.
TEST(RecordTypes, TablesColumnsAndIndexes) {
    struct Case {
        const char* table;
        QStringList columns;
        QStringList indexed;
        QStringList optional;
    };
    const Case cases[] = {
        {Credit::table, columnNames<Credit>(), Credit::indexed(),
         QStringList(RecordFields::optionalFieldNames<Credit>().values())},
        {Release::table, columnNames<Release>(), Release::indexed(),
         QStringList(RecordFields::optionalFieldNames<Release>().values())},
        {ReleaseTrack::table, columnNames<ReleaseTrack>(), ReleaseTrack::indexed(), {}},
        {SampleClearance::table, columnNames<SampleClearance>(), SampleClearance::indexed(), {}},
        {SyncDeal::table, columnNames<SyncDeal>(), SyncDeal::indexed(), {}},
        {RoyaltyEntry::table, columnNames<RoyaltyEntry>(), RoyaltyEntry::indexed(), {}},
        {FileLink::table, columnNames<FileLink>(), FileLink::indexed(), {}},
    };
    EXPECT_STREQ(cases[0].table, "credits");
    EXPECT_EQ(cases[0].columns.size(), 12);
    EXPECT_EQ(cases[0].columns.last(), "sortIndex");
    EXPECT_EQ(cases[0].indexed, QStringList{"songId"});
    EXPECT_TRUE(cases[0].optional.isEmpty());
    EXPECT_STREQ(cases[1].table, "releases");
    EXPECT_EQ(cases[1].columns.size(), 14);
    EXPECT_TRUE(cases[1].indexed.isEmpty());
    EXPECT_EQ(cases[1].optional, QStringList{"releaseDate"});
    EXPECT_STREQ(cases[2].table, "release_tracks");
    // ReleaseTrack has no columns of its own beyond the two keys and the position, and it is the
    // only type here indexed on two columns.
    EXPECT_EQ(cases[2].columns, (QStringList{"releaseId", "songId", "trackNumber", "disc"}));
    EXPECT_EQ(cases[2].indexed, (QStringList{"releaseId", "songId"}));
    EXPECT_STREQ(cases[3].table, "samples");
    EXPECT_EQ(cases[3].columns.size(), 15);
    EXPECT_STREQ(cases[4].table, "sync_deals");
    EXPECT_EQ(cases[4].columns.size(), 19);
    EXPECT_STREQ(cases[5].table, "royalties");
    EXPECT_EQ(cases[5].columns.size(), 12);
    EXPECT_STREQ(cases[6].table, "files");
    EXPECT_EQ(cases[6].columns, (QStringList{"songId", "kind", "path", "label", "addedAt"}));
    // Samples, sync deals, royalties and files are each indexed only by songId.
    for (int i = 3; i < 7; ++i) EXPECT_EQ(cases[i].indexed, QStringList{"songId"}) << cases[i].table;
    // Compared as a set, so the order of SyncDeal's three optional dates is not checked.
    EXPECT_EQ(RecordFields::optionalFieldNames<SyncDeal>(), (QSet<QString>{"datePitched", "dateLicensed", "datePaid"}));
}

// Constructs one record of each child type between two clock reads, so the timestamps they set can
// be bracketed.
TEST(RecordTypes, ChildRecordDefaults) {
    const Date before = Date::now();
    const Credit c;
    const Release r;
    const ReleaseTrack t;
    const SampleClearance s;
    const SyncDeal d;
    const RoyaltyEntry e;
    const FileLink f;
    const Date after = Date::now();

    EXPECT_EQ(c.role, "Writer");
    EXPECT_EQ(c.pro, "BMI");
    EXPECT_EQ(c.split, 0);
    EXPECT_EQ(c.sortIndex, 0);
    EXPECT_NE(c.id, Credit().id);

    EXPECT_EQ(r.type, "Single");
    EXPECT_EQ(r.status, "Planned");
    EXPECT_FALSE(r.releaseDate);
    EXPECT_GE(r.createdAt, before);
    EXPECT_LE(r.createdAt, after);

    EXPECT_EQ(t.trackNumber, 1);
    EXPECT_EQ(t.disc, 1);
    EXPECT_TRUE(t.releaseId.isEmpty() && t.songId.isEmpty());

    EXPECT_EQ(s.type, "Master + Composition");
    EXPECT_EQ(s.status, "Not Requested");
    EXPECT_EQ(s.currency, "USD");
    EXPECT_FALSE(s.dateRequested || s.dateCleared);

    EXPECT_EQ(d.mediaType, "TV");
    EXPECT_EQ(d.territory, "Worldwide");
    EXPECT_EQ(d.term, "Perpetuity");
    EXPECT_EQ(d.rights, "Master + Sync");
    EXPECT_EQ(d.stage, "Pitched");
    EXPECT_EQ(d.currency, "USD");
    EXPECT_FALSE(d.mfn || d.exclusive || d.dateLicensed || d.datePaid);
    // ASSERT rather than EXPECT, because the next line dereferences datePitched.
    ASSERT_TRUE(d.datePitched);
    expectRecentAndOrdered(*d.datePitched, d.updatedAt, before, after);

    EXPECT_EQ(e.source, "Streaming");
    EXPECT_EQ(e.currency, "USD");
    EXPECT_EQ(e.units, 0);
    EXPECT_FALSE(e.dateReceived);
    // A default royalty line has a period whose start and end both lie in the bracket, with start
    // no later than end.
    expectRecentAndOrdered(e.periodStart, e.periodEnd, before, after);

    EXPECT_EQ(f.kind, "Master Audio");
    EXPECT_TRUE(f.songId.isEmpty() && f.path.isEmpty() && f.label.isEmpty());
    EXPECT_TRUE(isNewId(f.id));
    // A link with an empty path reports that its file does not exist.
    EXPECT_FALSE(f.exists());
}

// Equality covers every field, updatedAt included, so a one-second change breaks it; doubles
// compare as floating point, so a NaN bpm makes a copy unequal to itself.
TEST(RecordEquality, EveryFieldTakesPartAndNumbersCompareAsFloatingPoint) {
    Song a;
    Song b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.updatedAt = b.updatedAt.addingSeconds(1);
    EXPECT_NE(a, b);

    Song nan = a;
    nan.bpm = std::numeric_limits<double>::quiet_NaN();
    const Song copy = nan;
    EXPECT_NE(nan, copy);

    SampleClearance s1;
    SampleClearance s2 = s1;
    // 0.0 and -0.0 compare equal, so they must also hash alike for the records to hash alike.
    s1.fee = 0.0;
    s2.fee = -0.0;
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(qHash(s1), qHash(s2));

    Credit c1;
    Credit c2 = c1;
    c2.id = Credit().id;
    EXPECT_NE(c1, c2);

    // Optional dates take part in equality through both presence and value.
    SyncDeal d1;
    SyncDeal d2 = d1;
    d2.dateLicensed = Date{10};
    EXPECT_NE(d1, d2);
    d1.dateLicensed = Date{10};
    EXPECT_EQ(d1, d2);
}

// Texts compare after canonical normalization, so one accented letter written either way is the
// same value, in a plain field and inside a list, while a list's length still counts.
TEST(RecordEquality, CanonicallyEquivalentTextsAreEqualAndHashAlike) {
    Song a;
    a.title = QString::fromUtf8("Caf\xC3\xA9");  // precomposed é
    Song b = a;
    b.title = QString::fromUtf8("Cafe\xCC\x81");  // e + combining acute
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.moodTags = {QString::fromUtf8("Cafe\xCC\x81")};
    a.moodTags = {QString::fromUtf8("Caf\xC3\xA9")};
    EXPECT_EQ(a, b);
    b.moodTags << "x";
    EXPECT_NE(a, b);
}

// displayTitle substitutes Untitled only for an empty title, not for blanks; artistLine joins with
// " feat. " whenever featuring is set, even with no artist.
TEST(SongDerived, DisplayTitleAndArtistLine) {
    Song s;
    EXPECT_EQ(s.displayTitle(), "Untitled");
    s.title = "   ";
    EXPECT_EQ(s.displayTitle(), "   ");
    s.artist = "X";
    EXPECT_EQ(s.artistLine(), "X");
    s.featuring = "Y";
    EXPECT_EQ(s.artistLine(), "X feat. Y");
    s.artist.clear();
    EXPECT_EQ(s.artistLine(), " feat. Y");
}

// The version is appended in parentheses unless it is empty or exactly Original Mix, and an empty
// title still shows as Untitled.
TEST(SongDerived, TitleWithVersionLeavesOutAnEmptyOrOriginalVersion) {
    struct Case {
        const char* title;
        const char* version;
        const char* shown;
    };
    for (const Case& c : {Case{"Neon", "Original Mix", "Neon"}, Case{"Neon", "", "Neon"},
                          Case{"Neon", "Radio Edit", "Neon (Radio Edit)"}, Case{"", "Dub Mix", "Untitled (Dub Mix)"}}) {
        Song s;
        s.title = QString::fromUtf8(c.title);
        s.version = QString::fromUtf8(c.version);
        EXPECT_EQ(s.titleWithVersion(), QString::fromUtf8(c.shown)) << c.title << " / " << c.version;
    }
}

// Sets the process time zone so the year is taken in local time; dateReleased wins over
// dateCreated, dateMastered is never used, and a non-finite dateReleased gives no year instead of
// falling back to dateCreated.
TEST(SongDerived, ReleaseYearPrefersTheReleaseDate) {
    qputenv("TZ", "America/New_York");
    tzset();
    Song s;
    EXPECT_FALSE(s.releaseYear());
    s.dateMastered = Date{1.7e9};
    EXPECT_FALSE(s.releaseYear());
    // 2021-01-01T03:00Z is still 2020 in New York.
    s.dateCreated = Date{1609470000};
    EXPECT_EQ(s.releaseYear(), 2020);
    s.dateReleased = Date{1700000000};  // 2023
    EXPECT_EQ(s.releaseYear(), 2023);
    s.dateReleased = Date{std::numeric_limits<double>::infinity()};
    EXPECT_FALSE(s.releaseYear());
}

// hasLoudness needs a measurement time and a lufs that is not equal to zero; NaN is not equal to
// zero, so it counts as measured.
TEST(SongDerived, HasLoudnessNeedsAMeasurementTime) {
    Song s;
    s.lufs = -14;
    EXPECT_FALSE(s.hasLoudness());
    s.audioCheckedAt = Date::now();
    EXPECT_TRUE(s.hasLoudness());
    s.lufs = 0;
    EXPECT_FALSE(s.hasLoudness());
    s.lufs = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(s.hasLoudness());
}

// camelot turns a key name into a Camelot code, Am to 8A and E major to 12B, and gives empty text
// for an unset or unknown key; keySort puts known keys before an unset one and sorts an unknown
// key as zz.
TEST(SongDerived, KeyAndDurationTexts) {
    Song am, em, none, junk;
    am.musicalKey = "Am";
    em.musicalKey = "E major";
    junk.musicalKey = "H";
    EXPECT_EQ(am.camelot(), "8A");
    EXPECT_EQ(em.camelot(), "12B");
    EXPECT_EQ(none.camelot(), "");
    EXPECT_EQ(junk.camelot(), "");
    EXPECT_LT(am.keySort(), em.keySort());
    EXPECT_LT(em.keySort(), none.keySort());
    EXPECT_EQ(junk.keySort(), "zz");

    // durationText shows a dash for zero, 185.4 s as 3:05, and adds an hour part once past an
    // hour: 3725 s is 1 h 2 min 5 s.
    Song s;
    EXPECT_EQ(s.durationText(), "—");
    s.duration = 185.4;
    EXPECT_EQ(s.durationText(), "3:05");
    s.duration = 3725;
    EXPECT_EQ(s.durationText(), "1:02:05");
}

// Role and status checks are exact, so a change of letter case or a trailing blank breaks the
// match. In these cases a sample counts as resolved when its status is Cleared or Royalty-Free, or
// its type is Royalty-Free Library or Public Domain, whatever the status.
TEST(RecordPredicates, WriterRolesAndResolvedSamples) {
    struct RoleCase {
        const char* role;
        bool writer;
    } roles[] = {{"Composer & Lyricist", true}, {"Writer", true}, {"writer", false}, {"Writer ", false},
                 {"Producer", false},           {"", false}};
    for (const auto& c : roles) {
        Credit credit;
        credit.role = c.role;
        EXPECT_EQ(credit.isWriter(), c.writer) << c.role;
    }

    struct SampleCase {
        const char* status;
        const char* type;
        bool resolved;
    } samples[] = {
        {"Royalty-Free", "Master Only", true},
        {"Requested", "Royalty-Free Library", true},
        {"Denied", "Public Domain", true},
        {"Cleared", "Master Only", true},
        {"cleared", "Master Only", false},
        {"Cleared ", "Master Only", false},
        {"Negotiating", "Composition Only (Interpolation)", false},
        {"Denied", "Master Only", false},
    };
    for (const auto& c : samples) {
        SampleClearance s;
        s.status = c.status;
        s.type = c.type;
        EXPECT_EQ(s.isResolved(), c.resolved) << c.status << " / " << c.type;
    }
    // A default sample, Not Requested with Master + Composition, is unresolved.
    EXPECT_FALSE(SampleClearance().isResolved());
}
