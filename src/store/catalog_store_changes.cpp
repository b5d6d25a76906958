// Record changes: each writes its row first and changes memory only when the write
// succeeded; a failure shows the error toast and leaves the lists as they were.
#include <QDate>
#include <QDateTime>
#include <algorithm>

#include "model/file_status.h"
#include "model/music_key.h"
#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"
#include "store/failure_text.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_edit.h"

template <class R>
R CatalogStore::prepared(const R& record) const {
    // The store works on a copy, so the caller's record is unchanged.
    R copy = record;
    if constexpr (std::is_same_v<R, Song>) {
        copy.updatedAt = now();
        // A key already in its normal form keeps its text, shared with the song it came from.
        if (const auto key = MusicKey::normalize(copy.musicalKey); key && copy.musicalKey != *key)
            copy.musicalKey = *key;
    } else if constexpr (std::is_same_v<R, SyncDeal>) {
        copy.updatedAt = now();
    } else if constexpr (std::is_same_v<R, FileLink>) {
        // The cached status of the path is dropped, so the next check looks at the disk again.
        FileStatus::shared().forget(copy.path);  // the file may have come or gone since
    }
    return copy;
}

template <class R>
bool CatalogStore::persist(const R& record, const QString& whatFailed) {
    if (!mayWrite(whatFailed)) return false;
    if (edit_) {
        // Inside an edit, memory is not updated here, and true means only that the record was
        // handed to the edit.
        edit_->save(record);  // inside an edit's body: part of that edit
        return true;
    }
    try {
        db_->save(record);
    } catch (const std::exception& error) {
        // With no description, the raw error is shown; otherwise the error is worded as the named
        // failure.
        if (whatFailed.isEmpty())
            report(error);
        else
            report(FailureText::failed(whatFailed, error));
        return false;
    }
    // The Operation is held while the in-memory list changes and is released on return.
    Operation operation(*this);
    // Memory changes only after the database write has succeeded, so a failed save leaves the
    // lists as they were.
    place(record);
    return true;
}

template <class R>
bool CatalogStore::removeRow(const QString& id) {
    if (!mayWrite()) return false;
    if (edit_) {
        // Removal needs only the id; the other fields keep their defaults.
        R gone;
        gone.id = id;
        edit_->remove(gone);
        return true;
    }
    try {
        db_->deleteById<R>(id);
    } catch (const std::exception& error) {
        report(error);
        return false;
    }
    Operation operation(*this);
    eraseIds<R>({id});
    return true;
}

// Explicit instantiations for each record type let other files call these templates, which are
// defined only here; a new record type needs its own line below.
#define CADENZO_STORE_WRITES(R)                                       \
    template R CatalogStore::prepared<R>(const R&) const;             \
    template bool CatalogStore::persist<R>(const R&, const QString&); \
    template bool CatalogStore::removeRow<R>(const QString&);

CADENZO_STORE_WRITES(Song)
CADENZO_STORE_WRITES(Credit)
CADENZO_STORE_WRITES(Release)
CADENZO_STORE_WRITES(ReleaseTrack)
CADENZO_STORE_WRITES(SampleClearance)
CADENZO_STORE_WRITES(SyncDeal)
CADENZO_STORE_WRITES(RoyaltyEntry)
CADENZO_STORE_WRITES(FileLink)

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
    // Example: artist "A", an empty label and year Y give "© Y A" and "℗ Y A".
    return {QStringLiteral("\u00A9 ") + year + QLatin1Char(' ') + artist,
            QStringLiteral("\u2117 ") + year + QLatin1Char(' ') + (label.isEmpty() ? artist : label)};
}

}  // namespace

namespace {

// The tracks (in running order, grouped by disc) numbered 1, 2, 3 … within each disc:
// those whose number changes, with their new numbers.
std::vector<ReleaseTrack> numberedByDisc(QList<ReleaseTrack>& tracks) {
    std::vector<ReleaseTrack> changed;
    std::int64_t number = 0;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        // The count restarts at 1 whenever the disc differs from the previous track. Example:
        // discs 1,1,2,2,2 give numbers 1,2,1,2,3.
        number = i > 0 && tracks[i].disc == tracks[i - 1].disc ? number + 1 : 1;
        // Tracks that already have the right number are left out, so only real changes are saved.
        if (tracks[i].trackNumber == number) continue;
        tracks[i].trackNumber = number;
        changed.push_back(tracks[i]);
    }
    return changed;
}

}  // namespace

void CatalogStore::save(const Song& song) { persist(prepared(song)); }

void CatalogStore::toggleFavorite(const QString& songId) {
    if (!mayWrite()) return;
    // The index looks songs up by canonical id, and its slot is checked against the list before
    // use.
    const auto slot = index().songPosition(songId);
    if (!slot || !songs().contains(*slot)) return;
    Song copy = songs()[*slot];
    copy.favorite = !copy.favorite;
    // Going through save means prepared stamps updatedAt and normalises the key as well.
    save(copy);
}

