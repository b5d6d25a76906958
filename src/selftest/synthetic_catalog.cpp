#include "selftest/synthetic_catalog.h"

#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <array>
#include <functional>

#include "model/music_key.h"
#include "platform/parallel.h"
#include "platform/posix_file.h"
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

// Makes `to` another name of the file `from` (a file of that name is removed first).
// The link is made whole or not at all, so no safe-save is needed for it.
bool linkFile(const QString& from, const QString& to) {
    const PosixFile::Native target = PosixFile::native(to);
    ::unlink(target);
    return ::link(PosixFile::native(from), target) == 0;
}

// Names i from `distinct` to `total` become links to the file of name i mod `distinct`;
// where a link cannot be made, the record names that file itself.
void linkTheRest(qint64 total, qint64 distinct, const std::function<CompactText&(qint64)>& pathOf) {
    for (qint64 i = distinct; i < total; ++i) {
        const QString source = pathOf(i % distinct);
        if (!linkFile(source, pathOf(i))) pathOf(i) = source;
    }
}

// The distinct files first, masters (the longest) ahead of covers, a few at a time: each
// cover takes 36 MB while it is drawn. Then every other song's links.
void writeMedia(DeletedBundle& bundle, const SetupOptions& options) {
    const auto songs = qint64(bundle.songs.size());
    const auto masters = qint64(bundle.files.size());
    const qint64 covers = std::min(songs, distinctCovers);
    const qint64 writtenMasters = std::min(masters, distinctMasters);
    Parallel::forEach(size_t(writtenMasters + covers),
                      [&](size_t index) {
                          const auto i = qint64(index);
                          if (i < writtenMasters)
                              writeWAV(bundle.files[size_t(i)].path, options.masterSeconds, i);
                          else
                              writeArtwork(bundle.songs[size_t(i - writtenMasters)].artworkPath, i - writtenMasters,
                                           options.coverEdge);
                      },
                      {.maxThreads = 4});
    linkTheRest(songs, covers, [&bundle](qint64 i) -> CompactText& { return bundle.songs[size_t(i)].artworkPath; });
    linkTheRest(masters, writtenMasters, [&bundle](qint64 i) -> CompactText& { return bundle.files[size_t(i)].path; });
}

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
    DeletedBundle bundle = syntheticBundle(count, media);
    writeMedia(bundle, options);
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
