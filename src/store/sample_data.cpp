/*
 * Builds a fixed sample catalogue as one DeletedBundle labelled "sample data", ready to be
 * inserted whole. build walks the thirteen seeds in order, turns each into a Song whose dates,
 * codes and flags come from the seed and from its position p, and adds credits for every seed
 * whose status is not Idea. It then hands the song ids, in seed order, to addReleases,
 * addSamplesAndDeals and addRoyalties, and links a master audio file to each of the first nine
 * songs. Several tables are read by the same p, so their orders must stay aligned.
 */
#include "store/sample_data.h"

#include <QDate>
#include <QDateTime>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "model/code_check.h"
#include "model/music_key.h"
#include "store/sample_data_parts.h"

namespace SampleData {

namespace {

// Only released songs get this distributor; makeSong leaves it empty on the others.
const QString kDistributor = QStringLiteral("Stellar Distribution");

// One song's fixed values. An empty `released` makes the song unreleased, and an empty `feat`
// means no featured artist and no featured credits.
struct Seed {
    const char* title;
    const char* version;
    double bpm;
    const char* key;
    double dur;
    const char* genre;
    const char* sub;
    QStringList moods;
    int energy;
    const char* status;
    std::optional<QDate> released;
    const char* feat;
};

// Zero-fills to `width` without cutting: padded(7, 3) gives "007", while padded(1234, 3) stays
// "1234".
QString padded(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Built once, on the first call. The position p of each seed also picks its rating in kRatings,
// decides several of makeSong's p-based choices, and decides whether build gives it a master file
// (p 0 to 8).
const std::array<Seed, 13>& seeds() {
    using L = QStringList;
    static const std::array<Seed, 13> list = {{
        {"Neon Skyline", "Original Mix", 124, "A minor", 382, "Tech House", "Peak Time", L{"Energetic", "Hypnotic"}, 8,
         "Released", QDate(2025, 3, 14), ""},
        {"Neon Skyline", "Radio Edit", 124, "A minor", 196, "Tech House", "Peak Time", L{"Energetic"}, 7, "Released",
         QDate(2025, 3, 14), ""},
        {"Midnight Protocol", "Extended Mix", 128, "F minor", 412, "Techno", "Melodic Techno", L{"Dark", "Mysterious"},
         9, "Released", QDate(2025, 6, 6), ""},
        {"Velvet Static", "Original Mix", 120, "D major", 344, "Deep House", "Organic House", L{"Sexy", "Groovy"}, 6,
         "Released", QDate(2025, 6, 6), "Elsie Morrow"},
        {"Gravity Well", "Original Mix", 174, "G minor", 298, "Drum & Bass", "Liquid", L{"Uplifting", "Dreamy"}, 8,
         "Released", QDate(2025, 6, 6), ""},
        {"City Lights Anthem", "Club Mix", 126, "C major", 365, "House", "Vocal House", L{"Euphoric", "Uplifting"}, 9,
         "Released", QDate(2025, 9, 19), "Kid Halcyon"},
        {"City Lights Anthem", "Instrumental", 126, "C major", 362, "House", "Vocal House", L{"Euphoric"}, 8,
         "Released", QDate(2025, 9, 19), ""},
        {"City Lights Anthem", "Acapella", 126, "C major", 201, "House", "Vocal House", L{"Euphoric"}, 6, "Released",
         QDate(2025, 9, 19), "Kid Halcyon"},
        {"Chrome Hearts", "Remix", 140, "E minor", 276, "Dubstep", "Melodic Dubstep", L{"Aggressive", "Epic"}, 10,
         "Released", QDate(2026, 1, 23), ""},
        {"Desert Mirage", "Original Mix", 118, "B\u266D minor", 421, "Downtempo", "Afro House",
         L{"Hypnotic", "Mysterious"}, 5, "Mastered", std::nullopt, ""},
        {"Afterglow Theory", "Extended Mix", 132, "E\u266D major", 455, "Trance", "Progressive Trance",
         L{"Euphoric", "Dreamy"}, 8, "Mixed", std::nullopt, "Juno Wilde"},
        {"Low Orbit", "Demo", 98, "F\u266F minor", 188, "Hip-Hop", "Boom Bap", L{"Gritty", "Chill"}, 4, "In Progress",
         std::nullopt, ""},
        {"Palisade Sunrise", "Original Mix", 122, "G major", 0, "", "", L{}, 6, "Idea", std::nullopt, ""},
    }};
    return list;
}

// Only the City Lights Anthem versions other than Instrumental get these lyrics: the Club Mix and
// the Acapella.
const QString kLyrics = QStringLiteral(
    "[Verse 1]\n"
    "Streetlights humming on the avenue\n"
    "Every window glowing in a different hue\n"
    "\n"
    "[Hook]\n"
    "City lights, carry me home tonight\n"
    "City lights, we are the anthem tonight");

// One rating per seed, read as kRatings[p]. The array has 13 entries, like seeds(), so a seed
// added without a rating would be read past the end.
constexpr std::array<int, 13> kRatings = {5, 4, 5, 4, 3, 5, 3, 3, 4, 4, 3, 2, 0};

// Fills the fields that every credit has. IPI and publisher fields stay at their defaults unless
// the caller sets them.
Credit credit(const QString& songId, const QString& name, const char* role, double split, const QString& pro,
              std::int64_t sortIndex) {
    Credit c;
    c.songId = songId;
    c.name = name;
    c.role = QString::fromUtf8(role);
    c.split = split;
    c.pro = pro;
    c.sortIndex = sortIndex;
    return c;
}

void addCredits(DeletedBundle& bundle, const Seed& seed, int p, const QString& songId) {
    const QString feat = QString::fromUtf8(seed.feat);
    const QString status = QString::fromUtf8(seed.status);
    const QString none = QStringLiteral("None");

    // The main writer's split is 60 when a featured artist co-writes (that artist takes 40), 70 on
    // p 2 (its co-writer takes 20), and 100 otherwise.
    Credit main = credit(songId, QStringLiteral("Corin Fallow"), "Composer & Lyricist",
                         !feat.isEmpty() ? 60 : (p == 2 ? 70 : 100), QStringLiteral("BMI"), 0);
    main.ipi = QStringLiteral("00512345678");
    main.publisher = kPublisher;
    main.publisherIPI = QStringLiteral("00598765432");
    main.publisherPRO = QStringLiteral("BMI");
    bundle.credits.push_back(main);

    // Only seed 2 qualifies: its feat is empty, so the co-writer credit is added at sortIndex 1.
    if (feat.isEmpty() && p == 2) {
        Credit second = credit(songId, QStringLiteral("Tomas Ekberg"), "Composer", 20, QStringLiteral("ASCAP"), 1);
        second.ipi = QStringLiteral("00633344455");
        second.publisher = QStringLiteral("Ekberg Music");
        second.publisherPRO = QStringLiteral("ASCAP");
        bundle.credits.push_back(second);
    }
    // A featured artist gets two credits: a lyricist credit with a 40 split and a performer credit
    // with none. One of these names is given no IPI.
    if (!feat.isEmpty()) {
        Credit lyricist =
            credit(songId, feat, "Lyricist", 40,
                   feat == QLatin1String("Kid Halcyon") ? QStringLiteral("SESAC") : QStringLiteral("GMR"), 1);
        lyricist.ipi = feat == QLatin1String("Juno Wilde") ? QString() : QStringLiteral("00711122233");
        bundle.credits.push_back(lyricist);
        bundle.credits.push_back(credit(songId, feat, "Featured Performer", 0, none, 3));
    }
    // Order is carried by sortIndex, not by push order: the producer has 2 but is pushed after the
    // featured performer, which has 3.
    bundle.credits.push_back(credit(songId, kArtist, "Producer", 0, none, 2));
    // Engineer credits go only to seeds that reached mastering, that is Mastered or Released.
    if (status == QLatin1String("Mastered") || status == QLatin1String("Released")) {
        bundle.credits.push_back(credit(songId, QStringLiteral("Priya Halden"), "Mastering Engineer", 0, none, 4));
        bundle.credits.push_back(credit(songId, QStringLiteral("Dorian Pike"), "Mix Engineer", 0, none, 5));
    }
}

Song makeSong(const Seed& seed, int p, const Calendar& cal) {
    const std::optional<Date> released = seed.released ? std::optional<Date>(cal.fixed(*seed.released)) : std::nullopt;
    // Unreleased songs take the year 2026 and count their dates back from 2026-08-01.
    const int year = released ? Calendar::year(*released) : 2026;
    const Date base = released ? *released : cal.fixed(2026, 8, 1);
    const QString status = QString::fromUtf8(seed.status);
    const QString title = QString::fromUtf8(seed.title);
    const QString version = QString::fromUtf8(seed.version);

    Song song;
    song.title = title;
    song.version = version;
    song.status = status;
    song.artist = kArtist;
    song.featuring = QString::fromUtf8(seed.feat);
    song.bpm = seed.bpm;
    song.duration = seed.dur;
    song.genre = QString::fromUtf8(seed.genre);
    song.subgenre = QString::fromUtf8(seed.sub);
    song.moodTags = seed.moods;
    song.energy = seed.energy;
    song.musicalKey = MusicKey::normalize(QString::fromUtf8(seed.key)).value_or(QString());
    song.advisory = title == QLatin1String("City Lights Anthem") && version == QLatin1String("Club Mix")
                        ? QStringLiteral("Explicit")
                        : QStringLiteral("Not Explicit");
    song.label = kLabel;
    song.distributor = released ? kDistributor : QString();
    song.copyrightLine = QStringLiteral("\u00A9 ") + QString::number(year) + QLatin1Char(' ') + kPublisher;
    song.phonogramLine = QStringLiteral("\u2117 ") + QString::number(year) + QLatin1Char(' ') + kLabel;
    song.publisher = kPublisher;
    song.publishingAdmin = p % 3 == 0 ? QStringLiteral("Songtrust") : QString();
    song.dateReleased = released;

    // Example, p 3 released on 2025-06-06: the song is created 97 days before release, recorded 14
    // days later, mixed at day 40 and mastered at day 55.
    const Date created = Calendar::plusDays(base, -(90.0 + 7.0 * p));
    song.dateCreated = created;
    song.dateRecorded = Calendar::plusDays(created, 14);
    // Idea and In Progress songs have no mix date; only Mastered and Released songs get a
    // mastering date.
    if (status != QLatin1String("Idea") && status != QLatin1String("In Progress"))
        song.dateMixed = Calendar::plusDays(created, 40);
    if (status == QLatin1String("Mastered") || status == QLatin1String("Released"))
        song.dateMastered = Calendar::plusDays(created, 55);

    if (released) {
        // Example, p 3 released in 2025: the ISRC is "US-ZK8-25-00104" and the catalogue number is
        // "ZKR013".
        song.isrc = QStringLiteral("US-ZK8-") + padded(year % 100, 2) + QLatin1Char('-') + padded(p + 101, 5);
        song.catalogNumber = QStringLiteral("ZKR") + padded(p + 10, 3);
        // The song at p 4 gets no ISWC. The others get one only when iswcCheckDigit returns a
        // digit; p 3, for instance, uses the digits 341520111.
        if (p != 4) {
            const QString digits = padded(341520000 + 37 * p, 9);
            if (const auto check = CodeCheck::iswcCheckDigit(digits))
                song.iswc = CodeCheck::formatISWC(QStringLiteral("T") + digits + QString::number(*check));
        }
    }
    // Registration numbers go to the first songs only: SR to p 0 to 2 (p 1 gives "SR0000912301")
    // and PA to p 0 and 1. Each date is set 45 days after release.
    if (p <= 2) {
        song.srNumber = QStringLiteral("SR0000") + QString::number(912300 + p);
        if (released) song.srDate = Calendar::plusDays(*released, 45);
    }
    if (p <= 1) {
        song.paNumber = QStringLiteral("PA000") + QString::number(2456700 + p);
        if (released) song.paDate = Calendar::plusDays(*released, 45);
    }
    song.rating = kRatings[size_t(p)];
    song.favorite = p == 0 || p == 2 || p == 5 || p == 8;
    if (title == QLatin1String("Neon Skyline")) song.altTitles = {QStringLiteral("Skyline (Neon)")};
    if (title == QLatin1String("City Lights Anthem") && version != QLatin1String("Instrumental")) song.lyrics = kLyrics;
    if (p == 0) song.notes = QStringLiteral("Lead single. Club and radio versions share the same composition.");
    // Each later seed was added one hour earlier, so p 0 is the newest.
    song.addedAt = cal.now().addingSeconds(-3600.0 * p);
    return song;
}

}  // namespace

// Uses the current moment; build(now) lets a caller fix the moment that the Calendar is given.
DeletedBundle build() { return build(Date::now()); }

DeletedBundle build(const Date& now) {
    const Calendar cal(now);
    DeletedBundle bundle;
    bundle.label = QStringLiteral("sample data");
    QStringList ids;
    for (int p = 0; p < int(seeds().size()); ++p) {
        const Seed& seed = seeds()[size_t(p)];
        Song song = makeSong(seed, p, cal);
        // The id is taken before the song is moved into the bundle; the later builders match
        // records to songs through these ids.
        ids << song.id;
        // The Idea seed (p 12) gets no credits.
        if (QLatin1String(seed.status) != QLatin1String("Idea")) addCredits(bundle, seed, p, song.id);
        bundle.songs.push_back(std::move(song));
    }
    addReleases(bundle, ids, cal);
    addSamplesAndDeals(bundle, ids, cal);
    addRoyalties(bundle, ids, cal);
    // Seeds 0 to 8 are exactly the Released ones, and each gets one master file link named from
    // its title and version.
    for (int p = 0; p <= 8; ++p) {
        const Song& song = bundle.songs[size_t(p)];
        FileLink link;
        link.songId = song.id;
        link.kind = QStringLiteral("Master Audio");
        link.label = QStringLiteral("24-bit master");
        link.path = QStringLiteral("/Volumes/Studio Drive/Masters/") + song.title + QStringLiteral(" (") +
                    song.version + QStringLiteral(").wav");
        bundle.files.push_back(link);
    }
    return bundle;
}

}  // namespace SampleData
