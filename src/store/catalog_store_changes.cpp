// Record changes: each writes its row first and changes memory only when the write
// succeeded; a failure shows the error toast and leaves the lists as they were.
#include <QDate>
#include <QDateTime>
#include <algorithm>

#include "model/file_status.h"
#include "model/music_key.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"

template <>
std::vector<Song>& CatalogStore::listOf<Song>() {
    return songs_;
}
template <>
std::vector<Credit>& CatalogStore::listOf<Credit>() {
    return credits_;
}
template <>
std::vector<Release>& CatalogStore::listOf<Release>() {
    return releases_;
}
template <>
std::vector<ReleaseTrack>& CatalogStore::listOf<ReleaseTrack>() {
    return tracks_;
}
template <>
std::vector<SampleClearance>& CatalogStore::listOf<SampleClearance>() {
    return samples_;
}
template <>
std::vector<SyncDeal>& CatalogStore::listOf<SyncDeal>() {
    return syncDeals_;
}
template <>
std::vector<RoyaltyEntry>& CatalogStore::listOf<RoyaltyEntry>() {
    return royalties_;
}
template <>
std::vector<FileLink>& CatalogStore::listOf<FileLink>() {
    return files_;
}

template <>
CatalogStore::List CatalogStore::listKind<Song>() {
    return List::songs;
}
template <>
CatalogStore::List CatalogStore::listKind<Credit>() {
    return List::credits;
}
template <>
CatalogStore::List CatalogStore::listKind<Release>() {
    return List::releases;
}
template <>
CatalogStore::List CatalogStore::listKind<ReleaseTrack>() {
    return List::tracks;
}
template <>
CatalogStore::List CatalogStore::listKind<SampleClearance>() {
    return List::samples;
}
template <>
CatalogStore::List CatalogStore::listKind<SyncDeal>() {
    return List::syncDeals;
}
template <>
CatalogStore::List CatalogStore::listKind<RoyaltyEntry>() {
    return List::royalties;
}
template <>
CatalogStore::List CatalogStore::listKind<FileLink>() {
    return List::files;
}

template <class R>
bool CatalogStore::persist(const R& record) {
    try {
        db_->save(record);
    } catch (const std::exception& error) {
        report(error);
        return false;
    }
    auto& list = listOf<R>();
    const auto it = std::find_if(list.begin(), list.end(), [&](const R& r) { return r.id == record.id; });
    if (it != list.end())
        *it = record;
    else
        list.push_back(record);
    listChanged(listKind<R>());
    return true;
}

template <class R>
bool CatalogStore::removeRow(const QString& id) {
    try {
        db_->deleteById<R>(id);
    } catch (const std::exception& error) {
        report(error);
        return false;
    }
    auto& list = listOf<R>();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const R& r) { return r.id == id; }), list.end());
    listChanged(listKind<R>());
    return true;
}

namespace {

// "© 2026 Artist" and "℗ 2026 Label" (the artist standing in for an empty label).
struct CopyrightLines {
    QString copyright;
    QString phonogram;
};

CopyrightLines defaultLines(const Date& now) {
    const QString year = QString::number(now.toQDateTime().date().year());
    const QString artist = Prefs::defaultArtist();
    const QString label = Prefs::defaultLabel();
    return {QStringLiteral("\u00A9 ") + year + QLatin1Char(' ') + artist,
            QStringLiteral("\u2117 ") + year + QLatin1Char(' ') + (label.isEmpty() ? artist : label)};
}

}  // namespace

void CatalogStore::save(const Song& song) {
    Song copy = song;
    copy.updatedAt = now();
    if (const auto key = MusicKey::normalize(copy.musicalKey)) copy.musicalKey = *key;
    persist(copy);
}

void CatalogStore::toggleFavorite(const QString& songId) {
    const auto pos = index().songPosition(songId);
    if (!pos || *pos < 0 || size_t(*pos) >= songs_.size()) return;
    Song copy = songs_[size_t(*pos)];
    copy.favorite = !copy.favorite;
    save(copy);
}

std::optional<Song> CatalogStore::newSong(const QString& title) {
    Song song;
    const Date stamp = now();
    song.title = title;
    song.artist = Prefs::defaultArtist();
    song.label = Prefs::defaultLabel();
    song.dateCreated = stamp;
    const CopyrightLines lines = defaultLines(stamp);
    song.copyrightLine = lines.copyright;
    song.phonogramLine = lines.phonogram;
    if (!persist(song)) return std::nullopt;
    const auto it = std::find_if(songs_.begin(), songs_.end(), [&](const Song& s) { return s.id == song.id; });
    if (it != songs_.end() && it != songs_.begin()) {
        Song moved = std::move(*it);
        songs_.erase(it);
        listChanged(List::songs);
        songs_.insert(songs_.begin(), std::move(moved));
        listChanged(List::songs);
    }
    return song;
}

