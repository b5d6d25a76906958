#include "selftest/synthetic_catalog.h"

#include <QDir>
#include <algorithm>
#include <array>

#include "model/music_key.h"
#include "selftest/synthetic_media.h"
#include "store/catalog_store.h"

namespace PerfHarness {

namespace {

const std::array<QString, 5> genres = {QStringLiteral("House"), QStringLiteral("Techno"), QStringLiteral("Hip-Hop"),
                                       QStringLiteral("Synthwave"), QStringLiteral("Pop")};

QString coverPath(const QString& mediaFolder, qint64 i) {
    return mediaFolder + QStringLiteral("/art-") + QString::number(i) + QStringLiteral(".jpg");
}

QString masterName(qint64 i) { return QStringLiteral("master-") + QString::number(i) + QStringLiteral(".wav"); }

constexpr qint64 mastered = 20;  // the first songs have a master

}  // namespace

DeletedBundle syntheticBundle(qint64 count, const QString& mediaFolder) {
    DeletedBundle bundle;
    bundle.label = QStringLiteral("perf");
    const QStringList& keys = MusicKey::allKeys();
    count = std::clamp<qint64>(count, 0, maxSongs);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 k = i + 1;
        Song song;
        song.title = QStringLiteral("Perf Song ") + QString::number(k);
        song.artist = QStringLiteral("DJ Testwave");
        song.genre = genres[size_t(i % 5)];
        song.bpm = double(i % 40 + 100);
        song.musicalKey = keys[qsizetype(i % keys.size())];
        song.duration = 180.0;
        song.status = i % 3 == 0 ? QStringLiteral("Released") : QStringLiteral("Mastered");
        if (i % 2 == 0)
            song.isrc = QStringLiteral("US-ZK8-25-") + QString::number(k).rightJustified(5, QLatin1Char('0'));
        song.addedAt = Date::fromSeconds(1700000000.0 + double(i) * 1000.0);
        song.artworkPath = coverPath(mediaFolder, i);

        Credit credit;
        credit.songId = song.id;
        credit.name = QStringLiteral("Ardenholt");
        credit.split = 100.0;
        credit.ipi = QStringLiteral("00512345678");
        bundle.credits.push_back(credit);

        for (qint64 j = 0; j < 6; ++j) {
            RoyaltyEntry line;
            line.songId = song.id;
            line.amount = double((7 * i + 3 * j) % 50) + 0.5;
            line.periodEnd = Date::fromSeconds(1720000000.0 + double(j) * 2600000.0);
            bundle.royalties.push_back(line);
        }
        if (i < mastered) {
            FileLink link;
            link.songId = song.id;
            link.kind = QStringLiteral("Master Audio");
            link.path = mediaFolder + QLatin1Char('/') + masterName(i);
            link.label = masterName(i);
            bundle.files.push_back(link);
        }
        bundle.songs.push_back(std::move(song));
    }
    return bundle;
}

QString setup(CatalogStore& store, const QString& dataFolder, qint64 count, const SetupOptions& options) {
    const QString media = dataFolder + QStringLiteral("/media");
    QDir().mkpath(media);
    const DeletedBundle bundle = syntheticBundle(count, media);
    // One file after another, on this thread: the figures of a setup run are part of what
    // the harness shows.
    for (qint64 i = 0; i < qint64(bundle.songs.size()); ++i) {
        writeArtwork(coverPath(media, i), i, options.coverEdge);
        if (i < mastered) writeWAV(media + QLatin1Char('/') + masterName(i), options.masterSeconds, i);
    }
    if (!bundle.empty()) {
        try {
            store.bundles().insert(bundle);
        } catch (const std::exception&) {
            // The catalogue stays as it was; the line below says how many songs it holds.
        }
    }
    return QStringLiteral("PERF SETUP: ") + QString::number(store.songs().size()) + QStringLiteral(" songs in ") +
           dataFolder;
}

}  // namespace PerfHarness
