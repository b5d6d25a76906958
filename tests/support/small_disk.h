#pragma once

#include <QString>
#include <cstdint>

namespace testsupport {

// A small disk for tests of what happens when the disk fills: a file system of a few
// megabytes mounted on a fresh folder (a tmpfs, or an ext4 image when the block size
// matters), unmounted when the object goes. Mounting needs root; without it, and where
// `Options::sizeLimitFallback` allows, the folder is a plain one and fillLeaving() limits
// instead the size of any file this process writes (RLIMIT_FSIZE, with SIGXFSZ ignored, so
// a write past the limit fails with EFBIG, as a full disk fails one with ENOSPC). When
// neither works, ready() is false and skipReason() says why; skip the test then:
//
//     SmallDisk disk;
//     if (!disk.ready()) GTEST_SKIP() << disk.skipReason();
class SmallDisk {
public:
    enum class Kind { tmpfs, ext4 };
    struct Options {
        std::int64_t bytes = 8 << 20;
        Kind kind = Kind::tmpfs;
        int blockSize = 1024;  // ext4 only
        bool sizeLimitFallback = true;
    };

    SmallDisk() : SmallDisk(Options{}) {}
    explicit SmallDisk(Options options);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return !path_.isEmpty(); }
    const QString& skipReason() const { return skipReason_; }
    // The folder on the small disk.
    const QString& path() const { return path_; }
    // Whether this is a real file system that fills (rather than the file size limit).
    bool mounted() const { return mounted_; }

    // Leaves about `bytes` free: a filler file takes the rest (or, without a mount, no file
    // may grow past `bytes`).
    void fillLeaving(std::int64_t bytes);
    // Frees what fillLeaving() took.
    void unfill();

private:
    QString path_;
    QString skipReason_;
    QString image_;
    bool mounted_ = false;
    bool limited_ = false;
};

}  // namespace testsupport