void CatalogStore::save(const Credit& credit) { persist(credit); }
void CatalogStore::remove(const Credit& credit) { removeRow<Credit>(credit.id); }
void CatalogStore::save(const SampleClearance& sample) { persist(sample); }
void CatalogStore::remove(const SampleClearance& sample) { removeRow<SampleClearance>(sample.id); }

void CatalogStore::save(const SyncDeal& deal) {
    SyncDeal copy = deal;
    copy.updatedAt = now();
    persist(copy);
}

void CatalogStore::remove(const SyncDeal& deal) { removeRow<SyncDeal>(deal.id); }

void CatalogStore::moveDeal(const QString& dealId, const QString& stage) {
    const auto it =
        std::find_if(syncDeals_.begin(), syncDeals_.end(), [&](const SyncDeal& d) { return d.id == dealId; });
    if (it == syncDeals_.end() || it->stage == stage) return;
    SyncDeal deal = *it;
    const Date stamp = now();
    deal.stage = stage;
    if (stage == QLatin1String("Licensed") && !deal.dateLicensed) deal.dateLicensed = stamp;
    if (stage == QLatin1String("Paid")) {
        if (!deal.dateLicensed) deal.dateLicensed = stamp;
        if (!deal.datePaid) deal.datePaid = stamp;
    }
    deal.updatedAt = stamp;
    if (!persist(deal)) return;  // the error toast stays; the deal has not moved
    const QString name = deal.project.isEmpty() ? deal.licensee : deal.project;
    notify(QStringLiteral("Moved “") + name + QStringLiteral("” to ") + stage);
}

void CatalogStore::save(const RoyaltyEntry& line) {
    persist(line);
    recomputeEarnings();
}

void CatalogStore::remove(const RoyaltyEntry& line) {
    removeRow<RoyaltyEntry>(line.id);
    recomputeEarnings();
}

void CatalogStore::save(const FileLink& link) {
    FileStatus::shared().forget(link.path);
    persist(link);
}

void CatalogStore::remove(const FileLink& link) { removeRow<FileLink>(link.id); }

void CatalogStore::save(const Release& release) { persist(release); }

std::optional<Release> CatalogStore::newRelease() {
    Release release;
    release.title = QStringLiteral("New Release");
    release.artist = Prefs::defaultArtist();
    release.label = Prefs::defaultLabel();
    const CopyrightLines lines = defaultLines(now());
    release.copyrightLine = lines.copyright;
    release.phonogramLine = lines.phonogram;
    if (!persist(release)) return std::nullopt;
    return release;
}

void CatalogStore::addTrack(const QString& songId, const QString& releaseId) {
    const QList<ReleaseTrack> current = tracksFor(releaseId);
    std::int64_t highest = 0;
    for (const ReleaseTrack& track : current) {
        if (track.songId == songId) return;  // a song stands on a release at most once
        highest = std::max(highest, track.trackNumber);
    }
    ReleaseTrack track;
    track.releaseId = releaseId;
    track.songId = songId;
    track.trackNumber = highest + 1;
    persist(track);
}

void CatalogStore::removeTrack(const ReleaseTrack& track) {
    removeRow<ReleaseTrack>(track.id);
    const QList<ReleaseTrack> remaining = tracksFor(track.releaseId);
    std::int64_t number = 1;
    for (ReleaseTrack t : remaining) {
        if (t.trackNumber != number) {
            t.trackNumber = number;
            persist(t);
        }
        ++number;
    }
}

void CatalogStore::moveTrack(const ReleaseTrack& track, int offset) {
    QList<ReleaseTrack> list = tracksFor(track.releaseId);
    const auto found = std::find_if(list.begin(), list.end(), [&](const ReleaseTrack& t) { return t.id == track.id; });
    if (found == list.end()) return;
    const qint64 from = found - list.begin();
    const qint64 target = from + qint64(offset);
    if (target < 0 || target >= qint64(list.size())) return;
    list.swapItemsAt(from, target);
    std::int64_t number = 1;
    for (ReleaseTrack& t : list) {
        t.trackNumber = number++;
        persist(t);
    }
}
