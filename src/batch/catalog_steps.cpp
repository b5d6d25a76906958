#include "batch/catalog_steps.h"

#include <algorithm>

#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/health_cache.h"
#include "store/journal_files.h"
#include "store/write_lock_wait.h"

namespace {

// A step is to take about this long, of this many items at first, and within these bounds.
constexpr std::chrono::milliseconds kStepTime{16};
constexpr size_t kFirstStep = 64;
constexpr size_t kSmallestStep = 8;
constexpr size_t kLargestStep = 4096;
// How long the store's commits leave the journal to the work after a step (renewed by each),
// and how often the work copies it into the file.
constexpr std::chrono::seconds kCheckpointsLeft{2};
constexpr std::chrono::milliseconds kCheckpointGap{500};

}  // namespace

CatalogSteps::CatalogSteps(CatalogStore& store, HandedStep::Post post, std::stop_token stop, std::stop_token gone)
    : store_(store), post_(std::move(post)), stop_(std::move(stop)), gone_(std::move(gone)), size_(kFirstStep) {}

void CatalogSteps::checkpoint() {
    nextCheckpoint_ = std::chrono::steady_clock::now() + kCheckpointGap;
    // Beside the work rather than in it: it waits for the disk, and the steps and their
    // progress go on meanwhile. One at a time: a slow disk does not pile them up.
    if (checkpointing_->exchange(true)) return;
    Parallel::detachWaitingOrRunHere([path = catalogPath_, checkpointing = checkpointing_] {
        CatalogStore::checkpointJournal(path);
        *checkpointing = false;
    });
}

void CatalogSteps::flushChanges() const {
    if (!catalogPath_.isEmpty()) JournalFiles::flush(catalogPath_);
}

bool CatalogSteps::run(const std::function<void()>& step) { return HandedStep::runAndWait(post_, step, gone_); }

bool CatalogSteps::untilMade(const std::function<Changed()>& change, const std::function<void(bool waits)>& waiting) {
    for (;;) {
        Changed changed = Changed::done;
        const auto began = std::chrono::steady_clock::now();
        const auto handed = [&] {
            if (catalogPath_.isEmpty()) catalogPath_ = store_.dbPath();
            store_.leaveCheckpointsFor(kCheckpointsLeft);
            changed = change();
            // The health of the step's songs, which the window reads once the step is done, is
            // worked out in the step: its time then counts it when the next step is sized.
            store_.health().settleNow();
        };
        if (!HandedStep::runAndWait(post_, handed, stop_)) return false;
        if (!journalCutBack_) {
            // Here, between two steps, as the cut shuts out writers while it runs.
            journalCutBack_ = true;
            CatalogStore::checkpointJournal(catalogPath_, true);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextCheckpoint_) checkpoint();
        if (changed == Changed::done) {
            // Each step as long as about one frame: its size follows the time the last took.
            const auto took = now - began;
            if (took < kStepTime / 2)
                size_ = std::min(size_ * 2, kLargestStep);
            else if (took > kStepTime * 2)
                size_ = std::max(size_ / 2, kSmallestStep);
            return true;
        }
        if (waiting) waiting(true);
        if (!WriteLockWait::untilFree(catalogPath_, stop_)) return false;
        if (waiting) waiting(false);
    }
}
