// The fixed planning rules: album groups, single-work applications for the other
// released songs, and unpublished groups by writers.
#include "registration/registration_planner.h"

#include <QCollator>
#include <algorithm>

#include "model/fmt.h"
#include "model/text.h"
#include "registration/planner_text.h"

namespace RegistrationPlanner {

namespace {

constexpr double kOneDaySeconds = 86'400;

// Songs that share a key, in arrival order; keys remembered in the order they came.
struct Groups {
    std::vector<QString> keys;                // as first seen
    QHash<QString, std::vector<Song>> songs;  // by canonical key

    void add(const QString& key, const Song& song) {
        const QString k = Text::canonical(key);
        auto it = songs.find(k);
        if (it == songs.end()) {
            keys.push_back(key);
            it = songs.insert(k, {});
        }
        it->push_back(song);
    }
    // Keys in ascending text order.
    std::vector<QString> sortedKeys() const {
        std::vector<QString> sorted = keys;
        std::stable_sort(sorted.begin(), sorted.end(), planner_text::textLess);
        return sorted;
    }
    const std::vector<Song>& of(const QString& key) const { return *songs.constFind(Text::canonical(key)); }
};

class Planner {
public:
    Planner(const CatalogReader& catalog, const RegSettings& settings) : catalog_(catalog), settings_(settings) {}

    RegPlan run(const std::vector<Song>& songs) {
        for (const Song& song : songs) sort(song);
        for (const QString& releaseId : albums_.sortedKeys()) planAlbum(releaseId, albums_.of(releaseId));
        for (const Song& song : released_) planReleased(song);
        for (const QString& key : unreleased_.sortedKeys()) planUnreleased(key, unreleased_.of(key));
        std::stable_sort(result_.batches.begin(), result_.batches.end(), [](const RegBatch& a, const RegBatch& b) {
            const QString ka = RegKinds::id(a.kind);
            const QString kb = RegKinds::id(b.kind);
            if (ka != kb) return planner_text::textLess(ka, kb);
            return planner_text::textLess(a.label, b.label);
        });
        return std::move(result_);
    }

private:
    bool recordings() const { return RegScopes::coversRecordings(settings_.scope); }
    bool compositions() const { return RegScopes::coversCompositions(settings_.scope); }

    void skip(const Song& song, const QString& reason) { result_.skipped.push_back({song, reason}); }

    // Step 1: every song is skipped, or joins an album group, the released list or the
    // unreleased groups.
    void sort(const Song& song) {
        const bool recordingOpen = recordings() && (settings_.includeRegistered || song.srNumber.isEmpty());
        const bool compositionOpen = compositions() && (settings_.includeRegistered || song.paNumber.isEmpty());
        if (!recordingOpen && !compositionOpen)
            return skip(song, QStringLiteral("Already registered (SR/PA number on file)"));
        if (!settings_.includeRegistered && !song.crCaseNumber.isEmpty())
            return skip(song, QStringLiteral("Registration already filed (case ") + song.crCaseNumber + u')');
        const QList<Credit> writers = catalog_.writersFor(song.id);
        if (writers.isEmpty() && compositions())
            return skip(song, QStringLiteral("No writers credited — add the songwriters first"));
        if (!isPublished(song)) return unreleased_.add(writerKey(writers), song);
        if (const std::optional<Release> album = albumOf(song)) return albums_.add(album->id, song);
        released_.push_back(song);
    }

    // The earliest dated release of two or more tracks that is not a single; undated
    // ones after every dated one, ties in the catalogue's order.
    std::optional<Release> albumOf(const Song& song) const {
        QList<Release> candidates = catalog_.releasesContaining(song.id);
        candidates.removeIf([&](const Release& release) {
            return release.type == QStringLiteral("Single") || catalog_.tracksFor(release.id).size() < 2;
        });
        std::stable_sort(candidates.begin(), candidates.end(), [](const Release& a, const Release& b) {
            if (a.releaseDate && b.releaseDate) return *a.releaseDate < *b.releaseDate;
            return a.releaseDate.has_value() && !b.releaseDate.has_value();
        });
        if (candidates.isEmpty()) return std::nullopt;
        return candidates.front();
    }

