#pragma once

#include <QString>
#include <QUrl>

#include "model/record.h"
#include "platform/date.h"

// A file on disk linked to a song (master, stems, contract, artwork, ...).
struct FileLink {
    static constexpr const char* table = "files";
    static const FieldList<FileLink>& fields();
    static const std::vector<Column>& columns() { return RecordFields::columns<FileLink>(); }
    static const QStringList& indexed();

    RecordId id = RecordId::generate();
    RecordId songId;
    CompactText kind = CompactText::literal<"Master Audio">();
    CompactText path;
    CompactText label;
    Date addedAt = Date::now();

    QUrl url() const;
    // Whether the file exists, answered by the shared file-existence cache.
    bool exists() const;
    // Last path component.
    QString fileName() const;
    // Whether the path's last extension marks an audio file (any case).
    bool isAudio() const;
};

CADENZO_RECORD_OPERATORS(FileLink)
