/*
 * Moves tag values between a song's catalogue record and a file. It fills pending edits from the
 * catalogue or from a batch row, turns a file's tags into a files-only batch preset, builds the
 * BatchRecord logged when file tags are copied into the catalogue, and words a value count.
 */
#include "ui/filetags/catalog_copy.h"

#include "model/audio_formats.h"
#include "model/fmt.h"
#include "model/text.h"
#include "tagsync/batch_field.h"
#include "tagsync/song_tags.h"

namespace CatalogCopy {

void fillFromCatalog(PendingEdits& edits, const Song& song, const CatalogReader& catalog, const FileMetadata& meta) {
    // Only values that Text::equal finds different from the file's go into the edits. The two
    // custom fields below are set whenever the song has them, without comparing.
    for (const auto& [key, value] : SongTags::fill(song, catalog))
        if (!Text::equal(meta.value(key), value)) edits.fields[key] = value;
    if (!song.proWorkID.isEmpty()) edits.custom[QStringLiteral("PRO WORK ID")] = song.proWorkID;
    if (!song.catalogNumber.isEmpty()) edits.custom[QStringLiteral("CATALOGNUMBER")] = song.catalogNumber;
}

void takePlan(PendingEdits& edits, const BatchRow& row) {
    // A row's values overwrite any pending edit for the same key and leave other edits in place.
    for (const auto& [key, value] : row.edit.set) edits.fields[key] = value;
    for (const auto& [name, value] : row.edit.custom) edits.custom[name] = value;
}

BatchPreset seedPreset(const FileMetadata& meta) {
    BatchPreset preset;
    preset.name = QStringLiteral("Copied from ") + AudioFormats::lastPathComponent(meta.url);
    preset.toCatalog = false;
    preset.toFiles = true;
    // Only rows with a batch field and a non-empty file value are taken. Every custom field is
    // copied as it stands.
    for (const SongTags::Row& row : SongTags::rows())
        if (row.batch)
            if (const QString value = meta.value(*row.tag); !value.isEmpty())
                preset.values[BatchFields::rawValue(*row.batch)] = value;
    for (const TagField& field : meta.customFields()) preset.custom[PendingEditsView::customName(field)] = field.value;
    return preset;
}

BatchRecord importRecord(const Song& before, const QStringList& lines, const Date& now) {
    BatchRecord record;
    // The ID and the record's date both come from `now`. songsBefore keeps the song as it was
    // before the copy.
    record.id = BatchRecords::makeImportID(now);
    record.name = QStringLiteral("Copy tags into catalog: ") + before.displayTitle();
    record.date = now;
    record.songsBefore = {before};
    record.log = lines;
    return record;
}

// Fmt::count chooses "value" or "values" for the count.
QString valueCount(int count) { return Fmt::count(count, QStringLiteral("value"), QStringLiteral("values")); }

}  // namespace CatalogCopy
