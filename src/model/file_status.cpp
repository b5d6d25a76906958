#include "model/file_status.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>

#include "platform/parallel.h"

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

namespace {

// A folder counts as existing; anything that cannot be examined counts as missing.
bool examine(const QString& path) { return QFileInfo::exists(path); }

// What examineAll() says of a path it left when asked to stop.
constexpr char kNotExamined = 2;

// Examines every path, spread over the pool in ranges of at least `perThread` paths;
// a local file test takes microseconds, so another thread is worth it only for many.
std::vector<char> examineAll(const std::vector<const QString*>& paths, const std::stop_token& stop) {
    constexpr size_t perThread = 2000;
    std::vector<char> found(paths.size(), kNotExamined);
    Parallel::forRanges(paths.size(),
                        [&](size_t begin, size_t end) {
                            for (size_t i = begin; i < end && !stop.stop_requested(); ++i)
                                found[i] = examine(*paths[i]) ? 1 : 0;
                        },
                        {.minChunk = perThread});
    return found;
}

}  // namespace

bool FileStatus::exists(const QString& path) {
    if (path.isEmpty()) return false;
    {
        std::lock_guard guard(lock_);
        const auto it = cache_.constFind(path);
        if (it != cache_.constEnd() && now() - it->time < ttl) return it->exists;
    }
    const bool found = examine(path);
    std::lock_guard guard(lock_);
    cache_.insert(path, Entry{found, now()});
    return found;
}

std::vector<char> FileStatus::existsAll(const QStringList& paths, const std::stop_token& stop) {
    std::vector<char> answers(size_t(paths.size()), 0);
    std::vector<qsizetype> unanswered;
    {
        std::lock_guard guard(lock_);
        const double at = now();
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (paths[i].isEmpty()) continue;
            const auto it = cache_.constFind(paths[i]);
            if (it != cache_.constEnd() && at - it->time < ttl)
                answers[size_t(i)] = it->exists ? 1 : 0;
            else
                unanswered.push_back(i);
        }
    }
    if (unanswered.empty()) return answers;

    // Each distinct path once, and where its answer goes.
    std::vector<const QString*> ask;
    std::vector<qsizetype> askedAs;
    askedAs.reserve(unanswered.size());
    {
        QHash<QString, qsizetype> asked;
        asked.reserve(qsizetype(unanswered.size()));
        for (const qsizetype i : unanswered) {
            auto it = asked.find(paths[i]);
            if (it == asked.end()) {
                it = asked.insert(paths[i], qsizetype(ask.size()));
                ask.push_back(&paths[i]);
            }
            askedAs.push_back(*it);
        }
    }
    const std::vector<char> found = examineAll(ask, stop);
    for (size_t k = 0; k < unanswered.size(); ++k) answers[size_t(unanswered[k])] = found[size_t(askedAs[k])] == 1;

    std::lock_guard guard(lock_);
    const double at = now();
    cache_.reserve(cache_.size() + qsizetype(ask.size()));
    for (size_t i = 0; i < ask.size(); ++i)
        if (found[i] != kNotExamined) cache_.insert(*ask[i], Entry{found[i] == 1, at});
    return answers;
}

void FileStatus::clear() {
    std::lock_guard guard(lock_);
    cache_.clear();
    if (sorting_) sorting_->cleared = true;
}

void FileStatus::forget(const QString& path) {
    std::lock_guard guard(lock_);
    cache_.remove(path);
    if (sorting_) sorting_->forgotten.insert(path);
}

void FileStatus::forgetStale() {
    // A whole catalogue's answers take a while to sort out and let go of: that happens without
    // the lock, which every look at a file takes. The looks meanwhile find no answer and make
    // new ones, which win over the answers kept; an answer forgotten meanwhile stays forgotten.
    QHash<QString, Entry> kept;
    {
        std::lock_guard guard(lock_);
        if (sorting_) return;
        kept.swap(cache_);
        sorting_.emplace();
    }
    const double at = now();
    kept.removeIf([at](const auto& answer) { return at - answer.value().time >= ttl; });
    kept.squeeze();
    std::lock_guard guard(lock_);
    if (!sorting_->cleared) {
        for (const QString& path : std::as_const(sorting_->forgotten)) kept.remove(path);
        if (cache_.isEmpty()) kept.swap(cache_);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            if (!cache_.contains(it.key())) cache_.insert(it.key(), it.value());
    }
    sorting_.reset();
}

qsizetype FileStatus::kept() {
    std::lock_guard guard(lock_);
    return cache_.size();
}
