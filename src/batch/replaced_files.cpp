/*
 * Works out a journalled file's fate from tag checksums. It compares the file's checksum now with
 * the one journalled for its new file and with the one of the batch's backup. When neither
 * matches, it compares with the next backup made of the same path. The store's backups are read
 * once, on first need, and kept by id and by path for the rest of the pass.
 */
#include "batch/replaced_files.h"

#include "batch/tag_checksum.h"

ReplacedFiles::Fate ReplacedFiles::of(const BatchJournal::Entry& entry) {
    if (entry.tags.isEmpty()) return Fate::replaced;
    const std::optional<QString> now = TagChecksum::ofFile(entry.path);
    // A file whose checksum cannot be read gives none, which never equals journalled tags, so it
    // goes on to the backup comparison.
    if (now == entry.tags) return Fate::replaced;
    const auto saved = listed().byID.constFind(entry.backupID);
    // An entry whose backup id is not in the store cannot be told either way.
    return saved != listed().byID.cend() ? fate(*saved, now, entry.tags) : Fate::unknown;
}

bool ReplacedFiles::keptElsewhere(const TagBackupRecord& backup) {
    return fate(backup, TagChecksum::ofFile(backup.path), std::nullopt) == Fate::neverReplaced;
}

ReplacedFiles::Fate ReplacedFiles::fate(const TagBackupRecord& batchBackup, const std::optional<QString>& now,
                                        const std::optional<QString>& written) {
    const std::optional<QString> before = TagChecksum::ofBackup(backups_, batchBackup);
    if (!before) return Fate::unknown;
    if (now == before) return Fate::neverReplaced;
    // Retagged since: the write that did it saved what it found.
    const std::optional<TagBackupRecord> next = nextBackup(batchBackup);
    const std::optional<QString> found = next ? TagChecksum::ofBackup(backups_, *next) : std::nullopt;
    if (!found) return Fate::unknown;
    // `written` is none when called from keptElsewhere(), so only of() can reach replaced here.
    if (found == written) return Fate::replaced;
    if (found == before) return Fate::neverReplaced;
    return Fate::unknown;
}

const ReplacedFiles::Listed& ReplacedFiles::listed() {
    if (listed_) return *listed_;
    listed_.emplace();
    for (const TagBackupRecord& record : backups_.all()) {
        listed_->byID.insert(record.id, record);
        listed_->byPath[record.path].append(record);
    }
    return *listed_;
}

std::optional<TagBackupRecord> ReplacedFiles::nextBackup(const TagBackupRecord& batchBackup) {
    // Ids sort as the times they were made; the store lists them newest first.
    std::optional<TagBackupRecord> next;
    for (const TagBackupRecord& record : listed().byPath.value(batchBackup.path)) {
        // Ids are compared as UTF-8 bytes and the list is newest first, so the loop stops at the
        // first record not newer than the batch's, and the last one kept is the oldest newer one.
        // For ids c, b, a with the batch's b, c is kept, b stops the loop, and the result is c.
        if (record.id.toUtf8() <= batchBackup.id.toUtf8()) break;
        next = record;
    }
    return next;
}
