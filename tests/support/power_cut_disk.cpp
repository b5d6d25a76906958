/*
 * Models what a disk durably holds under a root folder, so that a test can cut the power and see
 * only that. Each file and folder gets a node number keyed by its device and inode. A file's bytes
 * are kept the first time it is about to change, and its later changes queue as unflushed until a
 * flush applies them; a folder flush records its entries as the disk holds them. cut() settles
 * each queue at a random point, possibly tearing a write. restore() then rebuilds the root from
 * the recorded entries, keeping the inodes of files still there, and start() takes the rebuilt
 * tree as the new baseline.
 */
#include "support/power_cut_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <stdexcept>

namespace PowerCut {

namespace {

// SQLite's shared-memory index: changed through a mapping, and made afresh from the journal
// once no connection has the database open.
bool passedOver(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, "-shm") == 0; }

// readlink does not add a terminator, so the returned length bounds the string; failure or an
// empty target yields an empty string.
std::string linkOf(const std::string& path) {
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink(path.c_str(), buffer, sizeof buffer);
    return size > 0 ? std::string(buffer, size_t(size)) : std::string();
}

// On Linux this procfs entry is a link whose target names the file open as `fd`.
std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Uses pread from offset 0, so the descriptor's own file position is left as it was. Retries on
// EINTR and returns true at end of file with every byte read; any other error returns false,
// possibly with part of the bytes read.
bool readFrom(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(buffer, size_t(got));
        at += got;
    }
}

// The bytes of the file at `path`, or of the file open as `fd` through a descriptor of its own
// (`fd` may be open for writing only).
bool readAt(const std::string& path, std::string& bytes) {
    // Given a /proc/self/fd path, this opens the file afresh for reading, which works even when
    // the original descriptor is write-only.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool read = readFrom(fd, bytes);
    ::close(fd);
    return read;
}

// Reopening through /proc comes first because `fd` may not be readable; pread on `fd` itself is
// the fallback.
bool readOpen(int fd, std::string& bytes) { return readAt(descriptorPath(fd), bytes) || readFrom(fd, bytes); }

// A "." or ".." component can lead into the root from a path that does not start with it as text,
// so such paths are resolved rather than rejected.
bool hasDotPart(const std::string& path) {
    return path.find("/./") != std::string::npos || path.find("/../") != std::string::npos || path.ends_with("/.") ||
           path.ends_with("/..");
}

// Strictly inside: the prefix must be followed by '/'. So "/a/bc" is not inside "/a/b", and a
// folder is not inside itself.
bool startsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Empty when realpath fails, for example when the path does not exist.
std::string canonical(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Everything inside the folder open as `fd`, the folder itself kept.
void removeInside(int fd) {
    ::fchmod(fd, 0700);
    // The folder is first made writable and searchable so its entries can be removed. fdopendir
    // takes over the reopened descriptor and closedir closes it, so the caller's `fd` stays open.
    const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!folder) return;
    // Names are gathered before anything is removed, so readdir never walks a folder that is
    // changing under it.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder))
        if (std::string name = entry->d_name; name != "." && name != "..") names.push_back(std::move(name));
    ::closedir(folder);
    for (const std::string& name : names) {
        struct stat status {};
        // With AT_SYMLINK_NOFOLLOW, a link to a folder is removed as a link and its target is
        // never followed.
        if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(status.st_mode)) {
            // A folder must be emptied before unlinkat with AT_REMOVEDIR can remove it. O_NOFOLLOW
            // keeps the recursion from following a link.
            const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0) {
                removeInside(inner);
                ::close(inner);
            }
            ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(fd, name.c_str(), 0);
        }
    }
}

// Writes the file at `path` as the disk holds it: made anew, or (`existing`) the file there
// written over, so that it keeps its inode.
void writeFile(const std::string& path, const std::string& bytes, mode_t mode, const timespec& changed,
               bool existing = false) {
    // When `existing`, the name is truncated so its inode survives. Otherwise O_EXCL fails on a
    // name already present, and nothing is written. The 0600 only applies at creation; the wanted
    // mode is set after the bytes are in.
    const int fd = ::open(path.c_str(), existing ? O_WRONLY | O_TRUNC | O_CLOEXEC : O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          0600);
    if (fd < 0) return;
    // Loops over partial writes. It stops on an error or a zero-length write, leaving the file
    // short.
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        at += size_t(wrote);
    }
    ::fchmod(fd, mode);
    // Both the access time and the modification time become the recorded change time.
    const timespec times[2] = {changed, changed};
    ::futimens(fd, times);
    ::close(fd);
}

}  // namespace

