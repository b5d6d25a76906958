// The records of the sample catalogue that hang off its songs.
#include <array>
#include <cmath>
#include <cstdint>

#include "model/code_check.h"
#include "store/sample_data_parts.h"

namespace SampleData {

namespace {

// One release of the sample catalogue as literal text: `songs` are positions in `ids`, in track
// order, and `upcBody` is the code without its check digit, which addReleases appends.
struct ReleaseSeed {
    const char* title;
    const char* type;
    QDate date;
    const char* status;
    const char* catalogNumber;
    const char* upcBody;
    std::vector<int> songs;
};

// Knuth's MMIX linear congruential generator, seeded at 2026: the jitter of the
// royalty amounts, so that every build makes the same figures for the same months.
class Jitter {
public:
    // Advances the 64-bit state, where unsigned overflow wraps, and turns bits 33 and up, reduced
    // mod 1,000,000, into a fraction in [0, 1) in steps of one millionth. Every Jitter starts from
    // the same state, so each figure depends only on how many draws came before it.
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double((state_ >> 33) % 1000000ULL) / 1000000.0;
    }

private:
    std::uint64_t state_ = 2026;
};

// One royalty stream: `share` scales a song's weight for that stream, with Streaming at 1.0 as the
// base.
struct Source {
    const char* name;
    const char* payer;
    double share;
};

// addRoyalties takes one jitter draw for each line in this order, so reordering or adding sources
// changes every amount after the change.
constexpr std::array<Source, 6> kSources = {{
    {"Streaming", "Stellar Distribution", 1.0},
    {"PRO Performance", "BMI", 0.35},
    {"Mechanical", "The MLC", 0.18},
    {"SoundExchange", "SoundExchange", 0.22},
    {"YouTube Content ID", "Stellar Distribution", 0.12},
    {"Sales / Downloads", "Beatport", 0.15},
}};

// One weight per song position in seed order, read by addRoyalties as kWeights[p]. A weight of 0
// still yields lines, but with an amount of 0.
constexpr std::array<double, 13> kWeights = {9, 4, 6, 3.5, 3, 12, 2, 1.5, 7, 0, 0, 0, 0};

// Left-pads with '0' to `width` digits: zeroPadded(3, 2) gives "03".
QString zeroPadded(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

}  // namespace

// Each seed becomes one Release, followed by one ReleaseTrack for each listed song. The release is
// pushed before its tracks, and the tracks take its id.
void addReleases(DeletedBundle& bundle, const QStringList& ids, const Calendar& cal) {
    const std::array<ReleaseSeed, 5> seeds = {{
        {"Neon Skyline", "Single", QDate(2025, 3, 14), "Released", "ZKR010", "84012345678", {0, 1}},
        {"Midnight Protocol EP", "EP", QDate(2025, 6, 6), "Released", "ZKR012", "84012345679", {2, 3, 4}},
        {"City Lights Anthem", "Single", QDate(2025, 9, 19), "Released", "ZKR015", "84012345680", {5, 6, 7}},
        {"Chrome Hearts (Remix)", "Single", QDate(2026, 1, 23), "Released", "ZKR018", "84012345681", {8}},
        {"Desert Mirage", "Album", QDate(2026, 12, 4), "Planned", "ZKR020", "84012345682", {9, 10, 11}},
    }};
    for (const ReleaseSeed& seed : seeds) {
        Release release;
        release.title = QString::fromUtf8(seed.title);
        release.type = QString::fromUtf8(seed.type);
        // A local midnight; an invalid day falls back to the build's "now".
        release.releaseDate = cal.fixed(seed.date);
        release.status = QString::fromUtf8(seed.status);
        release.catalogNumber = QString::fromUtf8(seed.catalogNumber);
        release.artist = kArtist;
        release.label = kLabel;
        release.distributor = QStringLiteral("Stellar Distribution");
        const QString body = QString::fromUtf8(seed.upcBody);
        // gtinCheck yields an optional digit; when there is none, the release keeps no UPC at all
        // rather than one without its check digit.
        if (const auto check = CodeCheck::gtinCheck(body)) release.upc = body + QString::number(*check);
        // The release date was set just above, so the dereference holds. For the first seed the
        // year is 2025, giving "© 2025 " plus the publisher and "℗ 2025 " plus the label.
        const int year = Calendar::year(*release.releaseDate);
        release.copyrightLine = QStringLiteral("\u00A9 ") + QString::number(year) + QLatin1Char(' ') + kPublisher;
        release.phonogramLine = QStringLiteral("\u2117 ") + QString::number(year) + QLatin1Char(' ') + kLabel;
        if (release.type == QLatin1String("EP"))
            release.notes = QStringLiteral("Four-track EP. Pre-save campaign ran for three weeks.");
        bundle.releases.push_back(release);
        // Track numbers restart at 1 for each release and follow the order of `seed.songs`.
        std::int64_t number = 1;
        for (int position : seed.songs) {
            ReleaseTrack track;
            track.releaseId = release.id;
            track.songId = ids[position];
            track.trackNumber = number++;
            bundle.tracks.push_back(track);
        }
    }
}

// The song positions used here go up to 9, so `ids` must hold at least ten songs in seed order.
void addSamplesAndDeals(DeletedBundle& bundle, const QStringList& ids, const Calendar& cal) {
    const auto sample = [&](int position, const char* title, const char* artist, const char* master,
                            const char* publishing, const char* type, const QString& usage, const char* status,
                            double fee, double share) {
        // Passing "" leaves an owner empty, as for a source with no publishing side or a library
        // loop.
        SampleClearance s;
        s.songId = ids[position];
        s.sourceTitle = QString::fromUtf8(title);
        s.sourceArtist = QString::fromUtf8(artist);
        s.masterOwner = QString::fromUtf8(master);
        s.publishingOwner = QString::fromUtf8(publishing);
        s.type = QString::fromUtf8(type);
        s.usage = usage;
        s.status = QString::fromUtf8(status);
        s.fee = fee;
        s.royaltyShare = share;
        return s;
    };
    SampleClearance drums =
        sample(5, "Funky Drummer Break", "Session Band", "Vintage Masters LLC", "Groove Publishing",
               "Master + Composition", QStringLiteral("2-bar drum loop, 0:00\u20130:04"), "Cleared", 1500, 5);
    // Only the cleared sample gets a clearance date. The negotiating one gets a request date and a
    // contact instead, and the library one gets neither.
    drums.dateCleared = cal.fixed(2025, 8, 30);
    bundle.samples.push_back(drums);
    SampleClearance voices = sample(2, "Space Voices", "Orbital Choir", "Nebula Records", "", "Master Only",
                                    QStringLiteral("Vocal chop in breakdown"), "Negotiating", 800, 0);
    voices.dateRequested = cal.fixed(2026, 9, 2);
    voices.contact = QStringLiteral("licensing@nebularecords.example");
    bundle.samples.push_back(voices);
    bundle.samples.push_back(sample(9, "Desert Percussion Kit", "Loop Library", "", "", "Royalty-Free Library",
                                    QStringLiteral("Shaker and darbuka loops"), "Royalty-Free", 0, 0));

    const auto deal = [&](int position, const char* licensee, const char* project, const char* mediaType, double fee,
                          const char* stage, const char* territory, const char* term, bool mfn, bool exclusive) {
        SyncDeal d;
        d.songId = ids[position];
        d.licensee = QString::fromUtf8(licensee);
        d.project = QString::fromUtf8(project);
        d.mediaType = QString::fromUtf8(mediaType);
        d.fee = fee;
        d.stage = QString::fromUtf8(stage);
        d.territory = QString::fromUtf8(territory);
        d.term = QString::fromUtf8(term);
        d.mfn = mfn;
        d.exclusive = exclusive;
        // Only Advertising deals get the vocal-spot usage; every other media type gets the
        // instrumental one.
        d.usage = d.mediaType == QLatin1String("Advertising")
                      ? QStringLiteral("30s and 15s spots, background vocal")
                      : QStringLiteral("Background instrumental, approx. 45 seconds");
        // Pitch dates are staggered by song position: position 5 gives 6 × 5 = 30 spans of 86400
        // seconds after local midnight of 1 May 2026.
        const Date pitched = Calendar::plusDays(cal.fixed(2026, 5, 1), 6.0 * position);
        d.datePitched = pitched;
        // A Licensed or Paid deal is licensed 30 days after its pitch. A Paid one is also paid 45
        // days after that, so 75 days after the pitch. The dereference holds because Paid always
        // passed the licence step.
        if (d.stage == QLatin1String("Licensed") || d.stage == QLatin1String("Paid"))
            d.dateLicensed = Calendar::plusDays(pitched, 30);
        if (d.stage == QLatin1String("Paid")) d.datePaid = Calendar::plusDays(*d.dateLicensed, 45);
        d.contact =
            QStringLiteral("sync@") + d.licensee.toLower().remove(QLatin1Char(' ')) + QStringLiteral(".example");
        bundle.syncDeals.push_back(d);
    };
    deal(0, "Velocity Motors", "Night Drive Campaign", "Advertising", 18000, "Paid", "North America", "1 year", true,
         false);
    deal(2, "Northlight Pictures", "Signal Lost (feature film)", "Film", 9500, "Licensed", "Worldwide", "Perpetuity",
         false, false);
    deal(5, "Pulse Arena Games", "Neon Racer 2", "Video Game", 6000, "Quoted", "Worldwide", "5 years", false, true);
    deal(3, "Harbor Streaming", "City of Echoes S2E4", "TV", 4200, "Pitched", "Worldwide", "Perpetuity", false, false);
    deal(8, "Kinetic Apparel", "Fall Drop Teaser", "Web / Social", 2500, "Pitched", "Worldwide", "2 years", false,
         false);
    deal(4, "Bluewave Network", "Extreme Coastlines", "TV", 3000, "Passed", "USA", "3 years", false, false);
}

// Reads bundle.songs by the same position as `ids`, so the songs must already be in the bundle in
// seed order. Songs without a release date get no lines.
void addRoyalties(DeletedBundle& bundle, const QStringList& ids, const Calendar& cal) {
    Jitter jitter;
    for (int p = 0; p < int(ids.size()); ++p) {
        const std::optional<Date> released = bundle.songs[size_t(p)].dateReleased;
        if (!released) continue;
        // For example, a weight of 9 gives a base of 540 for a Streaming month.
        const double w = kWeights[size_t(p)] * 60;
        // m counts down, so lines run oldest first. With m = 18 the period starts on the first day
        // of the month 18 months before this one.
        for (int m = 18; m >= 1; --m) {
            const std::optional<Date> start = Calendar::plusMonths(cal.thisMonth(), -m);
            // Periods that start before the release day, or that cannot be computed, are skipped
            // before any jitter is drawn.
            if (!start || *start < *released) continue;  // no lines before the release
            // The last day of the start month: one month on, then one calendar day back, falling
            // back to the start if that fails.
            const Date end = Calendar::plusCalendarDays(*Calendar::plusMonths(*start, 1), -1).value_or(*start);
            // Grows linearly from 1.00 at m = 18 to 1.34 at m = 1.
            const double growth = (18 - m) * 0.02 + 1;
            for (const Source& source : kSources) {
                const QLatin1String name(source.name);
                // PRO lines fall only in months where m % 3 == 0 and SoundExchange lines only
                // where m % 3 == 1, so each is quarterly, in different months. The skip comes
                // before the draw, so it uses up no jitter value.
                if (name == QLatin1String("PRO Performance") && m % 3 != 0) continue;
                if (name == QLatin1String("SoundExchange") && m % 3 != 1) continue;
                // A factor in [0.75, 1.25).
                const double j = jitter.next() * 0.5 + 0.75;
                // Rounded to cents. With weight 9 at m = 18 and j = 1.0, Streaming gives 540.00
                // and Mechanical (share 0.18) gives 97.20.
                const double amount = std::round(growth * ((w * source.share) * j) * 100) / 100;
                RoyaltyEntry line;
                line.songId = ids[p];
                line.source = QString::fromUtf8(source.name);
                line.payer = QString::fromUtf8(source.payer);
                line.periodStart = *start;
                line.periodEnd = end;
                line.amount = amount;
                line.currency = QStringLiteral("USD");
                // Only these two sources get unit counts, truncated: 540.00 of streaming gives
                // 142105 units.
                if (name == QLatin1String("Streaming"))
                    line.units = std::int64_t(std::trunc(amount / 0.0038));
                else if (name == QLatin1String("Sales / Downloads"))
                    line.units = std::int64_t(std::trunc(amount / 1.1));
                line.territory = QStringLiteral("Worldwide");
                const QDate startDay = start->toQDateTime().date();
                // The first three letters of the payer in upper case, then '-', the year and the
                // two-digit month of the period start: payer "Abcdef" for March 2025 gives
                // "ABC-202503".
                line.statementRef = line.payer.left(3).toUpper() + QLatin1Char('-') + QString::number(startDay.year()) +
                                    zeroPadded(startDay.month(), 2);
                line.dateReceived = Calendar::plusCalendarDays(end, 45);
                bundle.royalties.push_back(line);
            }
        }
    }

    // One extra line on the first song, matching the fee of the Paid deal made for position 0 in
    // addSamplesAndDeals. It starts and ends on the first of the month three months back, or of
    // this month if that cannot be computed.
    RoyaltyEntry fee;
    fee.songId = ids[0];
    fee.source = QStringLiteral("Sync");
    fee.payer = QStringLiteral("Velocity Motors");
    fee.amount = 18000;
    const Date period = Calendar::plusMonths(cal.thisMonth(), -3).value_or(cal.thisMonth());
    fee.periodStart = period;
    fee.periodEnd = period;
    fee.statementRef = QStringLiteral("INV-2026-031");
    fee.notes = QStringLiteral("Night Drive Campaign \u2014 one-time sync fee");
    bundle.royalties.push_back(fee);
}

}  // namespace SampleData
