#pragma once

// One small plan with every kind of line the documents print: an album with track
// numbers, a title with a quote and a comma, alternate titles, a conversion, an
// unpublished group with a missing master, a released song with samples, and a song
// left out.

#include <QDateTime>
#include <QDir>

#include "registration/registration_planner.h"
#include "registration/test_catalog.h"

struct PlanFixture {
    TestCatalog catalog;
    std::vector<Song> picked;
    RegPlan plan;
    QString masters;  // folder of the masters

    static Date day(int y, int m, int d) { return Date::fromQDateTime(QDate(y, m, d).startOfDay()); }

    // `master(name)` gives a path in the masters folder; the file is made by `makeMaster`.
    explicit PlanFixture(const std::function<void(const QString& path)>& makeMaster) {
        masters = testsupport::makeTempDir(QStringLiteral("masters"));
        const auto file = [&](const QString& name) {
            const QString path = masters + u'/' + name;
            makeMaster(path);
            return path;
        };
        const Date albumDay = day(2024, 5, 1);
        Song& neon = catalog.addSong("Neon \"Rain\", Pt. 1", {.writers = {"Mia"},
                                                              .status = "Released",
                                                              .released = albumDay,
                                                              .lyrics = "rain",
                                                              .master = file("neon.flac")});
        neon.altTitles = {"Rain", "Pluie"};
        neon.isrc = "GB-XYZ-24-00001";
        const Song n = neon;
        const Song cafe = catalog.addSong(
            "Café Noir",
            {.writers = {"Mia", "Jo"}, .status = "Released", .released = albumDay, .master = file("cafe.wav")});
        const Song outro = catalog.addSong(
            "Outro", {.writers = {"Mia"}, .status = "Released", .released = albumDay, .master = file("outro.WAV")});
        const Release& album = catalog.addRelease("Night Drive", "Album", albumDay, {n.id, cafe.id});
        catalog.addTrack(album.id, outro.id, 7);

        const Song b = catalog.addSong("Demo B", {.writers = {"Ardenholt"}, .master = file("b.wav")});
        const Song a = catalog.addSong("demo a", {.writers = {"Ardenholt"}, .mastered = std::nullopt});
        const Song c = catalog.addSong("Demo C", {.writers = {"Ardenholt"}, .master = file("c.mp3")});

        const Song solo = catalog.addSong(
            "Solo: Live/Raw",
            {.writers = {"Ardenholt"}, .status = "Released", .released = day(2023, 2, 3), .master = file("solo.aiff")});
        catalog.addSample(solo.id, "Amen", "The Winstons");
        const Song bare = catalog.addSong("Bare", {});

        picked = {n, cafe, outro, b, a, c, solo, bare};
        plan = RegistrationPlanner::plan(picked, RegMode::automatic, catalog, {});
    }
};

// An empty file: enough for the planner, which only looks at names and sizes.
inline void emptyMaster(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}
