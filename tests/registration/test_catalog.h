/*
 * An in-memory CatalogReader for planner tests: helpers append songs, credits, files, samples,
 * releases and tracks to plain vectors, and the overridden readers hand those vectors back as
 * record lists. Every helper, and `song(i)`, ends by calling `changed()`, which drops the cached
 * CatalogIndex and raises the revision, so each edit shows up as a new catalogue revision.
 * `index()` builds the index lazily from the current lists on the first read after a change.
 * References returned by the add helpers point into the vectors and are only good until the next
 * record of the same kind is added, since `push_back` may reallocate.
 */
#pragma once

// A catalogue held in memory for planner tests: records are added with small helpers
// and read through the same interface the store offers.

#include "support/plain_lists.h"
#include <QFile>
#include <QString>
#include <optional>
#include <vector>

#include "model/file_status.h"
#include "registration/print_text.h"
#include "store/catalog_reader.h"
#include "support/temp_env.h"

// What a test song carries besides its title.
struct SongOptions {
    QStringList writers;  // credited with the role "Writer"
    QString status = QStringLiteral("Idea");
    std::optional<Date> released;
    // Pass `std::nullopt` to make a song with no mastered date at all.
    std::optional<Date> mastered = Date{1.7e9};  // 2023-11-14
    QString srNumber;
    QString paNumber;
    // Stored on the song as `crCaseNumber`.
    QString caseNumber;
    QString lyrics;
    QString master;  // path of a "Master Audio" link
};

class TestCatalog : public CatalogReader {
public:
    // The song is copied into `songs_`, so the local `song.id` is also the stored record's id and
    // can key its credits and master link; the returned reference is the stored copy.
    Song& addSong(const QString& title, const SongOptions& o = {}) {
        Song song;
        song.title = title;
        song.status = o.status;
        song.dateReleased = o.released;
        song.dateMastered = o.mastered;
        song.srNumber = o.srNumber;
        song.paNumber = o.paNumber;
        song.crCaseNumber = o.caseNumber;
        song.lyrics = o.lyrics;
        songs_.push_back(song);
        for (const QString& name : o.writers) addCredit(song.id, name, QStringLiteral("Writer"));
        // An empty path adds no file link, so the song has no master.
        if (!o.master.isEmpty()) addFile(song.id, o.master);
        changed();
        return songs_.back();
    }
    // Counts as a change even when only read, because the caller may edit through the reference;
    // the revision and index must not outlive that edit.
    Song& song(size_t i) {
        changed();
        return songs_[i];
    }

    void addCredit(const QString& songId, const QString& name, const QString& role) {
        Credit credit;
        credit.songId = songId;
        credit.name = name;
        credit.role = role;
        // The position in `credits_`, so credits keep the order they were added in.
        credit.sortIndex = qint64(credits_.size());
        credits_.push_back(credit);
        changed();
    }
    void addFile(const QString& songId, const QString& path, const QString& kind = QStringLiteral("Master Audio")) {
        FileLink link;
        link.songId = songId;
        link.path = path;
        link.kind = kind;
        files_.push_back(link);
        // Empties the shared FileStatus store, so file checks start over once a new link exists.
        FileStatus::shared().clear();
        changed();
    }
    void addSample(const QString& songId, const QString& title, const QString& artist) {
        SampleClearance sample;
        sample.songId = songId;
        sample.sourceTitle = title;
        sample.sourceArtist = artist;
        samples_.push_back(sample);
        changed();
    }
    // A release carrying the songs as tracks 1, 2, … in the order given.
    Release& addRelease(const QString& title, const QString& type, std::optional<Date> date,
                        const std::vector<QString>& songIds) {
        Release release;
        release.title = title;
        release.type = type;
        release.releaseDate = date;
        releases_.push_back(release);
        // Track numbers start at 1 and follow `songIds`; duplicates are not merged.
        std::int64_t number = 1;
        for (const QString& id : songIds) addTrack(release.id, id, number++);
        changed();
        return releases_.back();
    }
    void addTrack(const QString& releaseId, const QString& songId, std::int64_t number) {
        ReleaseTrack track;
        track.releaseId = releaseId;
        track.songId = songId;
        track.trackNumber = number;
        tracks_.push_back(track);
        changed();
    }

    // `lists_` is mutable so these const overrides can serve the vectors through it.
    const RecordList<Song>& songs() const override { return lists_.get<Song>().of(songs_); }
    const RecordList<Credit>& credits() const override { return lists_.get<Credit>().of(credits_); }
    const RecordList<Release>& releases() const override { return lists_.get<Release>().of(releases_); }
    const RecordList<ReleaseTrack>& tracks() const override { return lists_.get<ReleaseTrack>().of(tracks_); }
    const RecordList<SampleClearance>& samples() const override {
        return lists_.get<SampleClearance>().of(samples_);
    }
    const RecordList<SyncDeal>& syncDeals() const override { return lists_.get<SyncDeal>().of(syncDeals_); }
    const RecordList<RoyaltyEntry>& royalties() const override { return lists_.get<RoyaltyEntry>().of(royalties_); }
    const RecordList<FileLink>& files() const override { return lists_.get<FileLink>().of(files_); }
    qint64 revision() const override { return revision_; }
    const CatalogIndex& index() const override {
        // Built on the first call after any change and kept until `changed()` resets it.
        if (!index_)
            index_.emplace(songs(), credits(), releases(), tracks(), samples(), syncDeals(), royalties(), files());
        return *index_;
    }
    const QHash<QString, double>& earnings() const override { return earnings_; }

private:
    void changed() {
        index_.reset();
        ++revision_;
    }

    std::vector<Song> songs_;
    std::vector<Credit> credits_;
    std::vector<Release> releases_;
    std::vector<ReleaseTrack> tracks_;
    std::vector<SampleClearance> samples_;
    std::vector<SyncDeal> syncDeals_;
    std::vector<RoyaltyEntry> royalties_;
    std::vector<FileLink> files_;
    QHash<QString, double> earnings_;
    qint64 revision_ = 0;
    mutable RecordTuple<PlainList> lists_;
    mutable std::optional<CatalogIndex> index_;
};

// A file of `bytes` bytes (sparse: nothing is written) in a fresh folder.
inline QString sizedFile(const QString& name, qint64 bytes) {
    // Each call makes a fresh folder, so the same name can be used twice; `resize` sets the size
    // without writing any data.
    const QString path = testsupport::makeTempDir(QStringLiteral("sized")) + u'/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.resize(bytes);
    return path;
}
