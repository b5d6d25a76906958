/*
 * Builds the batch screen's preview rows: for each song, the catalogue fields a preset would
 * change, an optional writer credit, and the tag edit for its master file. plan() first looks up
 * each song's master link on the calling thread. It then hands per-song file reads to the shared
 * pool and builds the rows from them in song order. planAgainst() skips the disk and feeds an
 * already read file through the same planRow(), which calls planCatalog() and then planFile().
 * Each song's MasterFile holds what was learned about its file until that song's row is built.
 */
#include "batch/batch_plan.h"

#include <sys/stat.h>

#include <algorithm>

#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_preview.h"
#include "batch/batch_targets.h"
#include "batch/batch_tokens.h"
#include "batch/standard_tag.h"
#include "model/file_status.h"
#include "platform/parallel.h"
#include "platform/posix_file.h"
#include "platform/work_stopped.h"
#include "tagsync/song_tags.h"

namespace BatchEngine {

namespace {

// Upper bound for planReadsInFlight(), however large the pool is.
constexpr int kMostReadsInFlight = 8;

// What planning knows of one song's master: its catalogue link, whether the file is on disk, its
// tags when read, and its disk.
struct MasterFile {
    std::optional<FileLink> link;
    bool exists = false;
    std::optional<FileMetadata> meta;  // read only for file changes
    // Empty when stat fails, and then planFile() sets no fileSpace for the row.
    std::optional<std::uint64_t> device;
};

// The disk of a file, for the batch's check of free space.
std::optional<std::uint64_t> masterDevice(const QString& path) {
    struct stat status {};
    if (::stat(PosixFile::native(path), &status) != 0) return std::nullopt;
    return std::uint64_t(status.st_dev);
}

// Fills newSong from the preset, then lists each target whose value differs from song as a
// before/after line in row.catalog.
void planCatalog(BatchRow& row, const BatchPreset& preset, const CatalogReader& catalog) {
    const auto resolved = [&](const QString& value) { return resolve(value, row.song, catalog, row.file); };
    for (const BatchCatalogTarget& target : kBatchCatalogTargets) {
        // Tested before resolving: a value that resolves to nothing empties the field.
        const QString value = preset.value(target.field);
        if (!value.isEmpty()) row.newSong.*target.member = resolved(value);
    }
    // A second pass, so the diff sees every assigned value and also lists a field set back to what
    // it already held only if it differs.
    for (const BatchCatalogTarget& target : kBatchCatalogTargets) {
        const QString& before = row.song.*target.member;
        const QString& after = row.newSong.*target.member;
        if (!Text::equal(before, after)) row.catalog.append({QString::fromUtf16(target.label), before, after});
    }
    // The writer credit needs the switch, a non-empty composer value, and a song with no writers
    // in the catalogue, checked in that order.
    if (!preset.addWriterIfMissing) return;
    const QString composer = preset.value(BatchField::composer);
    if (composer.isEmpty()) return;
    const QString name = resolved(composer);
    if (!catalog.writersFor(row.song.id).isEmpty()) return;
    row.addWriter = name;
    // An empty before value marks the credit as new; row.addWriter carries the name to apply.
    row.catalog.append({QStringLiteral("Writer credit"), QString(), name + QStringLiteral(" — 100%")});
}

// Precondition when row.file is set: master.meta holds the read tags, as planAgainst() and plan()
// both provide.
void planFile(BatchRow& row, const BatchPreset& preset, const CatalogReader& catalog, const MasterFile& master) {
    if (!row.file) {
        // noMaster is only true when no file is linked at all; a linked file missing from disk
        // gets a note but not the flag.
        row.noMaster = !master.link;
        row.fileNote =
            master.link ? QStringLiteral("Master file not found on disk") : QStringLiteral("No master audio linked");
        return;
    }
    const FileMetadata& meta = *master.meta;
    // A file the writer cannot write gets its reason as the note and no edit.
    if (meta.writeBlock) {
        row.fileNote = *meta.writeBlock;
        return;
    }
    const auto resolved = [&](const QString& value) { return resolve(value, row.song, catalog, row.file); };
    TagEdit edit;
    // The tags the batch's values set, each with the value that stands in when its own is empty.
    for (const SongTags::Row& target : SongTags::rows()) {
        if (!target.batch) continue;
        QString value = preset.value(*target.batch);
        // For example, when the target's own field is empty but its fallback field holds a value,
        // that value is written to the tag.
        if (value.isEmpty() && target.batchFallback) value = preset.value(*target.batchFallback);
        if (!value.isEmpty()) edit.set[*target.tag] = resolved(value);
    }
    if (preset.syncCodes) SongTags::addSyncCodes(row.song, edit.set);
    for (const auto& [name, value] : preset.custom) {
        const QString trimmed = trimHorizontal(name);
        // A custom tag named like a standard one is not written (see StandardTags), so it is
        // not promised either; the batch screen refuses such names.
        if (!trimmed.isEmpty() && !value.isEmpty() && !StandardTags::named(trimmed))
            edit.custom[trimmed] = resolved(value);
    }
    // Only standard tags are compared with the file; custom tags stay in the edit even when the
    // file already holds them.
    std::erase_if(edit.set, [&](const auto& entry) { return Text::equal(entry.second, meta.value(entry.first)); });
    if (!edit.isEmpty()) row.tags = TagWriter::preview(meta, edit);
    row.edit = std::move(edit);
    if (master.device) {
        const std::uint64_t size = meta.tech.fileSize;
        // Free space: the whole file size and the non-audio part. std::min keeps the unsigned
        // subtraction from wrapping: size 100 and audioLength 120 give 0, not a huge number.
        row.fileSpace = {size, size - std::min(size, meta.tech.audioLength), *master.device, true};
    }
}

// Both song and newSong start as the catalogue song, so planCatalog() only changes what the preset
// sets.
BatchRow planRow(const Song& song, const BatchPreset& preset, const CatalogReader& catalog, const MasterFile& master) {
    BatchRow row;
    row.song = song;
    row.newSong = song;
    // row.file stays empty unless the link exists on disk; planFile() branches on it and resolve()
    // receives it.
    if (master.link && master.exists) row.file = master.link->path;
    if (preset.toCatalog) planCatalog(row, preset, catalog);
    if (preset.toFiles) planFile(row, preset, catalog, master);
    return row;
}

}  // namespace

// Builds a MasterFile as plan() would after reading, with the given path standing in as the linked
// file.
BatchRow planAgainst(const Song& song, const BatchPreset& preset, const CatalogReader& catalog, const QString& file,
                     const FileMetadata& meta) {
    MasterFile master;
    master.link = FileLink();
    master.link->songId = song.id;
    master.link->path = file;
    master.exists = true;
    master.meta = meta;
    master.device = masterDevice(file);
    return planRow(song, preset, catalog, master);
}

// The pool size bounded to 1..8: a pool of 16 gives 8, a reported size of 0 gives 1.
int planReadsInFlight() { return std::clamp(Parallel::poolSize(), 1, kMostReadsInFlight); }

std::vector<BatchRow> plan(const std::vector<Song>& songs, const BatchPreset& preset, const CatalogReader& catalog,
                           const Work& work) {
    const size_t count = songs.size();
    std::vector<MasterFile> masters(count);
    // Looked up here: the catalogue is read on the calling thread only.
    for (size_t i = 0; i < count; ++i) masters[i].link = catalog.masterAudio(songs[i].id);

    std::vector<BatchRow> rows;
    rows.reserve(count);
    Parallel::ordered(
        count, planReadsInFlight(),
        [&](size_t i) {
            MasterFile& master = masters[i];
            if (!master.link) return;
            // Existence is checked even without toFiles, because planRow() needs it to set
            // row.file.
            master.exists = FileStatus::shared().exists(master.link->path);
            if (master.exists && preset.toFiles) {
                master.meta = TagReader::read(master.link->path);
                master.device = masterDevice(master.link->path);
            }
        },
        [&](size_t i) {
            // Appends the row; rows match songs by position only if this runs in index order.
            rows.push_back(planRow(songs[i], preset, catalog, masters[i]));
            // Drops the read metadata once its row exists, so memory does not grow with the whole
            // batch.
            masters[i] = {};
            work.report(i + 1, count);
        },
        work.stop);
    // A stop leaves fewer rows than songs; a partial list is never returned.
    if (rows.size() < count) throw WorkStopped();
    return rows;
}

}  // namespace BatchEngine
