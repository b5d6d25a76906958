#include "exchange/file_panels.h"

#include "model/audio_formats.h"

namespace FileTypes {

QStringList nameFilters(const QList<FileType>& types) {
    QStringList filters;
    for (const FileType& type : types) {
        QStringList patterns;
        for (const QString& suffix : type.suffixes) patterns.append(QStringLiteral("*.") + suffix);
        // For {"CSV", {"csv", "txt"}} this gives "CSV (*.csv *.txt)".
        filters.append(type.name + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters;
}

bool accepts(const QList<FileType>& types, const QString& path) {
    if (types.isEmpty()) return true;
    // Both sides are lower-cased, so "CSV" matches "csv".
    const QString extension = AudioFormats::pathExtension(path).toLower();
    for (const FileType& type : types)
        for (const QString& suffix : type.suffixes)
            if (suffix.toLower() == extension) return true;
    return false;
}

}  // namespace FileTypes

// Answers are used first in, first out; with the queue empty, the panel reads as cancelled.
QStringList ScriptedFilePanels::next() { return answers_.isEmpty() ? QStringList() : answers_.takeFirst(); }

std::optional<QString> ScriptedFilePanels::save(const QString& name, const QList<FileType>& types) {
    // Each request is recorded before it is answered, so cancelled requests show in requests()
    // too.
    requests_.append(Request{Panel::save, name, types, false, {}});
    const QStringList locations = next();
    if (locations.isEmpty()) return std::nullopt;
    return locations.front();
}

std::optional<QString> ScriptedFilePanels::open(const QList<FileType>& types, bool folders, const QString& message) {
    requests_.append(Request{Panel::open, {}, types, folders, message});
    const QStringList locations = next();
    if (locations.isEmpty()) return std::nullopt;
    return locations.front();
}

QStringList ScriptedFilePanels::openFiles(const QString& message) {
    // Marked as allowing folders, since this panel takes files and folders together.
    requests_.append(Request{Panel::openFiles, {}, {}, true, message});
    return next();
}
