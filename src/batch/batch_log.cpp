#include "batch/batch_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "batch/batch_journal.h"
#include "batch/batch_log_text.h"
#include "batch/replaced_files.h"
#include "platform/error.h"
#include "platform/safe_save.h"

namespace {

SafeSaveFile::Durability durabilityOf(bool durable) {
    return durable ? SafeSaveFile::Durability::synced : SafeSaveFile::Durability::unsynced;
}

QString fileOf(const QString& folder, const QString& id, const char* extension) {
    if (!BatchRecords::isValidID(id)) return {};
    return folder + QLatin1Char('/') + id + QLatin1Char('.') + QLatin1String(extension);
}

}  // namespace

BatchLog BatchLog::inDataFolder(const QString& dataFolder) {
    return BatchLog(QDir(dataFolder).filePath(QStringLiteral("Batch Logs")));
}

QString BatchLog::recordFile(const QString& id) const { return fileOf(folder_, id, "json"); }

QString BatchLog::textFile(const QString& id) const { return fileOf(folder_, id, "txt"); }

QString BatchLog::journalFile(const QString& id) const { return fileOf(folder_, id, "journal"); }

void BatchLog::write(const EncodedRecord& encoded, bool durable) const {
    const QString& id = encoded.record().id;
    if (!BatchRecords::isValidID(id))
        throw AppError(AppError::Domain::data, QStringLiteral("The batch record has no valid id, so it wasn't saved."));
    QDir().mkpath(folder_);
    // Both are tried; the first failure is the one told.
    std::optional<SaveError> failed;
    try {
        SafeSave::write(recordFile(id), encoded.json(), durabilityOf(durable));
    } catch (const SaveError& error) {
        failed = error;
    }
    try {
        SafeSave::write(textFile(id), encoded.logText(), durabilityOf(durable));
    } catch (const SaveError& error) {
        if (!failed) failed = error;
    }
    if (failed) throw *failed;
}

bool BatchLog::save(const BatchRecord& record) const {
    if (!BatchRecords::isValidID(record.id)) return false;
    std::optional<EncodedRecord> encoded;
    try {
        encoded.emplace(record);
    } catch (const std::exception&) {
        // No record file for this save; the log text still goes out.
        QDir().mkpath(folder_);
        try {
            SafeSave::write(textFile(record.id), record.log.join(QLatin1Char('\n')).toUtf8());
        } catch (const SaveError&) {
        }
        return false;
    }
    return save(*encoded);
}

bool BatchLog::save(const EncodedRecord& encoded, bool durable) const {
    try {
        write(encoded, durable);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

std::optional<BatchRecord> readRecord(const QString& path, const BatchLog::Reading& reading = {}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Mapped rather than read first, so that the reading of a large record is all in the
    // parse's progress. A record is replaced whole, never rewritten in place, so the mapping
    // holds what was there when it was opened.
    const qint64 size = file.size();
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray bytes =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size)) : file.readAll();
    auto record = BatchRecords::decode(bytes, reading);
    if (!record || !BatchRecords::isValidID(record->id)) return std::nullopt;
    return record;
}

}  // namespace

BatchRecord BatchLog::completed(BatchRecord record, const TagBackupStore* backups) const {
    if (!BatchLogText::cutShort(record)) return record;
    const QString journal = journalFile(record.id);
    if (BatchJournal::inUse(journal)) return record;  // still running
    std::optional<ReplacedFiles> history;
    if (backups) history.emplace(*backups);
    const auto replaced = [&](const BatchJournal::Entry& entry) {
        return history ? history->of(entry) == ReplacedFiles::Fate::replaced : BatchJournal::replaced(entry);
    };
    QStringList written;
    for (const BatchJournal::Entry& entry : BatchJournal::read(journal).value_or(std::vector<BatchJournal::Entry>{})) {
        // What the batch wrote, or was about to write, so that its undo never reverts a file
        // that does not hold it (retagged since, or never replaced).
        if (!entry.tags.isEmpty() && !record.tagsWritten.contains(entry.backupID))
            record.tagsWritten.insert(entry.backupID, entry.tags);
        if (record.filesWritten.contains(entry.path) || written.contains(entry.path)) continue;
        if (replaced(entry)) written.append(entry.path);
    }
    record.filesWritten.append(written);
    for (const QString& path : written)
        record.log.append(BatchLogText::fileWrittenUnlogged(QFileInfo(path).fileName()));
    record.log.append(BatchLogText::interrupted(record.songsBefore.size(), size_t(record.filesWritten.size())));
    return record;
}

std::optional<BatchRecord> BatchLog::load(const QString& id, const TagBackupStore* backups,
                                          const Reading& reading) const {
    const QString path = recordFile(id);
    if (path.isEmpty()) return std::nullopt;
    auto record = readRecord(path, reading);
    if (!record || record->id != id) return std::nullopt;
    return completed(std::move(*record), backups);
}

namespace {

// Every readable record of the folder, as `make` turns it, newest first (the same date in name
// order).
template <class Kept, class Make>
QList<Kept> readRecords(const QString& folder, const Make& make) {
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QList<Kept> records;
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (info.suffix() != QLatin1String("json") || !BatchRecords::isValidID(info.completeBaseName())) continue;
        if (auto record = readRecord(dir.filePath(name))) records.append(make(std::move(*record)));
    }
    std::stable_sort(records.begin(), records.end(), [](const Kept& a, const Kept& b) { return a.date > b.date; });
    return records;
}

}  // namespace

QList<BatchRecord> BatchLog::history() const {
    return readRecords<BatchRecord>(folder_,
                                    [this](BatchRecord record) { return completed(std::move(record), nullptr); });
}

QList<BatchSummary> BatchLog::summaries() const {
    return readRecords<BatchSummary>(
        folder_, [this](BatchRecord record) { return BatchSummary::of(completed(std::move(record), nullptr)); });
}
