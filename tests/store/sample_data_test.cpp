// The sample catalogue, built at a pinned moment in a pinned time zone.
#include "store/sample_data.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

#include "store_fixture.h"

namespace {

// Sets TZ for the whole suite before any test and puts the previous value back after the last, so
// local dates are computed in one fixed zone.
class SampleDataTest : public StoreTest {
protected:
    // Keeps the old TZ, or notes there was none; tzset makes the C library reread the variable
    // after setenv changes it.
    static void SetUpTestSuite() {
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "America/New_York", 1);
        tzset();
    }
    static void TearDownTestSuite() {
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // 2026-12-15 12:00 local time.
    static Date pinnedNow() { return Date::fromQDateTime(QDateTime(QDate(2026, 12, 15), QTime(12, 0))); }
    // The local calendar day, ignoring an hour of daylight-saving shift.
    static QDate day(const std::optional<Date>& date) {
        // Shifting by an hour before taking the date moves a time that fell an hour early, 23:00,
        // onto the next day's date, the day it stands for.
        return date ? date->toQDateTime().addSecs(3600).date() : QDate();
    }
    static QDateTime local(const std::optional<Date>& date) { return date ? date->toQDateTime() : QDateTime(); }

    // Shared by the suite-level set-up and tear-down.
    static inline std::optional<std::string> savedTz_;
};

}  // namespace

TEST_F(SampleDataTest, HasTheFixedCounts) {
    const DeletedBundle b = SampleData::build(pinnedNow());
    EXPECT_EQ(b.label, "sample data");
    EXPECT_EQ(b.songs.size(), 13u);
    EXPECT_EQ(b.credits.size(), 53u);
    EXPECT_EQ(b.tracks.size(), 12u);
    EXPECT_EQ(b.samples.size(), 3u);
    EXPECT_EQ(b.syncDeals.size(), 6u);
    EXPECT_EQ(b.royalties.size(), 648u);
    EXPECT_EQ(b.files.size(), 9u);
    EXPECT_EQ(b.releases.size(), 5u);
    const DeletedBundle again = SampleData::build(pinnedNow());
    // The contents are fixed but ids are generated anew on each build, so two builds differ in
    // ids.
    EXPECT_NE(again.songs[0].id, b.songs[0].id);
}