// Trailing slashes are stripped from `given_`, but a lone "/" is kept. Throws unless the root
// resolves to an existing folder. Only inodes on `device_` are ever watched. The Inside guard
// sends start()'s own calls straight to the system.
Disk::Disk(const std::string& root, std::uint64_t seed, Options options)
    : root_(canonical(root)), given_(root), random_(seed), options_(options) {
    while (given_.size() > 1 && given_.back() == '/') given_.pop_back();
    struct stat status {};
    if (root_.empty() || ::stat(root_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw std::runtime_error("the power cut layer's root is not a folder: " + root);
    device_ = status.st_dev;
    Inside inside;
    start();
}

// False for the root itself; watchesFolder is the check that includes it.
bool Disk::isUnder(const std::string& path) const { return startsWithFolder(path, root_); }

// For example, with given "/data/run" and canonical root "/mnt/d/run", "/mnt/d/run/a.db" is shown
// as "/data/run/a.db". Paths outside the root are returned unchanged.
std::string Disk::shown(const std::string& path) const {
    if (path == root_) return given_;
    return isUnder(path) ? given_ + path.substr(root_.size()) : path;
}

std::optional<std::string> Disk::under(int folder, const char* path) const {
    // A null or empty path is never watched.
    if (!path || !*path) return std::nullopt;
    std::string full;
    if (path[0] == '/') {
        full = path;
    } else {
        std::string base;
        // A relative path is taken from the working folder, or from the /proc link of the folder
        // descriptor.
        if (folder == AT_FDCWD) {
            char buffer[PATH_MAX];
            if (::getcwd(buffer, sizeof buffer)) base = buffer;
        } else {
            base = linkOf(descriptorPath(folder));
        }
        // If the base folder cannot be named, the path is treated as not watched.
        if (base.empty()) return std::nullopt;
        full = base + "/" + path;
    }
    // Most paths the process names lie elsewhere, and say so as they are.
    if (!hasDotPart(full) && !startsWithFolder(full, root_) && !startsWithFolder(full, given_)) return std::nullopt;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    // Only the parent is canonicalised, so a final link names the entry itself rather than its
    // target. For example, "/r/./a/../f" becomes canonical("/r/./a/..") + "/f" = "/r/f". A final
    // "." or ".." is resolved whole.
    const size_t slash = full.rfind('/');
    const std::string name = full.substr(slash + 1);
    std::string resolved;
    if (name == "." || name == "..") {
        resolved = canonical(full);
    } else {
        const std::string parent = canonical(slash == 0 ? "/" : full.substr(0, slash));
        if (!parent.empty()) resolved = parent + "/" + name;
    }
    // Rejects the root itself, SQLite -shm files, and paths whose parent did not resolve, since an
    // empty `resolved` is not under the root.
    if (!isUnder(resolved) || passedOver(resolved)) return std::nullopt;
    return resolved;
}

std::string Disk::pathOf(int fd) const {
    std::string path = linkOf(descriptorPath(fd));
    // The kernel appends " (deleted)" (10 characters) to the link of an unlinked file, so a
    // removed file is still shown under its last name.
    if (path.ends_with(" (deleted)")) path.resize(path.size() - 10);
    return shown(path);
}

bool Disk::watchesFolder(int fd) const {
    const std::string path = linkOf(descriptorPath(fd));
    return path == root_ || isUnder(path);
}

// Node numbers start at 1 and are never reused within a Disk, so 0 can mean "not watched". Only
// permission and special bits are kept. Mapping the inode replaces any older node for a reused
// inode, and the inode stops counting as outside.
std::uint64_t Disk::newNode(const struct stat& status, bool folder) {
    const std::uint64_t node = nextNode_++;
    if (folder) {
        folders_[node].mode = status.st_mode & 07777;
    } else {
        File& file = files_[node];
        file.mode = status.st_mode & 07777;
        file.changed = status.st_mtim;
    }
    present_[keyOf(status)] = node;
    outside_.erase(keyOf(status));
    return node;
}

std::uint64_t Disk::fileNode(const struct stat& status) {
    const auto it = present_.find(keyOf(status));
    // An existing node is reused only if it is a file. An inode that was a folder's and is now a
    // file's gets a new node.
    if (it != present_.end() && files_.count(it->second)) return it->second;
    return newNode(status, false);
}

std::uint64_t Disk::folderNode(const struct stat& status) {
    const auto it = present_.find(keyOf(status));
    if (it != present_.end() && folders_.count(it->second)) return it->second;
    return newNode(status, true);
}

// Files on another device are never watched. A known inode returns its node only if that node is a
// file. For an unknown inode, the path decision is cached in `outside_`, so later calls skip the
// /proc lookup. A newly watched file starts unkept: its current bytes count as durable.
std::uint64_t Disk::watchedFile(int fd, const struct stat& status) {
    if (status.st_dev != device_) return 0;
    if (const auto it = present_.find(keyOf(status)); it != present_.end())
        return files_.count(it->second) ? it->second : 0;
    // A file first seen now: one under the root that the layer did not see made.
    if (!S_ISREG(status.st_mode) || status.st_nlink == 0 || outside_.count(keyOf(status))) return 0;
    const std::string path = linkOf(descriptorPath(fd));
    if (!isUnder(path) || passedOver(path)) {
        outside_.insert(keyOf(status));
        return 0;
    }
    return newNode(status, false);
}

std::uint64_t Disk::watchedAt(const std::string& path) {
    struct stat status {};
    // lstat means a symlink at `path` is not followed and gives 0.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_dev != device_) return 0;
    return fileNode(status);
}

// Snapshots the bytes, permission bits and modification time as the disk holds them.
void Disk::keep(File& file, const std::string& bytes, const struct stat& status) {
    file.kept = true;
    file.bytes = bytes;
    file.mode = status.st_mode & 07777;
    file.changed = status.st_mtim;
}

void Disk::keepBeforeChange(std::uint64_t node, int fd) {
    File& file = files_.at(node);
    struct stat status {};
    std::string bytes;
    // Only the first snapshot counts. If fstat or the read fails, the file stays unkept.
    if (file.kept || ::fstat(fd, &status) != 0 || !readOpen(fd, bytes)) return;
    keep(file, bytes, status);
}

void Disk::keepBeforeChange(std::uint64_t node, const std::string& path) {
    File& file = files_.at(node);
    struct stat status {};
    std::string bytes;
    if (file.kept || ::lstat(path.c_str(), &status) != 0 || !readAt(path, bytes)) return;
    keep(file, bytes, status);
}

void Disk::change(std::uint64_t node, Change change) {
    // After the cut nothing is recorded. Changes to an unkept file are dropped, so
    // keepBeforeChange must come before a file's first change.
    if (cut_) return;
    File& file = files_.at(node);
    if (file.kept) file.unflushed.push_back(std::move(change));
}

void Disk::wrote(std::uint64_t file, std::uint64_t offset, std::string bytes) {
    change(file, {Change::Kind::write, offset, std::move(bytes)});
}

void Disk::resized(std::uint64_t file, std::uint64_t size) { change(file, {Change::Kind::resize, size, {}}); }

void Disk::grew(std::uint64_t file, std::uint64_t size) { change(file, {Change::Kind::grow, size, {}}); }

void Disk::rewrote(std::uint64_t file, int fd) {
    std::string bytes;
    // The whole content read now becomes one `whole` change.
    if (!cut_ && readOpen(fd, bytes)) change(file, {Change::Kind::whole, 0, std::move(bytes)});
}

void Disk::apply(std::string& bytes, const Change& change) {
    switch (change.kind) {
        case Change::Kind::write:
            // A write past the end zero-fills the gap. For example, 10 bytes with a 4-byte write
            // at offset 20 become 24 bytes, with bytes 10 to 19 zero.
            if (bytes.size() < change.offset + change.bytes.size()) bytes.resize(change.offset + change.bytes.size());
            std::copy(change.bytes.begin(), change.bytes.end(), bytes.begin() + std::ptrdiff_t(change.offset));
            return;
        case Change::Kind::resize:
            bytes.resize(change.offset);
            return;
        case Change::Kind::grow:
            // grow only extends and never shrinks, unlike resize, which sets the exact length.
            if (bytes.size() < change.offset) bytes.resize(change.offset);
            return;
        case Change::Kind::whole:
            bytes = change.bytes;
            return;
    }
}

void Disk::flushed(std::uint64_t node, int fd) {
    File& file = files_.at(node);
    if (cut_ || !file.kept) return;
    // The queue is applied in the order the calls were noted. The mode and time are then refreshed
    // from the open file.
    for (const Change& change : file.unflushed) apply(file.bytes, change);
    file.unflushed.clear();
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        file.mode = status.st_mode & 07777;
        file.changed = status.st_mtim;
    }
}

// Regular files other than -shm, folders and symlinks are listed; any other entry type is skipped.
// Every file and folder listed gets a node as a side effect.
std::map<std::string, Disk::Entry> Disk::entriesOf(int fd) {
    std::map<std::string, Entry> entries;
    const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!folder) return entries;
    while (const dirent* found = ::readdir(folder)) {
        const std::string name = found->d_name;
        struct stat status {};
        if (name == "." || name == ".." || ::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(status.st_mode) && !passedOver(name)) {
            entries[name] = {Entry::Type::file, fileNode(status), {}};
        } else if (S_ISDIR(status.st_mode)) {
            entries[name] = {Entry::Type::folder, folderNode(status), {}};
        } else if (S_ISLNK(status.st_mode)) {
            char target[PATH_MAX];
            const ssize_t size = ::readlinkat(fd, name.c_str(), target, sizeof target);
            // A link whose readlinkat fails or returns nothing is left out.
            if (size > 0) entries[name] = {Entry::Type::link, 0, std::string(target, size_t(size))};
        }
    }
    ::closedir(folder);
    return entries;
}

