#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "checks/audio/audio_check.h"
#include "checks/audio/exclusive_run.h"
#include "model/song.h"
#include "platform/work.h"
#include "store/catalog_reader.h"

class CatalogStore;

// The audio check over many songs, in three steps: choosing the targets and their masters
// (main thread, from the catalogue), checking the files (any thread, several at once, the
// results handed on in song order) and storing each result on its song (main thread).
// runAudioCheck() chains the three for a caller on the main thread. Storing results takes
// the run token (ExclusiveRun), so a second check or fix cannot change songs meanwhile.
namespace CatalogTools {

struct AudioCheckOptions {
    bool loudness = true;      // also measure loudness
    bool onlyMissing = false;  // only songs without a fingerprint (or loudness, when measuring)
};

// One song to check and the master file to read.
struct AudioCheckTarget {
    QString songId;
    QString title;                      // the song's display title
    std::optional<QString> masterPath;  // none when the song has no audio file linked
};

// What checking one target gave: the check, or none when the master is missing.
struct AudioCheckOutcome {
    QString songId;
    QString title;
    std::optional<AudioCheck> check;
};

// A song whose file could not be read or measured, and why.
struct AudioCheckProblem {
    QString songId;
    QString title;
    QString text;

    friend bool operator==(const AudioCheckProblem&, const AudioCheckProblem&) = default;
};

struct AudioCheckSummary {
    int checked = 0;  // songs whose result was stored
    int missing = 0;  // targets whose master file is not linked or not on disk
    std::vector<AudioCheckProblem> problems;
};

// The songs to check, in the given order, each with the path of its master
// (CatalogReader::masterAudio). With `onlyMissing`, a song is checked when it has no
// fingerprint, or when loudness is measured and it has none on record.
std::vector<AudioCheckTarget> audioCheckTargets(const CatalogReader& catalog, const std::vector<Song>& songs,
                                                AudioCheckOptions options);

// How many files are checked at once: about one per core, bounded.
int audioChecksInFlight();

// Checks the targets' masters, several at once, and hands each outcome to `consume` on the
// calling thread in target order, as a loop over the targets would. A stop request ends the
// run between targets (files in flight are finished, their outcomes dropped). Reports the
// fraction of targets handed on.
void checkAudio(const std::vector<AudioCheckTarget>& targets, bool loudness, const Work& work,
                const std::function<void(size_t index, AudioCheckOutcome&& outcome)>& consume);

// Stores one outcome on its song as stored at this moment, changing only the fields the check
// writes (fingerprint, loudness, a missing duration, the check time), so that edits made
// while the file was read survive; a song deleted meanwhile is left deleted. Counts the
// outcome into `summary`. Main thread; only while holding the run token.
void applyAudioCheck(const ExclusiveRun& run, CatalogStore& store, const AudioCheckOutcome& outcome,
                     AudioCheckSummary& summary);

// The whole check on the main thread: progress(position, total, title) before each target's
// result is stored and (total, total, "Done") at the end, also after a stop request.
AudioCheckSummary runAudioCheck(const ExclusiveRun& run, CatalogStore& store, const std::vector<Song>& songs,
                                AudioCheckOptions options,
                                const std::function<void(size_t, size_t, const QString&)>& progress = {},
                                std::stop_token stop = {});

}  // namespace CatalogTools
