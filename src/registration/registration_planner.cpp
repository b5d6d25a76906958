// The fixed planning rules: album groups, single-work applications for the other
// released songs, and unpublished groups by writers.
#include "registration/registration_planner.h"

#include <QCollator>
#include <algorithm>
#include <array>
#include <chrono>

#include "model/file_status.h"
#include "model/fmt.h"
#include "model/text.h"
#include "registration/planner_modes.h"
#include "registration/planner_text.h"

namespace RegistrationPlanner {

namespace {

constexpr double kOneDaySeconds = 86'400;

// Picked songs that share a key, in arrival order (as positions in the picks); keys
// remembered in the order they came.
struct Groups {
    std::vector<QString> keys;                  // as first seen
    QHash<QString, std::vector<size_t>> picks;  // by canonical key

    void add(const QString& key, size_t pick) {
        const QString k = Text::canonical(key);
        auto it = picks.find(k);
        if (it == picks.end()) {
            keys.push_back(key);
            it = picks.insert(k, {});
        }
        it->push_back(pick);
    }
    // Keys in ascending text order.
    std::vector<QString> sortedKeys() const {
        std::vector<QString> sorted = keys;
        std::stable_sort(sorted.begin(), sorted.end(), planner_text::textLess);
        return sorted;
    }
    const std::vector<size_t>& of(const QString& key) const { return *picks.constFind(Text::canonical(key)); }
};

// Where each kind stands when applications are ordered by the text of their kind ids.
int kindRank(RegKind kind) {
    static const std::array<int, 6> ranks = [] {
        std::array<RegKind, 6> kinds = RegKinds::allCases();
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](RegKind a, RegKind b) { return planner_text::textLess(RegKinds::id(a), RegKinds::id(b)); });
        std::array<int, 6> out{};
        for (size_t i = 0; i < kinds.size(); ++i) out[size_t(kinds[i])] = int(i);
        return out;
    }();
    return ranks[size_t(kind)];
}

// Applications by kind id, then by label, in text order; equals keep their order. Each
// label is brought to its canonical form once, not at every comparison, and labels
// without surrogates (nearly all) compare as plain UTF-16, whose order is then the code
// points' order.
void sortByKindAndLabel(std::vector<RegBatch>& batches) {
    struct Key {
        int kind;
        bool plain;  // no UTF-16 unit at or above U+D800
        QString label;
        size_t at;
    };
    const auto plain = [](const QString& text) {
        return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xD800; });
    };
    std::vector<Key> keys;
    keys.reserve(batches.size());
    for (size_t i = 0; i < batches.size(); ++i) {
        QString label = Text::canonical(batches[i].label);
        const bool isPlain = plain(label);
        keys.push_back({kindRank(batches[i].kind), isPlain, std::move(label), i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        const int order = a.plain && b.plain ? QString::compare(a.label, b.label, Qt::CaseSensitive)
                          : planner_text::canonicalLess(a.label, b.label) ? -1
                          : planner_text::canonicalLess(b.label, a.label) ? 1
                                                                          : 0;
        return order != 0 ? order < 0 : a.at < b.at;
    });
    std::vector<RegBatch> sorted;
    sorted.reserve(batches.size());
    for (const Key& key : keys) sorted.push_back(std::move(batches[key.at]));
    batches = std::move(sorted);
}

// The sources of the songs the memo does not hold an application for (the others need none).
std::vector<WorkSources> sourcesBesides(const std::vector<const Song*>& songs, const std::vector<char>& remembered,
                                        const CatalogReader& catalog) {
    std::vector<const Song*> asked;
    for (size_t i = 0; i < songs.size(); ++i)
        if (!remembered[i]) asked.push_back(songs[i]);
    std::vector<WorkSources> found = sourcesOf(asked, catalog);
    std::vector<WorkSources> sources(songs.size());
    for (size_t i = 0, k = 0; i < songs.size(); ++i)
        if (!remembered[i]) sources[i] = std::move(found[k++]);
    return sources;
}

std::vector<char> rememberedIn(const std::vector<const Song*>& songs, const PlanMemo* memo) {
    std::vector<char> remembered(songs.size(), 0);
    if (memo)
        for (size_t i = 0; i < songs.size(); ++i) remembered[i] = memo->alone.contains(songs[i]->id) ? 1 : 0;
    return remembered;
}