std::optional<Song> CatalogStore::newSong(const QString& title) {
    // The same message is passed to persist, so either refusal reads alike.
    if (!mayWrite(QStringLiteral("No song was added."))) return std::nullopt;
    Song song;
    const Date stamp = now();
    song.title = title;
    song.artist = Prefs::defaultArtist();
    song.label = Prefs::defaultLabel();
    song.dateCreated = stamp;
    const CopyrightLines lines = defaultLines(stamp);
    song.copyrightLine = lines.copyright;
    song.phonogramLine = lines.phonogram;
    // The Operation spans both the insert and the move to the front.
    Operation operation(*this);
    if (!persist(song, QStringLiteral("No song was added."))) return std::nullopt;
    const auto at = positions<Song>().find(songs(), song.id);
    // A new song goes to the front of the list unless it is already there.
    if (at && songs().indexOf(*at) != 0) moveSongToFront(*at);
    return song;
}

void CatalogStore::save(const Credit& credit) { persist(credit); }
void CatalogStore::remove(const Credit& credit) { removeRow<Credit>(credit.id); }
void CatalogStore::save(const SampleClearance& sample) { persist(sample); }
void CatalogStore::remove(const SampleClearance& sample) { removeRow<SampleClearance>(sample.id); }
void CatalogStore::save(const SyncDeal& deal) { persist(prepared(deal)); }
void CatalogStore::remove(const SyncDeal& deal) { removeRow<SyncDeal>(deal.id); }

void CatalogStore::moveDeal(const QString& dealId, const QString& stage) {
    if (!mayWrite()) return;
    const auto pos = positions<SyncDeal>().find(syncDeals(), dealId);
    // An unknown id or an unchanged stage writes nothing and shows no notice.
    if (!pos || syncDeals()[*pos].stage == stage) return;
    SyncDeal deal = syncDeals()[*pos];
    const Date stamp = now();
    deal.stage = stage;
    // Dates are filled only when missing, so moving a deal back and forth keeps its first dates;
    // "Paid" also sets a missing licence date.
    if (stage == QLatin1String("Licensed") && !deal.dateLicensed) deal.dateLicensed = stamp;
    if (stage == QLatin1String("Paid")) {
        if (!deal.dateLicensed) deal.dateLicensed = stamp;
        if (!deal.datePaid) deal.datePaid = stamp;
    }
    deal.updatedAt = stamp;
    if (!persist(deal)) return;  // the error toast stays; the deal has not moved
    // A deal without a project is named by its licensee.
    const QString name = deal.project.isEmpty() ? deal.licensee : deal.project;
    notify(QStringLiteral("Moved “") + name + QStringLiteral("” to ") + stage);
}

void CatalogStore::save(const RoyaltyEntry& line) { persist(line); }
void CatalogStore::remove(const RoyaltyEntry& line) { removeRow<RoyaltyEntry>(line.id); }
void CatalogStore::save(const FileLink& link) { persist(prepared(link)); }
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
    // persist does the mayWrite check here, with this message.
    if (!persist(release, QStringLiteral("No release was added."))) return std::nullopt;
    return release;
}

void CatalogStore::addTrack(const QString& songId, const QString& releaseId) {
    if (!mayWrite()) return;
    // The new track gets one more than the highest number on the release, ignoring discs: numbers
    // 1, 2 and 5 give 6.
    std::int64_t highest = 0;
    for (RecordSlot p : index().positionsOf<ReleaseTrack>(releaseId)) {
        const ReleaseTrack& track = tracks()[p];
        // A song already on the release returns without writing anything.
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
    if (!mayWrite()) return;
    QList<ReleaseTrack> remaining = tracksFor(track.releaseId);
    remaining.removeIf([&](const ReleaseTrack& t) { return t.id == track.id; });
    // Example: with tracks 1, 2 and 3 on one disc, removing 2 saves the old track 3 as number 2.
    const std::vector<ReleaseTrack> renumbered = numberedByDisc(remaining);
    try {
        // The removal and the renumbering go through one edit.
        edit([&](StoreEdit& change) {
            change.remove(track);
            for (const ReleaseTrack& t : renumbered) change.save(t);
        });
    } catch (const std::exception& error) {
        report(error);
    }
}

void CatalogStore::moveTrack(const ReleaseTrack& track, int offset) {
    if (!mayWrite()) return;
    QList<ReleaseTrack> list = tracksFor(track.releaseId);
    const auto found = std::find_if(list.begin(), list.end(), [&](const ReleaseTrack& t) { return t.id == track.id; });
    if (found == list.end()) return;
    const qint64 from = found - list.begin();
    const qint64 target = from + qint64(offset);
    // A move past either end of the release does nothing.
    if (target < 0 || target >= qint64(list.size())) return;
    // Moving past the edge of a disc puts the track on the neighbouring disc; the list
    // stays in disc order either way.
    list[from].disc = list[target].disc;
    // Example: disc 1 holds A and B, disc 2 holds C. Moving B by +1 gives B disc 2 and the order
    // A, C, B, numbered 1 on disc 1 and 1, 2 on disc 2.
    list.swapItemsAt(from, target);
    const std::vector<ReleaseTrack> renumbered = numberedByDisc(list);
    try {
        edit([&](StoreEdit& change) {
            for (const ReleaseTrack& t : renumbered) change.save(t);
            // The moved track's disc may have changed while its number did not.
            if (std::none_of(renumbered.begin(), renumbered.end(),
                             [&](const ReleaseTrack& t) { return t.id == track.id; }))
                change.save(list[target]);
        });
    } catch (const std::exception& error) {
        report(error);
    }
}