    QString writerKey(const QList<Credit>& writers) const {
        if (writers.isEmpty()) return settings_.authorForRecordings;
        QStringList names;
        for (const Credit& writer : writers) names.append(Text::trimSpacesTabs(writer.name));
        std::stable_sort(names.begin(), names.end(), planner_text::textLess);
        return names.join(QStringLiteral(" · "));
    }

    // Single Application for a song whose only writer (or, without writers, the
    // claimant) is the claimant; Standard otherwise.
    RegKind singleOrStandard(const Song& song) const {
        const QList<Credit> writers = catalog_.writersFor(song.id);
        if (writers.size() >= 2) return RegKind::standardApp;
        const QString name = writers.isEmpty() ? settings_.claimant : writers.front().name;
        return planner_text::sameIgnoringCase(name, settings_.claimant) ? RegKind::singleApp : RegKind::standardApp;
    }

    void add(RegBatch batch) {
        finish(batch, batch.kind);
        result_.batches.push_back(std::move(batch));
    }

    // Step 2: one application per kind and 20 songs of an album.
    void planAlbum(const QString& releaseId, std::vector<Song> songs) {
        const std::optional<Release> release = catalog_.release(releaseId);
        if (!release) return;
        const QList<ReleaseTrack> tracks = catalog_.tracksFor(release->id);
        const auto trackOf = [&](const Song& song) -> std::optional<std::int64_t> {
            for (const ReleaseTrack& track : tracks)
                if (Text::equal(track.songId, song.id)) return track.trackNumber;
            return std::nullopt;
        };
        std::stable_sort(songs.begin(), songs.end(),
                         [&](const Song& a, const Song& b) { return trackOf(a).value_or(0) < trackOf(b).value_or(0); });
        if (songs.size() < 2) {
            released_.insert(released_.end(), songs.begin(), songs.end());
            return;
        }
        std::vector<RegKind> kinds;
        if (recordings()) kinds.push_back(RegKind::gramSR);
        if (compositions()) kinds.push_back(RegKind::gramPA);
        for (const RegKind kind : kinds) {
            std::vector<Song> eligible;
            for (const Song& song : songs) {
                const QString& number = kind == RegKind::gramSR ? song.srNumber : song.paNumber;
                if (settings_.includeRegistered || number.isEmpty()) eligible.push_back(song);
            }
            if (eligible.size() < 2) continue;
            const size_t chunkSize = size_t(RegKinds::limit(kind));
            const bool split = eligible.size() > chunkSize;
            for (size_t first = 0, part = 1; first < eligible.size(); first += chunkSize, ++part) {
                RegBatch batch;
                batch.kind = kind;
                batch.label = release->title;
                if (split) batch.label += QStringLiteral(" (part ") + QString::number(part) + u')';
                const size_t end = std::min(first + chunkSize, eligible.size());
                for (size_t i = first; i < end; ++i) {
                    const Song& song = eligible[i];
                    RegWork w = work(song, kind, catalog_, settings_);
                    w.track = trackOf(song);
                    w.publicationDate = release->releaseDate ? release->releaseDate : song.dateReleased;
                    if (song.dateReleased && release->releaseDate &&
                        *song.dateReleased < release->releaseDate->addingSeconds(-kOneDaySeconds))
                        w.notes.append(
                            QStringLiteral("Released earlier as a single on ") + Fmt::day(song.dateReleased) +
                            QStringLiteral(". Claim it in the Note to Copyright Office with that date (MM/DD/YYYY)."));
                    batch.works.push_back(std::move(w));
                }
                if (!release->releaseDate)
                    batch.problems.append(
                        QStringLiteral("The release “") + release->title +
                        QStringLiteral("” has no release date (the first publication date is required)."));
                if (split)
                    batch.notes.append(
                        QStringLiteral("This album has more than 20 eligible tracks; GRAM allows 20 per "
                                       "application, so it is split."));
                if (kind == RegKind::gramPA && !shareAnAuthor(batch.works))
                    batch.problems.append(QStringLiteral(
                        "GRAM needs at least one author common to every song. No writer is on all of these songs."));
                add(std::move(batch));
            }
        }
    }

