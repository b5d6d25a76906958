/*
 * Runs the audio check over many songs. Targets are picked from the catalogue, and their masters
 * are checked on the pool, several at once, within the pool size and at most 16. Each outcome
 * waits in a slot indexed like the targets and is handed to the consumer in target order, then
 * cleared. runAudioCheck() joins the steps, storing each outcome on its song and reporting
 * progress before each one.
 */
#include "checks/audio/audio_check_run.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/file_status.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"

namespace CatalogTools {

namespace {

constexpr int kMostFilesInFlight = 16;

bool isTarget(const Song& song, AudioCheckOptions options) {
    if (!options.onlyMissing) return true;
    // With `onlyMissing`, a song that has a fingerprint is still a target when loudness is
    // measured and it has none on record. Without loudness, the fingerprint alone decides.
    return song.audioSHA.isEmpty() || (options.loudness && !song.hasLoudness());
}

}  // namespace

std::vector<AudioCheckTarget> audioCheckTargets(const CatalogReader& catalog, const std::vector<Song>& songs,
                                                AudioCheckOptions options) {
    std::vector<AudioCheckTarget> targets;
    for (const Song& song : songs) {
        if (!isTarget(song, options)) continue;
        AudioCheckTarget target{song.id, song.displayTitle(), std::nullopt};
        // A song with no master stays a target with no path, so it is later counted as missing
        // rather than left out.
        if (const auto master = catalog.masterAudio(song.id)) target.masterPath = master->path;
        targets.push_back(std::move(target));
    }
    return targets;
}

// A pool of 32 threads gives 16 files at once, and a pool reporting 0 still gives 1.
int audioChecksInFlight() { return std::clamp(Parallel::poolSize(), 1, kMostFilesInFlight); }

void checkAudio(const std::vector<AudioCheckTarget>& targets, bool loudness, const Work& work,
                const std::function<void(size_t, AudioCheckOutcome&&)>& consume) {
    std::vector<AudioCheckOutcome> outcomes(targets.size());
    size_t handedOn = 0;
    // The first function runs on the pool and writes only slot `i`. The second runs in index
    // order, which is what keeps `consume` in target order.
    Parallel::ordered(
        targets.size(), audioChecksInFlight(),
        [&](size_t i) {
            const AudioCheckTarget& target = targets[i];
            AudioCheckOutcome& outcome = outcomes[i];
            outcome.songId = target.songId;
            outcome.title = target.title;
            // Existence comes from the shared cache, as everywhere a linked file is tested.
            if (target.masterPath && FileStatus::shared().exists(*target.masterPath))
                outcome.check = check(*target.masterPath, loudness);
        },
        [&](size_t i) {
            consume(i, std::move(outcomes[i]));
            // The slot is emptied once handed on, so finished results are not all held until the
            // run ends.
            outcomes[i] = {};
            // Progress counts outcomes handed on, not files checked.
            work.report(++handedOn, targets.size());
        },
        work.stop);
}

void applyAudioCheck(const ExclusiveRun&, CatalogStore& store, const AudioCheckOutcome& outcome,
                     AudioCheckSummary& summary) {
    if (!outcome.check) {
        ++summary.missing;
        return;
    }
    std::optional<Song> song = store.song(outcome.songId);
    if (!song) return;  // deleted while its file was read
    const AudioCheck& check = *outcome.check;
    // Each value is written only when the check produced it, so a failed fingerprint or
    // measurement keeps the song's stored value.
    if (check.sha) song->audioSHA = *check.sha;
    if (check.report) {
        song->lufs = check.report->integrated;
        song->loudnessRange = check.report->range;
        song->truePeak = check.report->truePeak;
        song->samplePeak = check.report->samplePeak;
    }
    // The duration is filled only when the stored one is not above zero (a NaN included) and the
    // reader's is positive and finite.
    if (!(song->duration > 0) && check.duration > 0 && std::isfinite(check.duration)) song->duration = check.duration;
    // A song whose check gave only problems is still stamped and counted as checked.
    song->audioCheckedAt = store.now();
    store.save(*song);
    ++summary.checked;
    for (const QString& text : check.problems) summary.problems.push_back({outcome.songId, outcome.title, text});
}

AudioCheckSummary runAudioCheck(const ExclusiveRun& run, CatalogStore& store, const std::vector<Song>& songs,
                                AudioCheckOptions options,
                                const std::function<void(size_t, size_t, const QString&)>& progress,
                                std::stop_token stop) {
    const std::vector<AudioCheckTarget> targets = audioCheckTargets(store, songs, options);
    const size_t total = targets.size();
    AudioCheckSummary summary;
    checkAudio(targets, options.loudness, Work{stop, {}}, [&](size_t i, AudioCheckOutcome&& outcome) {
        // The position given is the target's index, reported before its result is stored.
        if (progress) progress(i, total, targets[i].title);
        applyAudioCheck(run, store, outcome, summary);
    });
    // Sent also after a stop, when fewer than `total` results were stored.
    if (progress) progress(total, total, QStringLiteral("Done"));
    return summary;
}

}  // namespace CatalogTools