TEST_F(SampleDataTest, SongsCarryTheirDerivedCodes) {
    struct Row {
        const char *isrc, *catalogNumber, *iswc, *sr, *pa;
        int rating;
        bool favorite;
        const char *admin, *advisory;
        int credits;
    };
    // One row per song, in the order built; an empty text means the field is empty, and the last
    // field is the number of credits on that song.
    const std::vector<Row> rows = {
        {"US-ZK8-25-00101", "ZKR010", "T-341.520.000-5", "SR0000912300", "PA0002456700", 5, true, "Songtrust",
         "Not Explicit", 4},
        {"US-ZK8-25-00102", "ZKR011", "T-341.520.037-8", "SR0000912301", "PA0002456701", 4, false, "", "Not Explicit",
         4},
        {"US-ZK8-25-00103", "ZKR012", "T-341.520.074-3", "SR0000912302", "", 5, true, "", "Not Explicit", 5},
        {"US-ZK8-25-00104", "ZKR013", "T-341.520.111-1", "", "", 4, false, "Songtrust", "Not Explicit", 6},
        {"US-ZK8-25-00105", "ZKR014", "", "", "", 3, false, "", "Not Explicit", 4},
        {"US-ZK8-25-00106", "ZKR015", "T-341.520.185-9", "", "", 5, true, "", "Explicit", 6},
        {"US-ZK8-25-00107", "ZKR016", "T-341.520.222-7", "", "", 3, false, "Songtrust", "Not Explicit", 4},
        {"US-ZK8-25-00108", "ZKR017", "T-341.520.259-0", "", "", 3, false, "", "Not Explicit", 6},
        {"US-ZK8-26-00109", "ZKR018", "T-341.520.296-5", "", "", 4, true, "", "Not Explicit", 4},
        {"", "", "", "", "", 4, false, "Songtrust", "Not Explicit", 4},
        {"", "", "", "", "", 3, false, "", "Not Explicit", 4},
        {"", "", "", "", "", 2, false, "", "Not Explicit", 2},
        {"", "", "", "", "", 0, false, "Songtrust", "Not Explicit", 0},
    };
    const DeletedBundle b = SampleData::build(pinnedNow());
    for (size_t p = 0; p < rows.size(); ++p) {
        const Song& s = b.songs[p];
        const Row& r = rows[p];
        EXPECT_EQ(s.isrc, r.isrc) << p;
        EXPECT_EQ(s.catalogNumber, r.catalogNumber) << p;
        EXPECT_EQ(s.iswc, r.iswc) << p;
        EXPECT_EQ(s.srNumber, r.sr) << p;
        EXPECT_EQ(s.paNumber, r.pa) << p;
        EXPECT_EQ(s.rating, r.rating) << p;
        EXPECT_EQ(s.favorite, r.favorite) << p;
        EXPECT_EQ(s.publishingAdmin, r.admin) << p;
        EXPECT_EQ(s.advisory, r.advisory) << p;
        EXPECT_EQ(std::count_if(b.credits.begin(), b.credits.end(), [&](const Credit& c) { return c.songId == s.id; }),
                  r.credits)
            << p;
        // Each song was added one hour before the one ahead of it: the song at position 3 was
        // added three hours before the pinned moment.
        EXPECT_EQ(s.addedAt, pinnedNow().addingSeconds(-3600.0 * double(p))) << p;
    }
    EXPECT_EQ(b.songs[9].musicalKey, "Bb minor");
    EXPECT_EQ(b.songs[10].musicalKey, "Eb major");
    EXPECT_EQ(b.songs[11].musicalKey, "F# minor");
    EXPECT_EQ(b.songs[0].copyrightLine, "\u00A9 2025 Mesa Sound Publishing");
    EXPECT_EQ(b.songs[12].phonogramLine, "\u2117 2026 Neon Avenue Records");
    EXPECT_EQ(b.songs[5].lyrics.count('\n'), 6);
    EXPECT_TRUE(b.songs[6].lyrics.isEmpty());
    EXPECT_EQ(b.files[0].path, "/Volumes/Studio Drive/Masters/Neon Skyline (Original Mix).wav");
}

TEST_F(SampleDataTest, DatesFollowTheLocalCalendar) {
    const DeletedBundle b = SampleData::build(pinnedNow());
    EXPECT_EQ(day(b.songs[0].dateCreated), QDate(2024, 12, 14));
    EXPECT_EQ(day(b.songs[2].dateCreated), QDate(2025, 2, 22));
    EXPECT_EQ(day(b.songs[8].dateCreated), QDate(2025, 8, 30));
    // Checked as an exact local time rather than through day(), to show it lands at 23:00 rather
    // than midnight.
    EXPECT_EQ(local(b.songs[12].dateCreated), QDateTime(QDate(2026, 2, 7), QTime(23, 0)))
        << "whole days of 86400 s across the change from summer time";
    EXPECT_EQ(day(b.songs[0].srDate), QDate(2025, 4, 28));
    EXPECT_EQ(day(b.songs[1].paDate), QDate(2025, 4, 28));
    EXPECT_EQ(day(b.songs[2].srDate), QDate(2025, 7, 21));
    EXPECT_FALSE(b.songs[12].dateMixed);
    EXPECT_TRUE(b.songs[10].dateMixed);
    EXPECT_FALSE(b.songs[10].dateMastered);

    const SyncDeal& paid = b.syncDeals[0];
    EXPECT_EQ(local(paid.datePitched).date(), QDate(2026, 5, 1));
    EXPECT_EQ(local(paid.dateLicensed).date(), QDate(2026, 5, 31));
    EXPECT_EQ(local(paid.datePaid).date(), QDate(2026, 7, 15));
    EXPECT_EQ(paid.contact, "sync@velocitymotors.example");
    EXPECT_EQ(local(b.syncDeals[1].datePitched).date(), QDate(2026, 5, 13));
    EXPECT_FALSE(b.syncDeals[2].dateLicensed);
    EXPECT_EQ(b.releases[0].upc.size(), 12);
    EXPECT_EQ(b.samples[0].usage, "2-bar drum loop, 0:00\u20130:04");
}

