#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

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
    void clear();
    void forget(const QString& path);

    static constexpr double ttl = 20;

private:
    struct Entry {
        bool exists;
        double time;
    };

    double now() const;

    Clock clock_;
    std::mutex lock_;
    QHash<QString, Entry> cache_;
};
