/*
 * A process-wide set of held paths under one mutex: construction waits until its path is absent,
 * then inserts it; destruction erases it and wakes the waiters.
 */
#include "audio/writer/path_lock.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace {

struct HeldPaths {
    std::mutex mutex;
    std::condition_variable released;
    std::set<QString> held;
};

HeldPaths& heldPaths() {
    static HeldPaths paths;
    return paths;
}

}  // namespace

PathLock::PathLock(QString resolvedPath) : path_(std::move(resolvedPath)) {
    HeldPaths& paths = heldPaths();
    std::unique_lock lock(paths.mutex);
    paths.released.wait(lock, [&] { return !paths.held.contains(path_); });
    paths.held.insert(path_);
}

PathLock::~PathLock() {
    HeldPaths& paths = heldPaths();
    {
        std::lock_guard lock(paths.mutex);
        paths.held.erase(path_);
    }
    // Every waiter rechecks its own path, so all are woken.
    paths.released.notify_all();
}
