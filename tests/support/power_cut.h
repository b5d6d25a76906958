#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// What a disk holds after the power goes, for the files under one folder, in the test's own
// process: the program's files and SQLite's alike, as the C library's file calls of this
// process reach them (the test program defines those calls and hands them on; see
// power_cut_calls.cpp). Linked only into the test programs that use it.
//
// The disk it models is a strict one:
// - Bytes written to a file are on the disk only once the file is flushed (fsync or fdatasync
//   of it, or syncfs or sync). At a cut, everything written since a file's last flush is lost;
//   with `torn`, each file keeps its unflushed changes in the order they were made up to a
//   point a seeded random source picks among the places before each change, after the last, and
//   at each 512-byte boundary of the file inside a write (so a large write is the likelier to be
//   cut; the point may keep all of them, or none).
// - A folder's entries (files made, renamed, linked or removed in it, folders made or removed)
//   are on the disk only once the folder itself is flushed (fsync or fdatasync of the folder,
//   or syncfs or sync). At a cut every entry goes back to where the folder's last flush found it:
//   a file made and never flushed with its folder is gone, a rename not flushed is undone, a
//   file removed comes back with the bytes last flushed to it.
// - A kill is not a cut: while no cut is made, every write stays, as a system's page cache keeps
//   it for a killed process.
// Flushes are carried out on the model only (the real disk is not asked to wait).
//
// Only files and folders under `root` are watched; SQLite's shared-memory index ("-shm") is
// not (SQLite makes it afresh once no connection has the database open), nor is a file changed
// through a mapping of it, by another process, or by a call that reaches it through a link
// from outside the root. Files under the root when the layer starts, and whenever
// restoreDurable() has put the disk back, count as flushed. One layer at a time; any thread.
//
//     PowerCut::Layer layer(folder, seed, {.torn = true});
//     layer.cutAfter(n);          // the power goes after the n-th call from now
//     ... run the program; it goes on, unaware, and what it writes after the cut is dropped ...
//     ... close the program's objects (their closing writes are dropped too) ...
//     layer.restoreDurable();     // the folder as the disk holds it after the cut
//     ... start the program again on the folder ...
namespace PowerCut {

// One call the program made under the root, in the order the calls were made (calls of
// several threads in the order they reached the layer).
struct Event {
    enum class Kind {
        make,          // a file made
        write,         // bytes written, or the file's length changed
        flush,         // a file flushed
        flushFolder,   // a folder flushed
        flushAll,      // the whole file system flushed (syncfs, sync)
        rename,        // `path` renamed to `to`
        link,          // a new name `to` for `path` (a hard link), or a symbolic link made at `to`
        remove,        // a file's name removed
        makeFolder,    // a folder made
        removeFolder,  // a folder removed
    };
    Kind kind;
    // Under the root as the layer was given it (a path reached through a link says where the
    // link leads).
    QString path;
    QString to;
};

const char* kindName(Event::Kind kind);

struct Options {
    // Unflushed changes are kept up to a random point, rather than all lost.
    bool torn = false;
};

class Disk;

class Layer {
public:
    // Starts watching the existing folder `root`, whose content now counts as on the disk.
    // `seed` drives the torn changes. Aborts the test program when another layer is live.
    Layer(const QString& root, std::uint64_t seed, Options options = {});
    // Stops watching; changes nothing on the disk.
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // The power goes now: from here on nothing reaches the disk. Once only.
    void cut();
    // The power goes right after the `calls`-th call from now (counted as calls()), or of the
    // calls of the kind `of`, that call done; none when the program makes fewer.
    void cutAfter(std::size_t calls, std::optional<Event::Kind> of = std::nullopt);
    bool isCut() const;
    // Calls made under the root since the layer started or the disk was last put back: those
    // the events() list names, up to the cut.
    std::size_t calls() const;
    // The calls, in order, up to the cut.
    std::vector<Event> events() const;

    // Makes the files and folders under the root what the disk holds after the cut (cutting
    // now when the power has not gone yet); from then on they count as on the disk, the power
    // is on again and calls() starts from 0. A file there at the cut that the disk holds keeps
    // its inode, as on a real disk (by which a program may know it); one the cut brings back is
    // made anew. The program must have closed every file under the root and left it alone
    // meanwhile.
    void restoreDurable();

private:
    std::shared_ptr<Disk> disk_;
};

}  // namespace PowerCut
