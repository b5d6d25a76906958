#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "batch/batch_log.h"
#include "batch/batch_record.h"
#include "checks/audio/exclusive_run.h"
#include "checks/guide/health_auto_fix.h"
#include "model/song.h"
#include "platform/toast_sink.h"
#include "platform/work.h"
#include "store/catalog_reader.h"

class CatalogStore;

// The automatic health fixes: a run fills a few fields of many songs from the master files or
// from what the catalogue holds, asks before it saves anything, and records the changed songs
// as one batch that the batch history can undo. It never touches an audio file.
//
// A run has three steps, so that a screen can read the files in a job: planFix() works out
// the changes (any thread, from a snapshot), confirmation() is the question to ask (main
// thread), applyFix() saves the changes and the batch record (main thread). The caller holds
// the run token (CatalogTools::ExclusiveRun) from before planning until applying is done, so
// no other fix, audio check or ISRC assignment changes songs meanwhile. run() chains the
// steps for a caller on the main thread.
namespace HealthGuide {

// A message box of a run: what it says or asks, and the smaller text under it.
struct FixAlert {
    QString message;
    QString informative;
    // The box sends the user to the Catalog pane of the preferences, and offers a button
    // that opens it there.
    bool offersCatalogPreferences = false;

    friend bool operator==(const FixAlert&, const FixAlert&) = default;
};

// One song a run changes: as it was, as the fix leaves it, and the line that describes it.
struct FixChange {
    Song before;
    Song after;
    QString summary;
};

struct FixPlan {
    HealthAutoFix fix = HealthAutoFix::fillDuration;
    std::vector<FixChange> changes;  // in the order of the songs handed in
    // Why songs could not be given a value, each reason once (ISRCs only: the year's
    // numbers are used up).
    QStringList problems;
    // Set when the run cannot go on at all (no usable ISRC prefix): shown instead of asking.
    std::optional<FixAlert> stop;
};

// The line that describes a changed song: its new duration, © line, ℗ line, tempo · key ·
// genre, or ISRC; empty for recheckFiles.
QString summary(HealthAutoFix fix, const Song& song);

// "Nothing to fill: …": the notice of a run that changes no song.
QString nothingToFill();

// The alert shown when assigning ISRCs without a saved prefix.
FixAlert missingPrefixAlert();

// The changes a fix makes to the songs, in their order. `isrcPrefix` is the saved prefix
// (assignISRC only). Reads the catalogue on the calling thread only (hand in a snapshot off
// the main thread) and the master files on the shared pool, a few at once, with the results
// taken in song order. Changes nothing. Throws WorkStopped when asked to stop.
// Not for recheckFiles, which has nothing to plan.
FixPlan planFix(HealthAutoFix fix, const std::vector<Song>& songs, const CatalogReader& catalog,
                const QString& isrcPrefix = {}, const Work& work = {});

// The question before applying: "Read from File Tags for 3 songs?" with a line per change
// (the first six) and what can be undone where.
FixAlert confirmation(const FixPlan& plan);

// Main thread, holding the run token. Saves each change onto the song as stored now
// (ISRCs checked again against the catalogue: a code taken meanwhile gives way to the next free one),
// changing only the fix's own fields (a fill-where-missing fix fills only what is still
// missing; a song deleted meanwhile stays deleted), records the saved songs as one batch in
// `log` (before saving them, and again after), and shows the closing notice in `toasts`.
// Returns the record; none when nothing was saved.
std::optional<BatchRecord> applyFix(const CatalogTools::ExclusiveRun& run, CatalogStore& store, ToastSink& toasts,
                                    const BatchLog& log, const FixPlan& plan);

// Forgets every cached file-existence answer and the health results, and says so in `toasts`.
void recheckFiles(CatalogStore& store, ToastSink& toasts);

// The whole run on the main thread (the files are read on the pool while it waits): takes
// the run token (a busy notice when another run holds it), plans, shows `alert` when it
// cannot go on, notices "Nothing to fill…" when nothing changes, asks `confirm`, and applies
// when it answers true. Its notices go to `toasts`.
void run(HealthAutoFix fix, const std::vector<Song>& songs, CatalogStore& store, ToastSink& toasts, const BatchLog& log,
         const std::function<bool(const FixAlert&)>& confirm, const std::function<void(const FixAlert&)>& alert);

}  // namespace HealthGuide
