#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/power_cut.h"

// The model behind PowerCut::Layer: every watched file and folder as the disk holds it, and
// what was changed since. Files and folders are nodes of their own, found by their device and
// inode while they exist (a number the system gives to a new file once the old one is gone
// names a new node), so that a file renamed, replaced or removed is still known by what its
// folder's last flush saw. Written in plain POSIX calls: the calls the layer watches pass
// straight through while this runs (PowerCut::Inside).
namespace PowerCut {

// Marks the thread as inside the layer while it lives: the watched calls it makes go straight
// to the system.
class Inside {
public:
    Inside();
    ~Inside();
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
    static bool now();
};

// Makes `disk` the one the calls report to (none: the calls go straight to the system).
void watchWith(std::shared_ptr<Disk> disk);

class Disk {
public:
    Disk(const std::string& root, std::uint64_t seed, Options options);

    // Held by the callers of everything below but under() and pathOf().
    std::mutex& mutex() { return mutex_; }
    dev_t device() const { return device_; }

    // The path `path` (relative to the folder open as `folder`, or AT_FDCWD) names, made
    // absolute with its folder's links resolved, when it lies under the root and is watched.
    std::optional<std::string> under(int folder, const char* path) const;
    // Where the file open as `fd` is now (under the root as shown in events).
    std::string pathOf(int fd) const;
    // The canonical path `path` as shown in events: under the root as the test named it.
    std::string shown(const std::string& path) const;
    // Whether the folder open as `fd` is the root or under it.
    bool watchesFolder(int fd) const;

    // The watched file open as `fd` (whose status is `status`), known from now on; 0 when it is
    // not watched.
    std::uint64_t watchedFile(int fd, const struct stat& status);
    // The watched regular file at the absolute path `path`, if any, known from now on; 0 when none.
    std::uint64_t watchedAt(const std::string& path);
    // Keeps the bytes the disk holds of a file not changed since the layer started, before it
    // changes or loses its name.
    void keepBeforeChange(std::uint64_t file, int fd);
    void keepBeforeChange(std::uint64_t file, const std::string& path);

    // What a call did to a watched file.
    void wrote(std::uint64_t file, std::uint64_t offset, std::string bytes);
    void resized(std::uint64_t file, std::uint64_t size);
    void grew(std::uint64_t file, std::uint64_t size);
    // Changed in a way not modelled byte by byte: the file's bytes now, read through `fd`.
    void rewrote(std::uint64_t file, int fd);
    void flushed(std::uint64_t file, int fd);
    void flushedFolder(int fd, const struct stat& status);
    void flushedAll();

    // A file or folder made under the root (or a file that came in from outside it).
    void madeFile(const struct stat& status);
    void madeFolder(const struct stat& status);
    void cameIn(const struct stat& status);

    // Counts a call and lists it; the cut comes after it when it is the one waited for.
    void note(Event::Kind kind, const std::string& path, const std::string& to = {});

    struct Noted {
        Event::Kind kind;
        std::string path;
        std::string to;
    };
    void cut();
    void cutAfter(std::size_t calls, std::optional<Event::Kind> of);
    bool isCut() const { return cut_; }
    std::size_t calls() const { return calls_; }
    std::vector<Noted> events() const { return events_; }
    void restore();

private:
    struct Change {
        enum class Kind { write, resize, grow, whole } kind;
        std::uint64_t offset = 0;  // write: where; resize, grow: the length
        std::string bytes;         // write, whole
    };
    struct File {
        // `bytes` holds what the disk holds; otherwise the file is as the disk holds it.
        bool kept = false;
        std::string bytes;
        std::vector<Change> unflushed;
        mode_t mode = 0644;
        timespec changed{};
    };
    struct Entry {
        enum class Type { file, folder, link } type = Type::file;
        std::uint64_t node = 0;
        std::string target;  // a link's
    };
    struct Folder {
        std::map<std::string, Entry> entries;  // as the disk holds them
        mode_t mode = 0755;
    };
    using Key = std::pair<dev_t, ino_t>;
    static Key keyOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

    bool isUnder(const std::string& canonical) const;
    std::uint64_t newNode(const struct stat& status, bool folder);
    std::uint64_t fileNode(const struct stat& status);
    std::uint64_t folderNode(const struct stat& status);
    void keep(File& file, const std::string& bytes, const struct stat& status);
    void change(std::uint64_t file, Change change);
    // The entries of the open folder `fd` as they are now, every file and folder among them known.
    std::map<std::string, Entry> entriesOf(int fd);
    // Every folder under `path` (open as `fd`) as it is now counts as flushed.
    void flushTree(int fd);
    static void apply(std::string& bytes, const Change& change);
    // Applies what the disk keeps of each file's unflushed changes.
    void settle();
    // The nodes of files that neither exist now nor have a name in a folder as the disk holds it:
    // of no use to any cut, forgotten (what a long run replaced and removed), once they are many.
    void forgetUnreachable();
    void forget();
    void start();

    std::mutex mutex_;
    std::string root_;   // canonical
    std::string given_;  // as the test named it
    dev_t device_ = 0;
    std::mt19937_64 random_;
    Options options_;
    std::uint64_t nextNode_ = 1;
    std::uint64_t rootFolder_ = 0;
    std::map<std::uint64_t, File> files_;
    std::map<std::uint64_t, Folder> folders_;
    std::map<Key, std::uint64_t> present_;  // the node of each watched inode that exists
    std::set<Key> outside_;                 // inodes seen and found not watched
    std::vector<Noted> events_;
    std::size_t calls_ = 0;
    std::size_t forgetAt_ = kForgetFrom;  // files known
    static constexpr std::size_t kForgetFrom = 4096;
    std::optional<std::size_t> callsLeft_;  // before the cut
    std::optional<Event::Kind> cutAfterKind_;
    bool cut_ = false;
};

}  // namespace PowerCut
