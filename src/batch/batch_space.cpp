#include "batch/batch_space.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <algorithm>
#include <map>

#include "audio/writer/tag_writer.h"
#include "batch/batch_record.h"
#include "platform/free_space.h"
#include "platform/posix_file.h"

namespace BatchSpace {

namespace {

// A block of the disk: the least a file takes.
constexpr std::int64_t kBlock = 4096;
// A page of the catalogue's database, what a changed song costs it at least.
constexpr std::int64_t kCataloguePage = 4096;
// The log lines of a row, in the record and in the text log.
constexpr std::int64_t kLogBytesPerRow = 1024;

std::int64_t inDiskBlocks(std::int64_t bytes) { return (bytes + kBlock - 1) / kBlock * kBlock; }

// The disk of a path, or of the nearest folder above it that exists.
std::uint64_t diskOf(const QString& path) {
    QString probe = QFileInfo(path).absoluteFilePath();
    for (;;) {
        struct stat status {};
        if (::stat(PosixFile::native(probe), &status) == 0) return std::uint64_t(status.st_dev);
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe) return 0;
        probe = parent;
    }
}

// The bytes one song takes in the record, measured on one of the batch's songs.
std::int64_t recordBytesPerSong(const Song& song) {
    BatchRecord probe;
    probe.id = QStringLiteral("batch-0-000000");
    probe.songsBefore = {song};
    try {
        return std::int64_t(BatchRecords::encode(probe).size());
    } catch (const std::exception&) {
        return 4096;
    }
}

class DiskTally {
public:
    void add(std::uint64_t device, const QString& where, std::int64_t bytes) {
        Need& need = needs_[device];
        need.device = device;
        if (need.where.isEmpty()) need.where = where;
        need.bytes += bytes;
    }
    std::vector<Need> take() {
        std::vector<Need> out;
        for (auto& [device, need] : needs_)
            if (need.bytes > 0) out.push_back(std::move(need));
        return out;
    }

private:
    std::map<std::uint64_t, Need> needs_;
};

}  // namespace

std::vector<Need> needs(const std::vector<BatchRow>& rows, const Folders& folders) {
    struct Masters {
        QString where;
        std::vector<std::int64_t> sizes;
    };
    std::map<std::uint64_t, Masters> masters;
    std::int64_t backups = 0;
    size_t changing = 0;
    size_t songs = 0;
    const Song* sample = nullptr;
    for (const BatchRow& row : rows) {
        if (!row.hasChanges()) continue;
        ++changing;
        if (!row.catalog.isEmpty()) {
            ++songs;
            if (!sample) sample = &row.song;
        }
        if (!row.file || row.edit.isEmpty()) continue;
        BatchRow::FileSpace space = row.fileSpace;
        if (!space.known) {
            // Planned without reading its disk: the whole file counts as its backup too.
            const QFileInfo info(*row.file);
            space = {std::uint64_t(std::max<qint64>(info.size(), 0)), std::uint64_t(std::max<qint64>(info.size(), 0)),
                     diskOf(*row.file), true};
        }
        Masters& disk = masters[space.device];
        if (disk.where.isEmpty()) disk.where = QFileInfo(*row.file).absolutePath();
        disk.sizes.push_back(std::int64_t(space.size));
        backups += inDiskBlocks(std::int64_t(space.tagBytes)) + kBlock;
    }

    DiskTally tally;
    const size_t atOnce = TagWriter::filesAtOnce();
    for (auto& [device, disk] : masters) {
        std::vector<std::int64_t>& sizes = disk.sizes;
        const size_t counted = std::min(atOnce, sizes.size());
        std::nth_element(sizes.begin(), sizes.begin() + std::ptrdiff_t(counted - 1), sizes.end(), std::greater<>());
        std::int64_t largest = 0;
        for (size_t i = 0; i < counted; ++i) largest += sizes[i];
        tally.add(device, disk.where, largest);
    }
    tally.add(diskOf(folders.backups), folders.backups, backups);
    const std::int64_t perSong = sample ? recordBytesPerSong(*sample) : 0;
    // Before and after each song, twice while the record is replaced.
    const std::int64_t record = 2 * (2 * perSong * std::int64_t(songs) + kLogBytesPerRow * std::int64_t(changing));
    tally.add(diskOf(folders.log), folders.log, record);
    tally.add(diskOf(folders.catalogue), folders.catalogue, kCataloguePage * std::int64_t(songs));
    return tally.take();
}

void require(const std::vector<BatchRow>& rows, const Folders& folders) {
    for (const Need& need : needs(rows, folders))
        FreeSpace::require(need.where, need.bytes, QStringLiteral("The batch"));
}

}  // namespace BatchSpace
