#include "model/file_status.h"

#include <QFileInfo>
#include <chrono>

FileStatus& FileStatus::shared() {
    static FileStatus instance;
    return instance;
}

FileStatus::FileStatus(Clock clock) : clock_(std::move(clock)) {}

double FileStatus::now() const {
    if (clock_) return clock_();
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

bool FileStatus::exists(const QString& path) {
    if (path.isEmpty()) return false;
    {
        std::lock_guard guard(lock_);
        const auto it = cache_.constFind(path);
        if (it != cache_.constEnd() && now() - it->time < ttl) return it->exists;
    }
    // A folder counts as existing; anything that cannot be examined counts as missing.
    const bool found = QFileInfo::exists(path);
    std::lock_guard guard(lock_);
    cache_.insert(path, Entry{found, now()});
    return found;
}

void FileStatus::clear() {
    std::lock_guard guard(lock_);
    cache_.clear();
}

void FileStatus::forget(const QString& path) {
    std::lock_guard guard(lock_);
    cache_.remove(path);
}