void Disk::flushedFolder(int fd, const struct stat& status) {
    if (cut_) return;
    Folder& folder = folders_[folderNode(status)];
    // The folder's recorded entries are replaced whole by the current listing.
    folder.entries = entriesOf(fd);
    folder.mode = status.st_mode & 07777;
}

void Disk::flushTree(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return;
    flushedFolder(fd, status);
    // Recurses over the entries just recorded. O_NOFOLLOW keeps links out of the walk.
    for (const auto& [name, entry] : folders_[folderNode(status)].entries) {
        if (entry.type != Entry::Type::folder) continue;
        const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) continue;
        flushTree(inner);
        ::close(inner);
    }
}

// Acts like a full sync: every queue is applied, then every folder under the root is recorded as
// flushed.
void Disk::flushedAll() {
    if (cut_) return;
    for (auto& [node, file] : files_) {
        for (const Change& change : file.unflushed) apply(file.bytes, change);
        file.unflushed.clear();
    }
    const int root = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return;
    flushTree(root);
    ::close(root);
}

// A new file counts as kept with empty bytes, so the disk holds it empty until it is flushed.
void Disk::madeFile(const struct stat& status) { files_[newNode(status, false)].kept = true; }

void Disk::madeFolder(const struct stat& status) { newNode(status, true); }