TEST_F(SampleDataTest, RoyaltyLinesMatchTheGoldenFigures) {
    struct Line {
        const char *source, *payer;
        double amount;
        qint64 units;
        const char* ref;
    };
    // The first five royalty lines all belong to the first song and share one statement period.
    const std::vector<Line> first = {
        {"Streaming", "Stellar Distribution", 613.52, 161452, "STE-202506"},
        {"PRO Performance", "BMI", 198.65, 0, "BMI-202506"},
        {"Mechanical", "The MLC", 85.74, 0, "THE-202506"},
        {"YouTube Content ID", "Stellar Distribution", 50.10, 0, "STE-202506"},
        {"Sales / Downloads", "Beatport", 68.43, 62, "BEA-202506"},
    };
    const DeletedBundle b = SampleData::build(pinnedNow());
    for (size_t i = 0; i < first.size(); ++i) {
        const RoyaltyEntry& line = b.royalties[i];
        EXPECT_EQ(line.songId, b.songs[0].id);
        EXPECT_EQ(line.source, first[i].source) << i;
        EXPECT_EQ(line.payer, first[i].payer) << i;
        EXPECT_DOUBLE_EQ(line.amount, first[i].amount) << i;
        EXPECT_EQ(line.units, first[i].units) << i;
        EXPECT_EQ(line.statementRef, first[i].ref) << i;
        EXPECT_EQ(local(line.periodStart), QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
        EXPECT_EQ(local(line.periodEnd), QDateTime(QDate(2025, 6, 30), QTime(0, 0)));
        EXPECT_EQ(local(line.dateReceived).date(), QDate(2025, 8, 14));
    }
    // The last line is a sync fee whose period starts and ends on the same day and has not been
    // received.
    const RoyaltyEntry& fee = b.royalties.back();
    EXPECT_EQ(fee.source, "Sync");
    EXPECT_DOUBLE_EQ(fee.amount, 18000);
    EXPECT_EQ(local(fee.periodStart), QDateTime(QDate(2026, 9, 1), QTime(0, 0)));
    EXPECT_EQ(fee.periodEnd, fee.periodStart);
    EXPECT_FALSE(fee.dateReceived);
    EXPECT_TRUE(fee.territory.isEmpty());
    for (const RoyaltyEntry& line : b.royalties) {
        const int month = line.periodStart.toQDateTime().date().month();
        // m counts months back from the last month of that year; a period starting in month 9 of
        // that year gives 3, and one starting in month 12 of the year before gives 12.
        const int m = (2026 - line.periodStart.toQDateTime().date().year()) * 12 + 12 - month;  // months before
        if (line.source == "PRO Performance") {
            // One source has lines only every third month counting back, the other source one
            // month after those.
            EXPECT_EQ(m % 3, 0);
        }
        if (line.source == "SoundExchange") {
            EXPECT_EQ(m % 3, 1);
        }
    }
}

TEST_F(SampleDataTest, InsertsIntoAnEmptyCatalogue) {
    auto store = open();
    store->bundles().insert(SampleData::build(pinnedNow()));
    EXPECT_EQ(store->songs().size(), 13u);
    EXPECT_EQ(store->royalties().size(), 648u);
    EXPECT_EQ(store->tracksFor(store->releases()[1].id).size(), 3);
    // The store lists songs by when they were added, newest first, matching addedAt falling by an
    // hour per position.
    EXPECT_EQ(store->songs()[0].title, "Neon Skyline") << "newest added first";
}
