#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>

#include "platform/handed_step.h"

class CatalogStore;

// The catalogue's part of a long batch operation (an apply, an undo) whose work runs off the
// main thread: each change is handed to the main thread, which owns the store, as a step that
// the work waits for (HandedStep), so that the window turns between two steps and the steps
// never pile up in its queue. How many items (songs, rows, credits) the next step takes follows
// the time the last one took: about a frame, within fixed bounds. A step also works out the
// health of the songs it changed (HealthCache::settleNow()), which the window reads right after
// it, so that its time counts that too.
//
// A change that finds the catalogue locked by another program changes nothing and says so
// (Changed::locked); untilMade() then waits off the main thread for the lock to go
// (WriteLockWait) and hands it over again. Used by one thread, the work's.
//
// Copying the catalogue's journal into its file waits for the disk, which on a busy machine
// takes longer than a frame: while the changes go on, the store's commits leave it to the
// steps (CatalogStore::leaveCheckpointsFor()), which run it on the pool, beside the work,
// every half second; once the changes end, the store's commits take it up again.
//
// After the first step the journal is also cut back to nothing, so that the commits of the
// steps add to its end rather than write over the frames an earlier run left (a whole
// catalogue's are some hundred megabytes): by then the system may have dropped their pages
// from memory, and a commit that writes over part of such a page waits while it is read from
// the disk, on a busy disk for hundreds of milliseconds, holding up the window.
class CatalogSteps {
public:
    enum class Changed { done, locked };

    // `post` runs what it is given on the main thread, or drops it (the other side has gone);
    // `stop` ends a wait for another program's lock and gives up a change not yet begun;
    // `gone` (which asks `stop` too) says the main thread runs no more steps (it may be waiting
    // for the work to end), and gives up any step not yet begun.
    CatalogSteps(CatalogStore& store, HandedStep::Post post, std::stop_token stop, std::stop_token gone);

    // How many items the next step is to take.
    size_t size() const { return size_; }

    // Hands `step` to the main thread without waiting for it (the progress to show); it runs
    // after the steps handed over before it, or is dropped.
    void hand(std::function<void()> step) const { post_(std::move(step)); }
    // Runs `step` on the main thread and waits for it: true once it ran, false when it was
    // dropped or `gone` came before it began. `stop` does not hold it back.
    bool run(const std::function<void()>& step);
    // Runs `change` on the main thread and waits for it, timed to size the next step; as often
    // as it finds the lock, calls `waiting(true)`, waits for the lock to go, calls
    // `waiting(false)` and hands it over again. False when it was dropped, or `stop` or `gone`
    // came before it began or while it waited for the lock: the change was then not made.
    bool untilMade(const std::function<Changed()>& change, const std::function<void(bool waits)>& waiting);
    // Once the changes are made, on the work's thread: the catalogue's journal flushed to disk,
    // so that a record saying they are made never outlives them in a power cut (the commits of
    // the steps do not wait for the disk). Nothing when no change was handed over.
    void flushChanges() const;

private:
    CatalogStore& store_;
    HandedStep::Post post_;
    std::stop_token stop_;
    std::stop_token gone_;
    QString catalogPath_;  // read on the main thread with the first change
    size_t size_;
    // When the journal is next copied into the file.
    std::chrono::steady_clock::time_point nextCheckpoint_{};
    // A copy of the journal runs (on the pool, where it may outlive the steps).
    std::shared_ptr<std::atomic<bool>> checkpointing_ = std::make_shared<std::atomic<bool>>(false);
    // The journal was cut back, after the first step.
    bool journalCutBack_ = false;

    // Copies the journal into the file, beside the work.
    void checkpoint();
};
