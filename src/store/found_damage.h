#pragma once

#include <exception>
#include <mutex>
#include <utility>

// Damage found in the catalogue's file by work off the main thread (a backup's check of its
// copy), handed to the store, which acts on it on its own thread (CatalogStore::noticeDamage()):
// nothing more is written into a file its backup refuses. Any thread.
class FoundDamage {
public:
    // Notes the failure that found it; the first one noted is kept.
    void note(std::exception_ptr failure) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::move(failure);
    }
    // The failure noted, once: none when nothing was found since it was last taken.
    std::exception_ptr take() {
        std::lock_guard lock(mutex_);
        return std::exchange(failure_, nullptr);
    }

private:
    std::mutex mutex_;
    std::exception_ptr failure_;
};