void Disk::cameIn(const struct stat& status) {
    // Only an unknown inode gets a node. It stays unkept, so its current bytes count as durable.
    if (!present_.count(keyOf(status))) newNode(status, S_ISDIR(status.st_mode));
}

void Disk::note(Event::Kind kind, const std::string& path, const std::string& to) {
    if (cut_) return;
    ++calls_;
    events_.push_back({kind, path, to});
    // The countdown moves only for the awaited kind, or for any kind when none is set. For
    // example, after cutAfter(3, write), the third write noted is listed and then the cut follows.
    if (callsLeft_ && (!cutAfterKind_ || kind == *cutAfterKind_) && --*callsLeft_ == 0) cut();
    // Forgetting is triggered by the number of known files.
    if (files_.size() >= forgetAt_) forgetUnreachable();
}

// A file stays reachable if a recorded folder entry names it, or if it is under the root now.
// entriesOf also gives nodes to files not yet known. Folder nodes are never forgotten.
void Disk::forgetUnreachable() {
    std::set<std::uint64_t> reachable;
    for (const auto& [node, folder] : folders_)
        for (const auto& [name, entry] : folder.entries)
            if (entry.type == Entry::Type::file) reachable.insert(entry.node);
    const std::function<void(int)> find = [&](int fd) {
        for (const auto& [name, entry] : entriesOf(fd)) {
            if (entry.type == Entry::Type::file) reachable.insert(entry.node);
            if (entry.type != Entry::Type::folder) continue;
            const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) continue;
            find(inner);
            ::close(inner);
        }
    };
    const int root = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root >= 0) {
        find(root);
        ::close(root);
    }
    std::erase_if(files_, [&](const auto& file) { return !reachable.count(file.first); });
    std::erase_if(present_, [&](const auto& key) { return !files_.count(key.second) && !folders_.count(key.second); });
    // The threshold becomes twice the files left, at least kForgetFrom. For example, 5000 files
    // kept moves the next forgetting to 10000.
    forgetAt_ = std::max(kForgetFrom, 2 * files_.size());
}

