/*
 * Describes the FileLink record to the storage layer and answers questions about its path: its
 * URL, whether it exists, its last component and whether it is audio.
 */
#include "model/file_link.h"

#include "model/audio_formats.h"
#include "model/file_status.h"

const FieldList<FileLink>& FileLink::fields() {
    static const FieldList<FileLink> list = {
        {"id", &FileLink::id},     {"songId", &FileLink::songId}, {"kind", &FileLink::kind},
        {"path", &FileLink::path}, {"label", &FileLink::label},   {"addedAt", &FileLink::addedAt},
    };
    return list;
}

const QStringList& FileLink::indexed() {
    static const QStringList list = {QStringLiteral("songId")};
    return list;
}

QUrl FileLink::url() const { return QUrl::fromLocalFile(path); }

// An empty path is false; an answer younger than FileStatus's ttl comes from its cache, so a file
// just deleted may still read as present.
bool FileLink::exists() const { return FileStatus::shared().exists(path); }

QString FileLink::fileName() const { return AudioFormats::lastPathComponent(path); }

bool FileLink::isAudio() const { return AudioFormats::isAudio(path); }
