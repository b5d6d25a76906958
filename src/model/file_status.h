#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

// Process-wide cache of answers to "does a file exist at this path?". An answer is
// trusted while younger than 20 seconds; the file system is asked outside the lock,
// so a slow drive never blocks other callers.
class FileStatus {
public:
    // Seconds on some clock; injectable so tests can move time.
    using Clock = std::function<double()>;

    static FileStatus& shared();

    explicit FileStatus(Clock clock = {});

    bool exists(const QString& path);
    // The same answer for many paths at once: the cache is read under one lock, the
    // paths it cannot answer are examined outside it (each distinct path once, spread
    // over a few threads when there are many), and their answers are stored under
    // one more lock. Element i is 1 when paths[i] exists. Once `stop` is asked to stop, no
    // more paths are examined: the answers are then of no use, and only those found are kept.
    std::vector<char> existsAll(const QStringList& paths, const std::stop_token& stop = {});
    void clear();
    void forget(const QString& path);
    // Drops the answers no longer trusted. A look over a whole catalogue's files (a batch's
    // plan) leaves an answer per file, which would otherwise be kept for as long as the
    // program runs though it is never given again. Any thread: the answers are sorted out
    // without holding up the looks at files meanwhile, whose answers win.
    void forgetStale();
    // How many answers are kept, fresh or not.
    qsizetype kept();

    static constexpr double ttl = 20;

private:
    struct Entry {
        bool exists;
        double time;
    };

    double now() const;

    // While forgetStale() sorts out the answers it took: what happened to them meanwhile.
    struct Sorting {
        bool cleared = false;
        QSet<QString> forgotten;
    };

    Clock clock_;
    std::mutex lock_;
    QHash<QString, Entry> cache_;
    std::optional<Sorting> sorting_;
};