void Disk::settle() {
    for (auto& [node, file] : files_) {
        std::vector<Change>& changes = file.unflushed;
        if (changes.empty()) continue;
        // Where the disk stopped taking the file's changes, in their order: before one of them,
        // after the last, or inside a write at a 512-byte boundary of the file (so that a large
        // write is the likelier to be cut).
        struct Point {
            size_t whole;             // the changes kept whole
            std::uint64_t below = 0;  // of the next (a write), the bytes below this offset
        };
        std::vector<Point> points;
        // Without `torn` the only point is {0}, so every unflushed change is lost.
        for (size_t i = 0; options_.torn && i < changes.size(); ++i) {
            points.push_back({i});
            if (changes[i].kind != Change::Kind::write) continue;
            const std::uint64_t end = changes[i].offset + changes[i].bytes.size();
            // The first boundary lies above the offset. For example, a 1000-byte write at offset
            // 100 (end 1100) gives 512 and 1024, so the points are {0}, {0,512}, {0,1024} and {1}.
            for (std::uint64_t at = changes[i].offset / 512 * 512 + 512; at < end; at += 512) points.push_back({i, at});
        }
        points.push_back({options_.torn ? changes.size() : 0});
        // Each point is equally likely, so a write spanning more boundaries has more ways to be
        // torn.
        const Point point = points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(random_)];
        for (size_t i = 0; i < point.whole; ++i) apply(file.bytes, changes[i]);
        if (point.below > 0) {
            const Change& torn = changes[point.whole];
            // Point {0,512} in that example keeps 512 - 100 = 412 leading bytes of the write.
            apply(file.bytes, {Change::Kind::write, torn.offset, torn.bytes.substr(0, point.below - torn.offset)});
        }
        // The queue is emptied whatever point was chosen.
        changes.clear();
    }
}

void Disk::cut() {
    if (cut_) return;
    // Settling happens before `cut_` is set. Once it is set, change, flush and note calls do
    // nothing, and a second cut does nothing either.
    settle();
    cut_ = true;
    callsLeft_.reset();
}

void Disk::cutAfter(std::size_t calls, std::optional<Event::Kind> of) {
    if (cut_) return;
    // A count of 0 cuts at once. Otherwise the countdown replaces any earlier one.
    if (calls == 0) {
        cut();
        return;
    }
    callsLeft_ = calls;
    cutAfterKind_ = of;
}

// `nextNode_`, `random_` and `cutAfterKind_` survive, so node numbers keep rising across restores.
void Disk::forget() {
    files_.clear();
    folders_.clear();
    present_.clear();
    outside_.clear();
    events_.clear();
    calls_ = 0;
    callsLeft_.reset();
    cut_ = false;
    forgetAt_ = kForgetFrom;
}

// The tree as it is now counts as flushed, and every file is unkept, so its current bytes are what
// the disk holds.
void Disk::start() {
    forget();
    const int root = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) throw std::runtime_error("the power cut layer's root cannot be opened: " + root_);
    struct stat status {};
    ::fstat(root, &status);
    rootFolder_ = folderNode(status);
    flushTree(root);
    ::close(root);
}

