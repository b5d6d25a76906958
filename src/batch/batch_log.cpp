#include "batch/batch_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString fileOf(const QString& folder, const QString& id, const char* extension) {
    if (!BatchRecords::isValidID(id)) return {};
    return folder + QLatin1Char('/') + id + QLatin1Char('.') + QLatin1String(extension);
}

}  // namespace

QString BatchLog::recordFile(const QString& id) const { return fileOf(folder_, id, "json"); }

QString BatchLog::textFile(const QString& id) const { return fileOf(folder_, id, "txt"); }

bool BatchLog::save(const BatchRecord& record) const {
    std::vector<std::string> parts;
    parts.reserve(record.songsBefore.size());
    try {
        for (const Song& song : record.songsBefore) parts.push_back(BatchRecords::encodeSong(song));
    } catch (const std::exception&) {
        parts.clear();  // no record file for this save; the log text still goes out
    }
    return save(record, parts);
}

bool BatchLog::save(const BatchRecord& record, const std::vector<std::string>& songParts) const {
    if (!BatchRecords::isValidID(record.id)) return false;
    QDir().mkpath(folder_);
    bool saved = false;
    if (songParts.size() == record.songsBefore.size()) {
        try {
            saved = writeAtomically(recordFile(record.id), BatchRecords::encode(record, songParts));
        } catch (const std::exception&) {
            saved = false;  // not encodable: no record file for this save
        }
    }
    const bool text = writeAtomically(textFile(record.id), record.log.join(QLatin1Char('\n')).toUtf8());
    return saved && text;
}

QList<BatchRecord> BatchLog::history() const {
    QDir dir(folder_);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QList<BatchRecord> records;
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (info.suffix() != QLatin1String("json") || !BatchRecords::isValidID(info.completeBaseName())) continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        auto record = BatchRecords::decode(file.readAll());
        if (!record || !BatchRecords::isValidID(record->id)) continue;
        records.append(std::move(*record));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const BatchRecord& a, const BatchRecord& b) { return a.date > b.date; });
    return records;
}