class Planner {
public:
    // `memo`, when given, is of the same catalogue and settings: the applications it holds
    // are taken over. `next`, when given, receives the memo of this plan.
    Planner(const std::vector<const Song*>& songs, const CatalogReader& catalog, const RegSettings& settings,
            const PlanMemo* memo = nullptr, PlanMemo* next = nullptr)
        : songs_(songs),
          remembered_(rememberedIn(songs, memo)),
          sources_(sourcesBesides(songs, remembered_, catalog)),
          catalog_(catalog),
          settings_(settings),
          memo_(memo),
          next_(next) {}

    RegPlan run() {
        result_.batches.reserve(songs_.size());
        for (size_t i = 0; i < songs_.size(); ++i) sort(i);
        for (const QString& releaseId : albums_.sortedKeys()) planAlbum(releaseId, albums_.of(releaseId));
        for (const size_t pick : released_) planReleased(pick);
        for (const QString& key : unreleased_.sortedKeys()) planUnreleased(key, unreleased_.of(key));
        sortByKindAndLabel(result_.batches);
        return std::move(result_);
    }

    // Every plannable song on a Standard Application of its own, in the order picked.
    RegPlan standardOnly(RegPlan planned) const {
        RegPlan result;
        result.skipped = std::move(planned.skipped);
        QSet<QString> skippedIds;
        for (const RegSkip& s : result.skipped) skippedIds.insert(Text::canonical(s.song.id));
        result.batches.reserve(songs_.size());
        for (size_t i = 0; i < songs_.size(); ++i) {
            const Song& song = *songs_[i];
            if (skippedIds.contains(Text::canonical(song.id))) continue;
            RegBatch batch;
            batch.kind = RegKind::standardApp;
            RegWork w = work(song, sources_[i], RegKind::standardApp, catalog_, settings_);
            batch.label = w.title;
            w.publicationDate = isPublished(song) ? publicationDate(song, catalog_) : std::nullopt;
            const bool undated = song.status == QStringLiteral("Released") && !w.publicationDate;
            batch.works.push_back(std::move(w));
            if (undated)
                batch.problems.append(
                    QStringLiteral("Released but there is no release date (the first publication date is required)."));
            if (settings_.scope == RegScope::both)
                batch.notes.append(
                    QStringLiteral("One application can cover the recording and the music when the same "
                                   "claimant owns both (choose “Sound Recording” as the type of work)."));
            finish(batch, RegKind::standardApp);
            result.batches.push_back(std::move(batch));
        }
        return result;
    }

private:
    bool recordings() const { return RegScopes::coversRecordings(settings_.scope); }
    bool compositions() const { return RegScopes::coversCompositions(settings_.scope); }

    void skip(const Song& song, const QString& reason) { result_.skipped.push_back({song, reason}); }

    // Step 1: every song is skipped, or joins an album group, the released list or the
    // unreleased groups.
    void sort(size_t pick) {
        const Song& song = *songs_[pick];
        // Planned alone last time, with the same catalogue and settings: alone again.
        if (remembered_[pick]) return plannedAlone(pick);
        const bool recordingOpen = recordings() && (settings_.includeRegistered || song.srNumber.isEmpty());
        const bool compositionOpen = compositions() && (settings_.includeRegistered || song.paNumber.isEmpty());
        if (!recordingOpen && !compositionOpen)
            return skip(song, QStringLiteral("Already registered (SR/PA number on file)"));
        if (!settings_.includeRegistered && !song.crCaseNumber.isEmpty())
            return skip(song, QStringLiteral("Registration already filed (case ") + song.crCaseNumber + u')');
        const QStringList& writers = sources_[pick].writers;
        if (writers.isEmpty() && compositions())
            return skip(song, QStringLiteral("No writers credited — add the songwriters first"));
        if (!isPublished(song)) return unreleased_.add(writerKey(writers), pick);
        if (const std::optional<Release> album = albumOf(song)) return albums_.add(album->id, pick);
        plannedAlone(pick);
    }