void Disk::restore() {
    // Inside sends restore's own calls straight to the system. cut() settles any queues first.
    Inside inside;
    cut();
    // What the disk holds: every entry its folder's last flush saw, parents first.
    struct Planned {
        std::string path;
        Entry entry;
    };
    // Filled in pre-order, so each folder comes before its entries.
    std::vector<Planned> plan;
    std::vector<std::uint64_t> within;  // the folders on the way, against a folder inside itself
    const std::function<void(std::uint64_t, const std::string&)> collect = [&](std::uint64_t node,
                                                                               const std::string& path) {
        // A node already on the current path is skipped, so a cycle in recorded entries cannot
        // recurse forever.
        if (std::find(within.begin(), within.end(), node) != within.end()) return;
        within.push_back(node);
        for (const auto& [name, entry] : folders_[node].entries) {
            plan.push_back({path + "/" + name, entry});
            if (entry.type == Entry::Type::folder) collect(entry.node, path + "/" + name);
        }
        within.pop_back();
    };
    collect(rootFolder_, root_);

    // A file not changed since the layer started is on the disk as it is now, wherever it is.
    std::map<std::uint64_t, std::string> now;
    const std::function<void(const std::string&)> find = [&](const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return;
        for (const auto& [name, entry] : entriesOf(fd)) {
            // emplace keeps the first path found for a file with several names.
            if (entry.type == Entry::Type::file) now.emplace(entry.node, path + "/" + name);
            if (entry.type == Entry::Type::folder) find(path + "/" + name);
        }
        ::close(fd);
    };
    find(root_);
    for (const Planned& planned : plan) {
        if (planned.entry.type != Entry::Type::file) continue;
        File& file = files_.at(planned.entry.node);
        const auto it = now.find(planned.entry.node);
        struct stat status {};
        std::string bytes;
        // A planned file never kept has not changed since the baseline, so its bytes are read from
        // wherever it is now. A file with no current path is skipped.
        if (file.kept || it == now.end() || ::lstat(it->second.c_str(), &status) != 0 || !readAt(it->second, bytes))
            continue;
        keep(file, bytes, status);
    }

    // A file there now that the disk holds keeps its inode, as a real disk's files do through a
    // power cut (a backup or a catalogue is known by it): held aside beside the root while the
    // root is emptied, then put back in its place.
    std::string held;
    {
        // The holding folder sits in the root's parent, because rename works only within one
        // filesystem; it is used only when it is on `device_`. For root "/r" the parent is empty
        // and the pattern is "/.power-cut-held-XXXXXX".
        const std::string parent = root_.substr(0, root_.rfind('/'));
        std::string pattern = (parent.empty() ? std::string() : parent) + "/.power-cut-held-XXXXXX";
        struct stat status {};
        if (::mkdtemp(pattern.data()) && ::stat(pattern.c_str(), &status) == 0 && status.st_dev == device_)
            held = pattern;
        else if (!pattern.empty())
            ::rmdir(pattern.c_str());
    }
    std::set<std::uint64_t> planned;
    for (const Planned& entry : plan)
        if (entry.entry.type == Entry::Type::file) planned.insert(entry.entry.node);
    // Only files the disk holds are moved aside, each named by its node number.
    std::set<std::uint64_t> heldAside;
    if (!held.empty())
        for (const auto& [node, path] : now)
            if (planned.count(node) && ::rename(path.c_str(), (held + "/" + std::to_string(node)).c_str()) == 0)
                heldAside.insert(node);
    const int root = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root >= 0) {
        // Emptying the root also resets its own mode to the one recorded.
        removeInside(root);
        ::fchmod(root, folders_[rootFolder_].mode);
        ::close(root);
    }
    std::map<std::uint64_t, std::string> madeAt;  // a file with two names is made once and linked
    std::vector<std::pair<std::string, mode_t>> folderModes;
    // Folders are made 0700 so they can be filled even when their recorded mode forbids it.
    for (const Planned& planned : plan) {
        const Entry& entry = planned.entry;
        switch (entry.type) {
            case Entry::Type::folder:
                ::mkdir(planned.path.c_str(), 0700);
                folderModes.emplace_back(planned.path, folders_[entry.node].mode);
                break;
            case Entry::Type::file:
                if (const auto it = madeAt.find(entry.node); it != madeAt.end()) {
                    ::link(it->second.c_str(), planned.path.c_str());
                } else {
                    const File& file = files_.at(entry.node);
                    // A held file is renamed into place, then truncated and rewritten, so it keeps
                    // its inode. If that is not possible, a new file is made.
                    const bool kept = heldAside.count(entry.node) &&
                                      ::rename((held + "/" + std::to_string(entry.node)).c_str(), planned.path.c_str()) == 0;
                    writeFile(planned.path, file.bytes, file.mode, file.changed, kept);
                    madeAt.emplace(entry.node, planned.path);
                }
                break;
            case Entry::Type::link:
                ::symlink(entry.target.c_str(), planned.path.c_str());
                break;
        }
    }
    // Modes are set in reverse, children before parents, so a parent losing search permission does
    // not block the chmod of paths beneath it.
    for (auto it = folderModes.rbegin(); it != folderModes.rend(); ++it) ::chmod(it->first.c_str(), it->second);
    // Held files that were not put back are removed with the holding folder.
    if (!held.empty()) {
        const int aside = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (aside >= 0) {
            removeInside(aside);
            ::close(aside);
        }
        ::rmdir(held.c_str());
    }
    // The rebuilt tree becomes the new baseline, and the cut flag is cleared.
    start();
}

}  // namespace PowerCut
