#include "batch/batch_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "batch/batch_journal.h"
#include "batch/batch_log_text.h"
#include "batch/batch_record_read.h"
#include "batch/replaced_files.h"
#include "platform/error.h"
#include "platform/folder_sync.h"
#include "platform/safe_save.h"

namespace {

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

QString BatchLog::partsFile(const QString& id) const { return fileOf(folder_, id, "parts"); }

QString BatchLog::journalFile(const QString& id) const { return fileOf(folder_, id, "journal"); }

namespace {

void requireValidID(const QString& id) {
    if (!BatchRecords::isValidID(id))
        throw AppError(AppError::Domain::data, QStringLiteral("The batch record has no valid id, so it wasn't saved."));
}

}  // namespace

void BatchLog::write(const EncodedRecord& encoded) const {
    const QString& id = encoded.record().id;
    requireValidID(id);
    QByteArray json;
    try {
        json = encoded.json();
    } catch (const std::exception& error) {
        throw AppError(AppError::Domain::data, QStringLiteral("The batch record couldn't be encoded (") +
                                                   errorText(error) + QStringLiteral("), so it wasn't saved."));
    }
    makeFolderDurably(folder_);
    // Both are tried; the first failure is the one told.
    std::optional<SaveError> failed;
    try {
        SafeSave::write(recordFile(id), json);
        // The whole record holds whatever parts it had.
        QFile::remove(partsFile(id));
    } catch (const SaveError& error) {
        failed = error;
    }
    try {
        SafeSave::write(textFile(id), encoded.logText());
    } catch (const SaveError& error) {
        if (!failed) failed = error;
    }
    if (failed) throw *failed;
}

bool BatchLog::save(const BatchRecord& record) const {
    try {
        write(EncodedRecord(record));
        return true;
    } catch (const SaveError&) {
        return false;
    } catch (const std::exception&) {
        if (!BatchRecords::isValidID(record.id)) return false;
        // No record file for this save; the log text still goes out.
        makeFolderDurably(folder_);
        try {
            SafeSave::write(textFile(record.id), EncodedRecord(record).logText());
        } catch (const SaveError&) {
        }
        return false;
    }
}

void BatchLog::append(const QString& id, const BatchRecordPart& part, bool durable) const {
    requireValidID(id);
    if (part.empty()) return;
    SafeSave::append(partsFile(id), BatchRecordParts::encode(part),
                     durable ? SafeSaveFile::Durability::synced : SafeSaveFile::Durability::unsynced);
    // The text log follows, left to the system to write out (its lines are a copy of the
    // record's, for reading), so that a part costs one flush; one the user removed stays removed.
    if (part.log.isEmpty() || !QFileInfo::exists(textFile(id))) return;
    QStringList lines = part.log;
    for (QString& line : lines) line = BatchLogText::oneLine(line);
    try {
        SafeSave::appendText(textFile(id), lines.join(QLatin1Char('\n')).toUtf8(), SafeSaveFile::Durability::unsynced);
    } catch (const SaveError&) {
        // The record holds the lines; the text log is only their copy for reading.
    }
}

std::optional<BatchRecord> BatchLog::readSaved(const QString& id, const Reading& reading) const {
    const QString path = recordFile(id);
    if (path.isEmpty()) return std::nullopt;
    return BatchRecordRead::of(path, partsFile(id), id, reading).record;
}

BatchRecordPart BatchLog::journalPart(const BatchRecord& record, const TagBackupStore* backups) const {
    BatchRecordPart part;
    if (!BatchLogText::cutShort(record)) return part;
    const QString journal = journalFile(record.id);
    if (BatchJournal::inUse(journal)) return part;  // still running
    std::optional<ReplacedFiles> history;
    if (backups) history.emplace(*backups);
    const auto replaced = [&](const BatchJournal::Entry& entry) {
        return history ? history->of(entry) == ReplacedFiles::Fate::replaced : BatchJournal::replaced(entry);
    };
    for (const BatchJournal::Entry& entry : BatchJournal::read(journal).value_or(std::vector<BatchJournal::Entry>{})) {
        // What the batch wrote, or was about to write, so that its undo never reverts a file
        // that does not hold it (retagged since, or never replaced).
        if (!entry.tags.isEmpty() && !record.tagsWritten.contains(entry.backupID))
            part.tagsWritten.insert(entry.backupID, entry.tags);
        if (record.filesWritten.contains(entry.path) || part.files.contains(entry.path)) continue;
        if (replaced(entry)) part.files.append(entry.path);
    }
    for (const QString& path : part.files)
        part.log.append(BatchLogText::fileWrittenUnlogged(QFileInfo(path).fileName()));
    part.log.append(
        BatchLogText::interrupted(record.songsBefore.size(), size_t(record.filesWritten.size() + part.files.size())));
    return part;
}

BatchRecord BatchLog::completed(BatchRecord record, const TagBackupStore* backups, BatchRecordPart* added) const {
    BatchRecordPart part = journalPart(record, backups);
    if (!part.empty()) BatchRecordParts::apply(record, BatchRecordParts::encode(part));
    if (added) *added = std::move(part);
    return record;
}

std::optional<BatchRecord> BatchLog::load(const QString& id, const TagBackupStore* backups, const Reading& reading,
                                          BatchRecordPart* added) const {
    auto record = readSaved(id, reading);
    if (!record) return std::nullopt;
    return completed(std::move(*record), backups, added);
}

std::optional<BatchRecord> BatchLog::loadAsSaved(const QString& id) const { return readSaved(id); }

namespace {

// Newest first, the same date in name order (as listed).
template <class Kept>
QList<Kept> newestFirst(QList<Kept> records) {
    std::stable_sort(records.begin(), records.end(), [](const Kept& a, const Kept& b) { return a.date > b.date; });
    return records;
}

// Every record file of the folder, as `make` turns it (a record read, or a record that cannot be
// read and what is known of it; none to leave it out), newest first.
template <class Kept, class Make>
QList<Kept> readRecords(const BatchLog& log, const Make& make) {
    QDir dir(log.folder());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QList<Kept> records;
    for (const QString& name : names) {
        const QFileInfo info(name);
        const QString id = info.completeBaseName();
        if (info.suffix() != QLatin1String("json") || !BatchRecords::isValidID(id)) continue;
        if (std::optional<Kept> kept = make(id, BatchRecordRead::of(dir.filePath(name), log.partsFile(id))))
            records.append(std::move(*kept));
    }
    return newestFirst(std::move(records));
}

// What a journal left without its record names (a record removed by hand): a summary that
// says so, since the files it names stay changed; none for a journal that names nothing, is
// held by a running batch, or has its record.
std::optional<BatchSummary> orphanJournal(const BatchLog& log, const QString& id) {
    const QString journal = log.journalFile(id);
    if (journal.isEmpty() || QFileInfo::exists(log.recordFile(id)) || BatchJournal::inUse(journal)) return std::nullopt;
    const auto entries = BatchJournal::read(journal);
    if (!entries || entries->empty()) return std::nullopt;
    QSet<QString> files;
    for (const BatchJournal::Entry& entry : *entries) files.insert(entry.path);
    BatchSummary summary;
    summary.id = id;
    summary.date = Date::fromQDateTime(QFileInfo(journal).lastModified());
    summary.unreadable = BatchLogText::recordFileMissing(size_t(files.size()));
    return summary;
}

}  // namespace

QList<BatchRecord> BatchLog::history() const {
    return readRecords<BatchRecord>(*this, [this](const QString&, BatchRecordRead read) -> std::optional<BatchRecord> {
        if (!read.record) return std::nullopt;
        return completed(std::move(*read.record), nullptr);
    });
}

QList<BatchSummary> BatchLog::summaries() const {
    QList<BatchSummary> summaries = readRecords<BatchSummary>(*this, [this](const QString& id, BatchRecordRead read) {
        if (read.record) return std::optional(BatchSummary::of(completed(std::move(*read.record), nullptr)));
        BatchSummary unreadable;
        unreadable.id = id;
        unreadable.name = read.name;
        unreadable.date = read.date;
        unreadable.unreadable = read.why;
        return std::optional(std::move(unreadable));
    });
    const QStringList journals =
        QDir(folder_).entryList({QStringLiteral("*.journal")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : journals)
        if (std::optional<BatchSummary> orphan = orphanJournal(*this, QFileInfo(name).completeBaseName()))
            summaries.append(std::move(*orphan));
    return newestFirst(std::move(summaries));
}
