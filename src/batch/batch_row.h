#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "audio/writer/tag_edit.h"
#include "model/song.h"

// The preview of one song in a planned batch: what changes in its catalogue record, which
// writer credit is added, and what changes in its master file's tags. Made by
// BatchEngine::plan, shown by the batch screen and handed unchanged to BatchApply.
struct BatchRow {
    Song song;                         // the song as it was when planned
    std::optional<QString> file;       // its master file, when one is linked and exists
    QList<FieldChange> catalog;        // one line per changed catalogue field, then the writer credit
    QList<FieldChange> tags;           // the file's tag changes as the writer previews them
    Song newSong;                      // the song with the catalogue changes made
    TagEdit edit;                      // what to write into `file`; empty when nothing is
    std::optional<QString> fileNote;   // why the file is left alone
    bool noMaster = false;             // the song has no master file linked (fileNote says so)
    std::optional<QString> addWriter;  // the name of a 100% writer credit to create

    // The master as planned, for the batch's check of free space: its size, the bytes around
    // its audio (what its tag backup keeps) and the disk it is on; `known` once planning read
    // the file.
    struct FileSpace {
        std::uint64_t size = 0;
        std::uint64_t tagBytes = 0;
        std::uint64_t device = 0;
        bool known = false;
    };
    FileSpace fileSpace;

    QString id() const { return song.id; }
    // Whether applying the row changes anything; a row with only a note does not.
    bool hasChanges() const { return !catalog.isEmpty() || !tags.isEmpty() || addWriter.has_value(); }
};
