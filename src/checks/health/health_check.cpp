/*
 * Finds the health issues of one song, or of every song in one pass, by running fixed rule groups
 * over the song and its catalogue records. Each group adds to a Findings in rule order, and
 * Findings sorts the issues most severe first at the end. A PassContext holds what a run of songs
 * shares: file existence answers gathered beforehand and IPI verdicts already reached. issuesOfAll
 * asks the file cache once about every path, then splits the songs into ranges on the pool, each
 * range with its own context. A stopped pass returns an empty result, and rules() gives both entry
 * points to the store.
 */
#include "checks/health/health_check.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/code_check.h"
#include "model/file_status.h"
#include "model/fmt.h"
#include "model/split_rules.h"
#include "platform/parallel.h"

namespace HealthCheck {

namespace {

using Severity = HealthIssue::Severity;

// The link kind that counts as a linked master.
const QString kMasterAudio = QStringLiteral("Master Audio");

// Collects the issues of one song in rule order.
class Findings {
public:
    // Reserving eight entries means most songs need no regrowth.
    explicit Findings(QString songId) : songId_(std::move(songId)) { list_.reserve(8); }

    void add(Severity severity, HealthKind kind, const QString& title, const QString& detail, DetailTab tab) {
        list_.append(HealthIssue{songId_, severity, kind, title, detail, tab});
    }

    // Most severe first; equal severities keep the rule order. An insertion sort: the
    // lists are short, and it needs no buffer (the pass runs for every song).
    HealthIssues sorted() && {
        // Moves an issue only past strictly less severe ones, so the sort is stable. For example,
        // warning, critical, info becomes critical, warning, info, and two warnings keep their
        // order.
        for (qsizetype i = 1; i < list_.size(); ++i)
            for (qsizetype j = i; j > 0 && list_[j].severity > list_[j - 1].severity; --j) list_.swapItemsAt(j, j - 1);
        // Whole-catalogue results are kept per song: hold no spare room.
        list_.squeeze();
        // Called on an expiring Findings, so the list is moved out, not copied.
        return std::move(list_);
    }

private:
    const QString songId_;
    HealthIssues list_;
};

// What one pass over many songs shares: the existence answers it collected from the
// shared cache before it started (read-only, so workers need no lock), and the IPI
// verdicts already reached (a writer's IPI repeats on every song of theirs).
// Existence answers of one pass: each distinct path once, with its answer.
struct KnownFiles {
    // Each distinct path collected once, mapped to its place in exists.
    QHash<QString, qsizetype> position;  // path → index into `exists`
    // One answer per path, in collection order; nonzero means the file exists.
    std::vector<char> exists;
};

struct PassContext {
    // Null for a single-song check, in which case every path is asked of the shared cache.
    const KnownFiles* known = nullptr;
    // Filled as IPIs are met; each range of a pass has its own context, so the map is never shared
    // between threads.
    QHash<QString, bool> ipiProblem;

