#include "batch/batch_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/safe_save.h"

namespace {

bool writeAtomically(const QString& path, const QByteArray& bytes, bool durable) {
    try {
        SafeSave::write(path, bytes, durable ? SafeSaveFile::Durability::synced : SafeSaveFile::Durability::unsynced);
        return true;
    } catch (const SaveError&) {
        return false;
    }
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

bool BatchLog::save(const BatchRecord& record) const {
    if (!BatchRecords::isValidID(record.id)) return false;
    try {
        return save(EncodedRecord(record));
    } catch (const std::exception&) {
        // No record file for this save; the log text still goes out.
        QDir().mkpath(folder_);
        writeAtomically(textFile(record.id), record.log.join(QLatin1Char('\n')).toUtf8(), true);
        return false;
    }
}

bool BatchLog::save(const EncodedRecord& encoded, bool durable) const {
    const QString& id = encoded.record().id;
    if (!BatchRecords::isValidID(id)) return false;
    QDir().mkpath(folder_);
    const bool json = writeAtomically(recordFile(id), encoded.json(), durable);
    const bool text = writeAtomically(textFile(id), encoded.logText(), durable);
    return json && text;
}

namespace {

std::optional<BatchRecord> readRecord(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    auto record = BatchRecords::decode(file.readAll());
    if (!record || !BatchRecords::isValidID(record->id)) return std::nullopt;
    return record;
}

}  // namespace

std::optional<BatchRecord> BatchLog::load(const QString& id) const {
    const QString path = recordFile(id);
    if (path.isEmpty()) return std::nullopt;
    auto record = readRecord(path);
    if (!record || record->id != id) return std::nullopt;
    return record;
}

QList<BatchRecord> BatchLog::history() const {
    QDir dir(folder_);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QList<BatchRecord> records;
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (info.suffix() != QLatin1String("json") || !BatchRecords::isValidID(info.completeBaseName())) continue;
        if (auto record = readRecord(dir.filePath(name))) records.append(std::move(*record));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const BatchRecord& a, const BatchRecord& b) { return a.date > b.date; });
    return records;
}
