/*
 * Plans a health fix without saving anything: planFix works out each song's new values, and
 * summary gives the short text shown for a change. For the fixes that read files, it finds the
 * masters the way the audio check does and reads their tags through Parallel::ordered, with at
 * most eight reads in flight. A second callback fills in each song and adds it to the plan. An
 * ISRC plan shares one numbering, so codes handed out never repeat, and a missing or faulty prefix
 * stops the plan with an alert. A stopped run throws WorkStopped instead of returning a partial
 * plan.
 */
#include <QDate>
#include <cmath>

#include "audio/reader/tag_reader.h"
#include "checks/audio/audio_check_run.h"
#include "checks/autofix/health_fix.h"
#include "checks/autofix/health_fix_fields.h"
#include "checks/isrc/isrc_numbering.h"
#include "checks/isrc/isrc_prefix.h"
#include "model/file_status.h"
#include "model/fmt.h"
#include "platform/parallel.h"
#include "platform/work_stopped.h"
#include "tagsync/song_tags.h"

namespace HealthGuide {

namespace {

// The most tag reads running at once while planning.
constexpr int kMostReadsInFlight = 8;

// Only these two fixes read the master files; for the others, no master is looked up or read.
bool readsFiles(HealthAutoFix fix) { return fix == HealthAutoFix::fillDuration || fix == HealthAutoFix::readTags; }

// The song's year for new lines and codes: its release year, else this year.
int yearOf(const Song& song) { return song.releaseYear().value_or(QDate::currentDate().year()); }

// The song as the fix leaves it; `problem` says why a value could not be given.
Song fill(HealthAutoFix fix, const Song& song, const CatalogReader& catalog, const std::optional<FileMetadata>& file,
          std::optional<CatalogTools::IsrcNumbering>& numbering, QString& problem) {
    // Starts from a copy, so every field the fix does not touch stays equal and differs() sees
    // only the fix's own field.
    Song after = song;
    switch (fix) {
        case HealthAutoFix::fillDuration:
            // A missing file, or a duration that is 0 or less, NaN or infinite, leaves the song
            // unchanged, so no change is planned for it.
            if (file && file->tech.duration > 0 && std::isfinite(file->tech.duration))
                after.duration = file->tech.duration;
            break;
        case HealthAutoFix::readTags:
            if (file) SongTags::readIntoEmpty(after, *file);
            break;
        case HealthAutoFix::fillCopyright: {
            QStringList names;
            // Writers A and B on a song of 2021 give "© 2021 A, B"; with no writers, the song's
            // artist is the owner.
            for (const Credit& writer : catalog.writersFor(song.id)) names.append(writer.name);
            const QString owner = names.isEmpty() ? song.artist : names.join(QStringLiteral(", "));
            after.copyrightLine = QStringLiteral("© ") + QString::number(yearOf(song)) + u' ' + owner;
            break;
        }
        case HealthAutoFix::fillPhonogram: {
            // The label owns the recording when it is set; otherwise the artist does.
            const QString owner = song.label.isEmpty() ? song.artist : song.label;
            after.phonogramLine = QStringLiteral("℗ ") + QString::number(yearOf(song)) + u' ' + owner;
            break;
        }
        case HealthAutoFix::assignISRC: {
            // A song that already has a code keeps it and uses up no number.
            if (!song.isrc.isEmpty()) break;
            // planFix sets up the numbering for this fix only, so it is present whenever this
            // branch runs.
            const auto assignment = numbering->next(yearOf(song));
            if (assignment.code)
                after.isrc = *assignment.code;
            else
                problem = assignment.problem;
            break;
        }
        case HealthAutoFix::recheckFiles:
            break;
    }
    return after;
}

}  // namespace

// The text shown for a change, taken from the song after the fix. For readTags, the parts that are
// present are joined with " · ", for example a BPM, "A minor" and "Pop". recheckFiles gives an
// empty string.
QString summary(HealthAutoFix fix, const Song& song) {
    switch (fix) {
        case HealthAutoFix::fillDuration:
            return Fmt::duration(song.duration);
        case HealthAutoFix::fillCopyright:
            return song.copyrightLine;
        case HealthAutoFix::fillPhonogram:
            return song.phonogramLine;
        case HealthAutoFix::readTags: {
            QStringList parts;
            if (song.bpm > 0) parts.append(Fmt::bpm(song.bpm) + QStringLiteral(" BPM"));
            if (!song.musicalKey.isEmpty()) parts.append(song.musicalKey);
            if (!song.genre.isEmpty()) parts.append(song.genre);
            return parts.join(QStringLiteral(" · "));
        }
        case HealthAutoFix::assignISRC:
            return song.isrc;
        case HealthAutoFix::recheckFiles:
            break;
    }
    return {};
}

FixAlert missingPrefixAlert() {
    return {QStringLiteral("Set your ISRC registrant code first"),
            QStringLiteral("Cadenzo can number new ISRCs only when you own a registrant code (for example US-ZK8 from "
                           "usisrc.org). Add it in %1. If your distributor assigns ISRCs, copy theirs instead.")
                .arg(CatalogTools::isrcPrefixPlace()),
            true};
}

FixPlan planFix(HealthAutoFix fix, const std::vector<Song>& songs, const CatalogReader& catalog,
                const QString& isrcPrefix, const Work& work) {
    FixPlan plan;
    plan.fix = fix;
    // A recheck has nothing to plan: an empty plan goes back, and run() never calls this for it.
    if (fix == HealthAutoFix::recheckFiles) return plan;
    std::optional<CatalogTools::IsrcNumbering> numbering;
    if (fix == HealthAutoFix::assignISRC) {
        if (isrcPrefix.isEmpty()) {
            plan.stop = missingPrefixAlert();
            return plan;
        }
        // One numbering for the whole run: every code handed out counts as used from then on.
        numbering.emplace(catalog, isrcPrefix);
        // A prefix the numbering rejects stops the plan, with its problem as the heading.
        if (!numbering->prefixProblem().isEmpty()) {
            plan.stop = FixAlert{numbering->prefixProblem(),
                                 QStringLiteral("Correct it in %1.").arg(CatalogTools::isrcPrefixPlace()), true};
            return plan;
        }
    }

    // The masters, found as the audio check finds them, on the calling thread.
    std::vector<std::optional<QString>> masters(songs.size());
    if (readsFiles(fix)) {
        const auto targets = CatalogTools::audioCheckTargets(catalog, songs, {.loudness = false, .onlyMissing = false});
        // The target at index i gives the master of song i; a song without one keeps nullopt.
        for (size_t i = 0; i < targets.size(); ++i) masters[i] = targets[i].masterPath;
    }
    std::vector<std::optional<FileMetadata>> files(songs.size());
    size_t done = 0;
    Parallel::ordered(
        songs.size(), kMostReadsInFlight,
        [&](size_t i) {
            // A master that is not on disk is not read, so fill gets no metadata for that song.
            if (masters[i] && FileStatus::shared().exists(*masters[i]))
                files[i] = TagReader::read(*masters[i], PictureRead::sizeAndKind);
        },
        [&](size_t i) {
            QString problem;
            Song after = fill(fix, songs[i], catalog, files[i], numbering, problem);
            // The metadata is released once it is used, so read tags do not pile up for the whole
            // list.
            files[i].reset();
            // Each distinct problem is listed once: ten songs that fail for the same reason add
            // one line.
            if (!problem.isEmpty() && !plan.problems.contains(problem)) plan.problems.append(problem);
            if (HealthFixFields::differs(songs[i], after))
                plan.changes.push_back({songs[i], after, summary(fix, after)});
            // done counts the songs handled; it also tells afterwards whether every song was
            // reached.
            work.report(++done, songs.size());
        },
        work.stop);
    // Falls short only when the work stopped early; throwing keeps a half-planned fix from being
    // offered.
    if (done < songs.size()) throw WorkStopped();
    return plan;
}

}  // namespace HealthGuide