    bool exists(const QString& path) const {
        if (known) {
            const auto it = known->position.constFind(path);
            // A path missing from the batch, such as one added after it ran, falls through to the
            // shared cache.
            if (it != known->position.constEnd()) return known->exists[size_t(*it)] != 0;
        }
        return FileStatus::shared().exists(path);
    }
    // Not const because it fills the cache: the first time an IPI is seen it is checked, and later
    // writers with the same IPI reuse the verdict.
    bool ipiIsProblem(const QString& ipi) {
        const auto it = ipiProblem.constFind(ipi);
        if (it != ipiProblem.constEnd()) return *it;
        const bool problem = CodeCheck::ipi(ipi).isProblem();
        ipiProblem.insert(ipi, problem);
        return problem;
    }
};

QString joinNames(const QStringList& names) { return names.join(QStringLiteral(", ")); }

// The plural just adds "s": "file" becomes "files", "uncleared sample" becomes "uncleared
// samples".
QString counted(qsizetype n, const char* singular) {
    const QString one = QLatin1String(singular);
    return Fmt::count(n, one, one + u's');
}

void checkCodes(const Song& song, const CatalogIndex& index, bool released, Findings& out) {
    const CodeCheck::Result isrc = CodeCheck::isrc(song.isrc);
    // A missing ISRC is critical on a released song and only a warning before release.
    if (isrc.kind() == CodeCheck::Result::Kind::empty) {
        // An unreleased song is listed apart from the released ones (a warning, not critical),
        // and its line says why it is there.
        out.add(released ? Severity::critical : Severity::warning, HealthKind::missingISRC,
                QStringLiteral("Missing ISRC"),
                released ? QStringLiteral("Every released recording needs its own ISRC.")
                         : QStringLiteral("Not released yet: give it an ISRC before it comes out."),
                DetailTab::overview);
    } else if (isrc.isValid()) {
        // A valid code is looked up in the index; found on two or more songs, it is flagged as
        // critical on each of them.
        const qsizetype n = index.isrcCount(song.isrc);
        if (n >= 2)
            out.add(Severity::critical, HealthKind::duplicateISRC,
                    QStringLiteral("ISRC used by ") + QString::number(n) + QStringLiteral(" songs"),
                    QStringLiteral("The same ISRC is on ") + QString::number(n) +
                        QStringLiteral(" songs. Each recording and each version needs its own code."),
                    DetailTab::overview);
    } else {
        // Present but failing the check: the checker's message becomes the detail.
        out.add(Severity::critical, HealthKind::invalidISRC, QStringLiteral("Invalid ISRC"), isrc.message(),
                DetailTab::overview);
    }

    const CodeCheck::Result iswc = CodeCheck::iswc(song.iswc);
    // A missing ISWC is only info; a present but invalid ISWC is critical.
    if (iswc.kind() == CodeCheck::Result::Kind::empty)
        out.add(Severity::info, HealthKind::noISWC, QStringLiteral("No ISWC yet"),
                QStringLiteral("Your PRO or publisher assigns an ISWC after the work is registered."),
                DetailTab::publishing);
    else if (iswc.isProblem())
        out.add(Severity::critical, HealthKind::invalidISWC, QStringLiteral("Invalid ISWC"), iswc.message(),
                DetailTab::publishing);

    // A UPC is checked only when present; a song without one gets no issue here.
    if (!song.upc.isEmpty()) {
        const CodeCheck::Result upc = CodeCheck::upc(song.upc);
        if (upc.isProblem())
            out.add(Severity::warning, HealthKind::invalidUPC, QStringLiteral("Invalid UPC/EAN"), upc.message(),
                    DetailTab::overview);
    }
}

void checkCredits(const CatalogReader& catalog, const QString& songId, PassContext& context, Findings& out) {
    const RecordList<Credit>& all = catalog.credits();
    QList<const Credit*> credits;
    QList<const Credit*> writers;
    // The song's credits come from the index positions, not from a scan of every credit.
    for (RecordSlot p : catalog.index().positionsOf<Credit>(songId)) {
        credits.append(&all[p]);
        if (all[p].isWriter()) writers.append(&all[p]);
    }

    if (writers.isEmpty()) {
        out.add(Severity::critical, HealthKind::noWriters, QStringLiteral("No writers credited"),
                QStringLiteral("Add songwriters with their ownership shares."), DetailTab::credits);
    } else {
        double total = 0;
        QStringList noPro, noIpi, badIpi;
        for (const Credit* writer : writers) {
            total += writer->split;
            // An empty PRO and the value "None" both count as having no PRO.
            if (writer->pro.isEmpty() || writer->pro == QLatin1String("None")) noPro << writer->name;
            // A writer goes into at most one of the two IPI lists: empty, or present and invalid.
            if (writer->ipi.isEmpty())
                noIpi << writer->name;
            else if (context.ipiIsProblem(writer->ipi))
                badIpi << writer->name;
        }
        // The sum covers writers only, and SplitRules::balanced decides whether it is 100%.
        if (!SplitRules::balanced(total))
            out.add(Severity::critical, HealthKind::splitsNot100,
                    QStringLiteral("Writer splits total ") + Fmt::percent(total),
                    QStringLiteral("Songwriter shares must add up to exactly 100%."), DetailTab::credits);
        if (!noPro.isEmpty())
            out.add(Severity::warning, HealthKind::writerNoPRO, QStringLiteral("Writer without PRO"),
                    joinNames(noPro) + QStringLiteral(" not affiliated with a PRO."), DetailTab::credits);
        if (!noIpi.isEmpty())
            out.add(Severity::warning, HealthKind::writerNoIPI, QStringLiteral("Missing IPI/CAE number"),
                    joinNames(noIpi), DetailTab::credits);
        if (!badIpi.isEmpty())
            out.add(Severity::warning, HealthKind::writerBadIPI, QStringLiteral("Invalid IPI/CAE number"),
                    joinNames(badIpi), DetailTab::credits);
    }

    // Any credit counts, writer or not, when its role contains "Producer" with that case, so
    // "Executive Producer" matches but "producer" does not.
    const bool producer = std::any_of(credits.begin(), credits.end(), [](const Credit* c) {
        return c->role.contains(QLatin1String("Producer"), Qt::CaseSensitive);
    });
    if (!producer)
        out.add(Severity::info, HealthKind::noProducer, QStringLiteral("No producer credited"),
                QStringLiteral("Add producer credits for liner notes and DSP credits."), DetailTab::credits);
}

void checkMusicalData(const Song& song, Findings& out) {
    // !(x > 0) treats 0, negatives and NaN as missing; the same holds for the duration below.
    if (!(song.bpm > 0))
        out.add(Severity::warning, HealthKind::missingBPM, QStringLiteral("Missing BPM"),
                QStringLiteral("Tempo helps DJs, supervisors and search."), DetailTab::overview);
    if (song.musicalKey.isEmpty())
        out.add(Severity::warning, HealthKind::missingKey, QStringLiteral("Missing key"),
                QStringLiteral("Add the musical key (the Camelot code fills in automatically)."), DetailTab::overview);
    if (song.genre.isEmpty())
        out.add(Severity::warning, HealthKind::missingGenre, QStringLiteral("Missing genre"),
                QStringLiteral("Choose a primary genre."), DetailTab::overview);
    if (!(song.duration > 0))
        out.add(Severity::info, HealthKind::missingDuration, QStringLiteral("Missing duration"),
                QStringLiteral("Link the master audio to read it automatically."), DetailTab::overview);
    if (song.moodTags.isEmpty())
        out.add(Severity::info, HealthKind::noMoods, QStringLiteral("No mood tags"),
                QStringLiteral("Mood tags make the track easier to pitch for sync."), DetailTab::overview);
}

void checkPublishing(const Song& song, bool released, Findings& out) {
    if (song.copyrightLine.isEmpty())
        out.add(Severity::warning, HealthKind::missingCopyright, QStringLiteral("Missing \u00A9 line"),
                QStringLiteral("Add the composition copyright line."), DetailTab::publishing);
    if (song.phonogramLine.isEmpty())
        out.add(Severity::warning, HealthKind::missingPhonogram, QStringLiteral("Missing \u2117 line"),
                QStringLiteral("Add the sound recording copyright line."), DetailTab::publishing);
    // Registration is suggested only for released songs; a present SR or PA number is checked
    // either way.
    if (released && song.srNumber.isEmpty())
        out.add(Severity::info, HealthKind::recordingNotRegistered, QStringLiteral("Recording not registered"),
                QStringLiteral("Consider registering the sound recording (SR) with the US Copyright Office."),
                DetailTab::publishing);
    // The prefix lists are built once and reused for every song.
    static const QStringList srPrefixes{QStringLiteral("SR"), QStringLiteral("SRU")};
    static const QStringList paPrefixes{QStringLiteral("PA"), QStringLiteral("PAU")};
    if (!song.srNumber.isEmpty()) {
        const CodeCheck::Result sr = CodeCheck::copyrightReg(song.srNumber, srPrefixes);
        if (sr.isProblem())
            out.add(Severity::warning, HealthKind::checkSR, QStringLiteral("Check SR number"), sr.message(),
                    DetailTab::publishing);
    }
    if (!song.paNumber.isEmpty()) {
        const CodeCheck::Result pa = CodeCheck::copyrightReg(song.paNumber, paPrefixes);
        if (pa.isProblem())
            out.add(Severity::warning, HealthKind::checkPA, QStringLiteral("Check PA number"), pa.message(),
                    DetailTab::publishing);
    }
    if (song.publisher.isEmpty())
        out.add(Severity::info, HealthKind::noPublisher, QStringLiteral("No publisher"),
                QStringLiteral("Add a publisher, or your own publishing designee."), DetailTab::publishing);
}

void checkSamplesAndFiles(const Song& song, const CatalogReader& catalog, const PassContext& context, Findings& out) {
    const CatalogIndex& index = catalog.index();
    QStringList uncleared;
    for (RecordSlot p : index.positionsOf<SampleClearance>(song.id))
        if (const SampleClearance& sample = catalog.samples()[p]; !sample.isResolved()) uncleared << sample.sourceTitle;
    if (!uncleared.isEmpty())
        out.add(Severity::critical, HealthKind::unclearedSamples, counted(uncleared.size(), "uncleared sample"),
                joinNames(uncleared), DetailTab::samples);

    bool master = false;
    QStringList missing;
    for (RecordSlot p : index.positionsOf<FileLink>(song.id)) {
        const FileLink& link = catalog.files()[p];
        // Any link of the master kind counts, found on disk or not; a master missing on disk shows
        // up among the missing files instead.
        if (link.kind == kMasterAudio) master = true;
        // Links of every kind are checked for existence, not only masters.
        if (!context.exists(link.path)) missing << link.fileName();
    }
    if (!master)
        out.add(Severity::warning, HealthKind::noMaster, QStringLiteral("No master audio linked"),
                QStringLiteral("Link the final master file on disk."), DetailTab::files);
    if (!missing.isEmpty())
        out.add(Severity::critical, HealthKind::filesMissing,
                counted(missing.size(), "file") + QStringLiteral(" missing on disk"), joinNames(missing),
                DetailTab::files);

    // No artwork is only info; artwork set to a path that is not found is a warning.
    if (song.artworkPath.isEmpty())
        out.add(Severity::info, HealthKind::noArtwork, QStringLiteral("No artwork"),
                QStringLiteral("Add cover art for the song or its release."), DetailTab::overview);
    else if (!context.exists(song.artworkPath))
        out.add(Severity::warning, HealthKind::artworkMissing, QStringLiteral("Artwork file missing"), song.artworkPath,
                DetailTab::overview);
}

void checkRelease(const Song& song, const CatalogIndex& index, const RecordId& key, bool released, Findings& out) {
    // Checked on status alone: a song marked Released without a date is flagged even though
    // released is already true.
    if (song.status == QLatin1String("Released") && !song.dateReleased)
        out.add(Severity::warning, HealthKind::missingReleaseDate, QStringLiteral("Missing release date"),
                QStringLiteral("Status is Released but no date is set."), DetailTab::overview);
    if (!released) return;
    // Equivalent to the store's releasesContaining() being empty, without walking every release.
    bool onRelease = false;
    // The song counts as on a release only when one of its listed release ids is still in
    // releasePos.
    if (const IdSet* ids = index.releaseIDsBySong.find(key))
        for (const RecordId& releaseId : *ids)
            if (index.releasePos.contains(releaseId)) {
                onRelease = true;
                break;
            }
    if (!onRelease)
        out.add(Severity::info, HealthKind::notOnRelease, QStringLiteral("Not on a release"),
                QStringLiteral("Add the song to a single, EP or album."), DetailTab::overview);
}

HealthIssues issuesIn(const Song& song, const CatalogReader& catalog, PassContext& context) {
    const CatalogIndex& index = catalog.index();
    // The canonical form of the id is what the release lookup is keyed by.
    const RecordId key = song.id.canonical();
    // Either the status or any set release date makes the song count as released.
    const bool released = song.status == QLatin1String("Released") || song.dateReleased.has_value();
    Findings out(song.id);
    checkCodes(song, index, released, out);
    checkCredits(catalog, song.id, context, out);
    checkMusicalData(song, out);
    checkPublishing(song, released, out);
    checkSamplesAndFiles(song, catalog, context, out);
    checkRelease(song, index, key, released, out);
    return std::move(out).sorted();
}

// Asks the shared cache about every distinct linked file and artwork path of the
// catalogue, each once and in one batch, before the rules run.
KnownFiles askInBatch(const CatalogReader& store, const std::stop_token& stop = {}) {
    // Collects each distinct non-empty path of links and artwork once, then asks about all of them
    // in one call.
    KnownFiles known;
    QStringList paths;
    known.position.reserve(qsizetype(store.files().size()));
    const auto want = [&](const QString& path) {
        if (path.isEmpty()) return;
        const qsizetype before = known.position.size();
        // operator[] inserts a default entry for a new path; the size change tells new from seen
        // with a single lookup.
        qsizetype& slot = known.position[path];  // one lookup, whether new or not
        if (known.position.size() == before) return;
        // A new path gets the next index in paths, the same place its answer takes in exists.
        slot = paths.size();
        paths << path;
    };
    for (const FileLink& link : store.files()) want(link.path);
    for (const Song& song : store.songs()) want(song.artworkPath);
    // The stop token reaches the batch, so a stopped pass does not wait for every answer.
    known.exists = FileStatus::shared().existsAll(paths, stop);
    return known;
}

}  // namespace

// A single song gets a fresh context: no batch answers, and the IPI cache lasts only for this
// call.
HealthIssues issues(const Song& song, const CatalogReader& catalog) {
    PassContext context;
    return issuesIn(song, catalog, context);
}

int score(const HealthIssues& list) { return healthScoreOf(list); }

int catalogScore(const CatalogStore& store) { return store.health().catalogScore(); }

// The answers are thrown away; only the asking is wanted here.
void prefetchFileStatus(const CatalogReader& catalog) { askInBatch(catalog); }

// One pass over every song on the pool, the file checks asked first in one batch.
HealthBySong issuesOfAll(const CatalogReader& catalog, std::stop_token stop) {
    // All paths are asked about before any rule runs, so the workers only read known.
    const KnownFiles known = askInBatch(catalog, stop);
    // A stopped pass's result is of no use: nothing more is worked out for it.
    if (stop.stop_requested()) return {};
    const RecordList<Song>& songs = catalog.songs();
    std::vector<HealthIssues> results(songs.size());
    // Ranges hold at least 2000 songs; each has its own context, so the IPI cache needs no lock.
    Parallel::forRanges(songs.size(),
                        [&](size_t begin, size_t end) {
                            PassContext context;
                            context.known = &known;
                            // The iterator moves with i, so the range starts at song begin without
                            // a lookup per song.
                            auto song = songs.begin() + std::ptrdiff_t(begin);
                            // Stop is checked before each song, so a range ends within one song of
                            // a stop request.
                            for (size_t i = begin; i < end && !stop.stop_requested(); ++i, ++song)
                                results[i] = issuesIn(*song, catalog, context);
                        },
                        {.minChunk = 2000});
    // A pass stopped partway leaves some results empty, so it returns nothing.
    if (stop.stop_requested()) return {};
    HealthBySong map;
    map.reserve(qsizetype(songs.size()));
    size_t i = 0;
    // results follows the song order, so the i-th result belongs to the i-th song, keyed here by
    // its id.
    for (const Song& song : songs) map.insert(song.id, std::move(results[i++]));
    return map;
}

// The single-song check and the whole-catalogue pass, in the order the store's rules take them.
CatalogStore::HealthRules rules() { return {&issues, &issuesOfAll}; }

}  // namespace HealthCheck