    // A released song on no album: one application of its own, which depends on nothing
    // but the song, the catalogue and the settings (the next plan may take it over).
    void plannedAlone(size_t pick) {
        released_.push_back(pick);
        alone_[pick] = 1;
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

    QString writerKey(const QStringList& writers) const {
        if (writers.isEmpty()) return settings_.authorForRecordings;
        QStringList names;
        for (const QString& writer : writers) names.append(Text::trimSpacesTabs(writer));
        std::stable_sort(names.begin(), names.end(), planner_text::textLess);
        return names.join(QStringLiteral(" · "));
    }

    // Single Application for a song whose only writer (or, without writers, the
    // claimant) is the claimant; Standard otherwise.
    RegKind singleOrStandard(size_t pick) const {
        const QStringList& writers = sources_[pick].writers;
        if (writers.size() >= 2) return RegKind::standardApp;
        const QString name = writers.isEmpty() ? settings_.claimant : writers.front();
        return planner_text::sameIgnoringCase(name, settings_.claimant) ? RegKind::singleApp : RegKind::standardApp;
    }

    RegWork workOf(size_t pick, RegKind kind) const {
        return work(*songs_[pick], sources_[pick], kind, catalog_, settings_);
    }

    void add(RegBatch batch) {
        finish(batch, batch.kind);
        result_.batches.push_back(std::move(batch));
    }

    // Step 2: one application per kind and 20 songs of an album.
    void planAlbum(const QString& releaseId, std::vector<size_t> picks) {
        const std::optional<Release> release = catalog_.release(releaseId);
        if (!release) return;
        const QList<ReleaseTrack> tracks = catalog_.tracksFor(release->id);
        const auto trackOf = [&](const Song& song) -> std::optional<std::int64_t> {
            for (const ReleaseTrack& track : tracks)
                if (Text::equal(track.songId, song.id)) return track.trackNumber;
            return std::nullopt;
        };
        std::stable_sort(picks.begin(), picks.end(), [&](size_t a, size_t b) {
            return trackOf(*songs_[a]).value_or(0) < trackOf(*songs_[b]).value_or(0);
        });
        if (picks.size() < 2) {
            released_.insert(released_.end(), picks.begin(), picks.end());
            return;
        }
        std::vector<RegKind> kinds;
        if (recordings()) kinds.push_back(RegKind::gramSR);
        if (compositions()) kinds.push_back(RegKind::gramPA);
        for (const RegKind kind : kinds) {
            std::vector<size_t> eligible;
            for (const size_t pick : picks) {
                const Song& song = *songs_[pick];
                const QString& number = kind == RegKind::gramSR ? song.srNumber : song.paNumber;
                if (settings_.includeRegistered || number.isEmpty()) eligible.push_back(pick);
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
                    const Song& song = *songs_[eligible[i]];
                    RegWork w = workOf(eligible[i], kind);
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

    static bool shareAnAuthor(const QList<RegWork>& works) {
        if (works.isEmpty()) return true;
        const auto lowered = [](const RegWork& w) {
            QSet<QString> names;
            for (const QString& name : w.authors) names.insert(Text::canonical(name).toLower());
            return names;
        };
        QSet<QString> common = lowered(works.front());
        for (qsizetype i = 1; i < works.size(); ++i) common.intersect(lowered(works[i]));
        return !common.isEmpty();
    }

    // Step 3: a published song without an album application files alone.
    void planReleased(size_t pick) {
        const Song& song = *songs_[pick];
        if (remembered_[pick]) return keep(pick, *memo_->alone.constFind(song.id));
        RegBatch batch;
        batch.kind = singleOrStandard(pick);
        RegWork w = workOf(pick, batch.kind);
        batch.label = w.title;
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
        finish(batch, batch.kind);
        keep(pick, std::move(batch));
    }

    // A finished application of a song planned alone, in the plan and (when one is made)
    // in the next memo.
    void keep(size_t pick, RegBatch batch) {
        if (next_ && alone_[pick] && !remembered_[pick]) next_->alone.insert(songs_[pick]->id, batch);
        result_.batches.push_back(std::move(batch));
    }

    // Step 4: unpublished songs of the same writers in groups of up to 10.
    void planUnreleased(const QString& key, std::vector<size_t> picks) {
        const RegKind groupKind = settings_.scope == RegScope::compositions ? RegKind::gruwPA : RegKind::gruwSR;
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(picks.begin(), picks.end(),
                         [&](size_t a, size_t b) { return collator.compare(songs_[a]->title, songs_[b]->title) < 0; });
        const size_t chunkSize = size_t(RegKinds::limit(groupKind));
        const size_t chunks = (picks.size() + chunkSize - 1) / chunkSize;
        for (size_t first = 0, number = 1; first < picks.size(); first += chunkSize, ++number) {
            const size_t end = std::min(first + chunkSize, picks.size());
            if (end - first == 1) {
                RegBatch batch;
                batch.kind = singleOrStandard(picks[first]);
                batch.label = songs_[picks[first]]->displayTitle();
                batch.works.push_back(workOf(picks[first], batch.kind));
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
            for (size_t i = first; i < end; ++i) batch.works.push_back(workOf(picks[i], groupKind));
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

    const std::vector<const Song*>& songs_;
    const std::vector<char> remembered_;      // whether memo_ holds the song's application
    const std::vector<WorkSources> sources_;  // of each song the memo does not hold
    const CatalogReader& catalog_;
    const RegSettings& settings_;
    Groups albums_;                                                  // by release id
    Groups unreleased_;                                              // by writer key
    std::vector<size_t> released_;                                   // positions in songs_
    std::vector<char> alone_ = std::vector<char>(songs_.size(), 0);  // planned alone, not left from an album
    const PlanMemo* memo_;
    PlanMemo* next_;
    RegPlan result_;
};

std::vector<const Song*> inPlace(const std::vector<Song>& songs) {
    std::vector<const Song*> out;
    out.reserve(songs.size());
    for (const Song& song : songs) out.push_back(&song);
    return out;
}

// The catalogue's songs whose ids are picked, in its order.
std::vector<const Song*> pickedSongs(const QSet<QString>& picked, const CatalogReader& catalog) {
    std::vector<const Song*> out;
    if (picked.isEmpty()) return out;
    // Ids as the records hold them: a lookup then neither converts nor copies a text.
    QSet<RecordId> ids;
    ids.reserve(picked.size());
    for (const QString& id : picked) ids.insert(RecordId(id));
    out.reserve(size_t(picked.size()));
    for (const Song& song : catalog.songs())
        if (ids.contains(song.id)) out.push_back(&song);
    return out;
}

RegPlan planFor(const std::vector<const Song*>& songs, RegMode mode, const CatalogReader& catalog,
                const RegSettings& settings, const PlanMemo* memo = nullptr, PlanMemo* next = nullptr) {
    // One Standard Application for every song looks at each song itself: no memo there.
    if (mode == RegMode::standard) {
        Planner planner(songs, catalog, settings);
        return planner.standardOnly(planner.run());
    }
    Planner planner(songs, catalog, settings, memo, next);
    RegPlan planned = planner.run();
    return mode == RegMode::automatic ? planned : onlyKindsOf(mode, std::move(planned));
}

// Whether a memo may stand in for looking again: the same catalogue and settings, and its
// look at the masters' files no older than the file checks' own answers.
bool stillHolds(const PlanMemo* memo, const CatalogReader& catalog, const RegSettings& settings) {
    if (!memo || memo->revision != catalog.revision() || !(memo->settings == settings)) return false;
    const std::chrono::duration<double> age = std::chrono::steady_clock::now() - memo->madeAt;
    return age.count() < FileStatus::ttl;
}

}  // namespace

bool isPublished(const Song& song) {
    return song.status == QStringLiteral("Released") || song.dateReleased.has_value();
}

RegPlan plan(const std::vector<Song>& songs, const CatalogReader& catalog, const RegSettings& settings) {
    return planFor(inPlace(songs), RegMode::automatic, catalog, settings);
}

RegPlan plan(const std::vector<Song>& songs, RegMode mode, const CatalogReader& catalog, const RegSettings& settings) {
    return planFor(inPlace(songs), mode, catalog, settings);
}

RegPlan plan(const QSet<QString>& picked, RegMode mode, const CatalogReader& catalog, const RegSettings& settings) {
    return planFor(pickedSongs(picked, catalog), mode, catalog, settings);
}

RegPlan plan(const QSet<QString>& picked, RegMode mode, const CatalogReader& catalog, const RegSettings& settings,
             const PlanMemo* previous, PlanMemo& next) {
    const PlanMemo* taken = stillHolds(previous, catalog, settings) ? previous : nullptr;
    // What the new memo takes over is as old as the look it came from. It keeps the
    // applications of songs no longer picked too (they are as good when picked again), and
    // shares them with the last memo until it adds one.
    next = PlanMemo{catalog.revision(), settings, taken ? taken->madeAt : std::chrono::steady_clock::now(),
                    taken ? taken->alone : QHash<RecordId, RegBatch>()};
    return planFor(pickedSongs(picked, catalog), mode, catalog, settings, taken, &next);
}

}  // namespace RegistrationPlanner