    static bool shareAnAuthor(const std::vector<RegWork>& works) {
        if (works.empty()) return true;
        const auto lowered = [](const RegWork& w) {
            QSet<QString> names;
            for (const QString& name : w.authors) names.insert(Text::canonical(name).toLower());
            return names;
        };
        QSet<QString> common = lowered(works.front());
        for (size_t i = 1; i < works.size(); ++i) common.intersect(lowered(works[i]));
        return !common.isEmpty();
    }

    // Step 3: a published song without an album application files alone.
    void planReleased(const Song& song) {
        RegBatch batch;
        batch.kind = singleOrStandard(song);
        batch.label = song.displayTitle();
        RegWork w = work(song, batch.kind, catalog_, settings_);
        w.publicationDate = publicationDate(song, catalog_);
        if (!w.publicationDate)
            batch.problems.append(QStringLiteral(
                "Status is Released but there is no release date (first publication date is required)."));
        if (batch.kind == RegKind::standardApp)
            batch.notes.append(QStringLiteral(
                "Co-written or the claimant is not the only author, so the Single Application can't be used."));
        if (settings_.scope == RegScope::both)
            batch.notes.append(
                QStringLiteral("One application can cover the sound recording and the music when the "
                               "same claimant owns both (choose “Sound Recording” as the type of "
                               "work)."));
        batch.works.push_back(std::move(w));
        add(std::move(batch));
    }

    // Step 4: unpublished songs of the same writers in groups of up to 10.
    void planUnreleased(const QString& key, std::vector<Song> songs) {
        const RegKind groupKind = settings_.scope == RegScope::compositions ? RegKind::gruwPA : RegKind::gruwSR;
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(songs.begin(), songs.end(),
                         [&](const Song& a, const Song& b) { return collator.compare(a.title, b.title) < 0; });
        const size_t chunkSize = size_t(RegKinds::limit(groupKind));
        const size_t chunks = (songs.size() + chunkSize - 1) / chunkSize;
        for (size_t first = 0, number = 1; first < songs.size(); first += chunkSize, ++number) {
            const size_t end = std::min(first + chunkSize, songs.size());
            if (end - first == 1) {
                const Song& song = songs[first];
                RegBatch batch;
                batch.kind = singleOrStandard(song);
                batch.label = song.displayTitle();
                batch.works.push_back(work(song, batch.kind, catalog_, settings_));
                batch.notes.append(
                    QStringLiteral("Only one unpublished song by ") + key +
                    QStringLiteral(" — a group needs at least 2, so this one goes on its own application (or wait and "
                                   "group it with your next songs)."));
                add(std::move(batch));
                continue;
            }
            RegBatch batch;
            batch.kind = groupKind;
            batch.label = QStringLiteral("Unpublished · ") + key;
            if (chunks >= 2)
                batch.label += QStringLiteral(" (") + QString::number(number) + QStringLiteral(" of ") +
                               QString::number(chunks) + u')';
            for (size_t i = first; i < end; ++i) batch.works.push_back(work(songs[i], groupKind, catalog_, settings_));
            if (key.contains(QStringLiteral(" · ")))
                batch.notes.append(QStringLiteral(
                    "Co-written: every co-author must be named as an author AND as a claimant on a GRUW application."));
            if (settings_.scope == RegScope::both)
                batch.notes.append(QStringLiteral(
                    "Choose “Sound recording” as the type of work. The group can also cover the music in each "
                    "recording because the claimant is the same — say so in the author's contribution (e.g. “sound "
                    "recording, music, lyrics”)."));
            add(std::move(batch));
        }
    }

    const CatalogReader& catalog_;
    const RegSettings& settings_;
    Groups albums_;      // by release id
    Groups unreleased_;  // by writer key
    std::vector<Song> released_;
    RegPlan result_;
};

}  // namespace

bool isPublished(const Song& song) {
    return song.status == QStringLiteral("Released") || song.dateReleased.has_value();
}

RegPlan plan(const std::vector<Song>& songs, const CatalogReader& catalog, const RegSettings& settings) {
    return Planner(catalog, settings).run(songs);
}

}  // namespace RegistrationPlanner
