#include "ui/filetags/catalog_copy.h"

#include <cmath>

#include "audio/reader/core/id3_genres.h"
#include "batch/batch_field.h"
#include "exchange/number_text.h"
#include "model/audio_formats.h"
#include "model/code_check.h"
#include "model/fmt.h"
#include "model/music_key.h"
#include "model/music_key_tag.h"
#include "model/text.h"

namespace CatalogCopy {

namespace {

const QString kOriginalMix = QStringLiteral("Original Mix");

// The batch fields a file's tags seed for other songs, with the tag each is read from.
const std::pair<BatchField, TagKey> kCopyPairs[] = {
    {BatchField::artist, TagKey::artist},       {BatchField::composer, TagKey::composer},
    {BatchField::publisher, TagKey::publisher}, {BatchField::copyright, TagKey::copyright},
    {BatchField::year, TagKey::year},           {BatchField::genre, TagKey::genre},
    {BatchField::album, TagKey::album},         {BatchField::comment, TagKey::comment},
    {BatchField::language, TagKey::language},
};

QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

QString quotedLine(const QString& label, const QString& before, const QString& after) {
    return QStringLiteral("• ") + label + QStringLiteral(": “") + before + QStringLiteral("” → “") + after +
           QStringLiteral("”");
}

// A text field taken from a tag that is not empty and differs from the song's.
void takeText(Import& import, const Song& before, const FileMetadata& meta, TagKey key, CompactText Song::*field,
              const QString& label) {
    const QString value = meta.value(key);
    if (value.isEmpty() || Text::equal(value, before.*field)) return;
    import.after.*field = value;
    import.lines << quotedLine(label, orDash(before.*field), value);
}

}  // namespace

TagValues catalogValues(const Song& song, const CatalogReader& catalog) {
    TagValues out;
    const auto add = [&](TagKey key, const QString& value) {
        if (!value.isEmpty()) out.emplace_back(key, value);
    };
    QString title = song.title;
    if (!song.version.isEmpty() && song.version != kOriginalMix)
        title += QStringLiteral(" (") + song.version + QStringLiteral(")");
    add(TagKey::title, title);
    add(TagKey::artist, song.artistLine());
    QStringList writers;
    for (const Credit& credit : catalog.writersFor(song.id)) writers << credit.name;
    add(TagKey::composer, writers.join(QStringLiteral(", ")));
    add(TagKey::publisher, song.publisher.isEmpty() ? song.label : song.publisher);
    add(TagKey::copyright, song.copyrightLine.isEmpty() ? song.phonogramLine : song.copyrightLine);
    if (const std::optional<int> year = song.releaseYear())
        add(TagKey::year, song.dateReleased ? Fmt::day(song.dateReleased) : QString::number(*year));
    add(TagKey::genre, song.genre);
    if (song.bpm > 0) add(TagKey::bpm, Fmt::bpm(song.bpm));
    if (!song.musicalKey.isEmpty()) add(TagKey::key, MusicKey::tagValue(song.musicalKey));
    if (CodeCheck::isrc(song.isrc).isValid()) add(TagKey::isrc, CodeCheck::clean(song.isrc).toUpper());
    add(TagKey::barcode, song.upc);
    add(TagKey::lyrics, song.lyrics);
    add(TagKey::language, song.language);
    const QList<Release> releases = catalog.releasesContaining(song.id);
    if (!releases.isEmpty()) {
        add(TagKey::album, releases.first().title);
        for (const ReleaseTrack& track : catalog.tracksFor(releases.first().id))
            if (track.songId == song.id) {
                add(TagKey::track, QString::number(track.trackNumber));
                break;
            }
    }
    return out;
}

void fillFromCatalog(PendingEdits& edits, const Song& song, const CatalogReader& catalog, const FileMetadata& meta) {
    for (const auto& [key, value] : catalogValues(song, catalog))
        if (!Text::equal(meta.value(key), value)) edits.fields[key] = value;
    if (!song.proWorkID.isEmpty()) edits.custom[QStringLiteral("PRO WORK ID")] = song.proWorkID;
    if (!song.catalogNumber.isEmpty()) edits.custom[QStringLiteral("CATALOGNUMBER")] = song.catalogNumber;
}

void takePlan(PendingEdits& edits, const BatchRow& row) {
    for (const auto& [key, value] : row.edit.set) edits.fields[key] = value;
    for (const auto& [name, value] : row.edit.custom) edits.custom[name] = value;
}

BatchPreset seedPreset(const FileMetadata& meta) {
    BatchPreset preset;
    preset.name = QStringLiteral("Copied from ") + AudioFormats::lastPathComponent(meta.url);
    preset.toCatalog = false;
    preset.toFiles = true;
    for (const auto& [field, key] : kCopyPairs)
        if (const QString value = meta.value(key); !value.isEmpty())
            preset.values[BatchFields::rawValue(field)] = value;
    for (const TagField& field : meta.customFields()) preset.custom[PendingEditsView::customName(field)] = field.value;
    return preset;
}

Import importPlan(const Song& before, const FileMetadata& meta) {
    Import import{before, {}};
    takeText(import, before, meta, TagKey::title, &Song::title, QStringLiteral("Title"));
    takeText(import, before, meta, TagKey::artist, &Song::artist, QStringLiteral("Artist"));

    const QString genre = ID3Genres::resolve(meta.value(TagKey::genre));
    if (!genre.isEmpty() && !Text::equal(genre, before.genre)) {
        import.after.genre = genre;
        import.lines << quotedLine(QStringLiteral("Genre"), orDash(before.genre), genre);
    }

    if (const std::optional<double> bpm = NumberText::decimal(meta.value(TagKey::bpm));
        bpm && *bpm > 0 && *bpm != before.bpm) {
        import.after.bpm = *bpm;
        import.lines << QStringLiteral("• BPM: ") + Fmt::bpm(before.bpm) + QStringLiteral(" → ") + Fmt::bpm(*bpm);
    }

    if (const std::optional<QString> key = MusicKey::normalize(meta.value(TagKey::key));
        key && !Text::equal(*key, before.musicalKey)) {
        import.after.musicalKey = *key;
        import.lines << quotedLine(QStringLiteral("Key"), before.musicalKey, *key);
    }

    if (const QString isrc = meta.value(TagKey::isrc); CodeCheck::isrc(isrc).isValid()) {
        const QString formatted = CodeCheck::formatISRC(isrc);
        if (!formatted.isEmpty() && !Text::equal(formatted, before.isrc)) {
            import.after.isrc = formatted;
            import.lines << quotedLine(QStringLiteral("ISRC"), orDash(before.isrc), formatted);
        }
    }

    takeText(import, before, meta, TagKey::copyright, &Song::copyrightLine, QStringLiteral("Copyright"));
    takeText(import, before, meta, TagKey::publisher, &Song::publisher, QStringLiteral("Publisher"));
    takeText(import, before, meta, TagKey::barcode, &Song::upc, QStringLiteral("UPC"));

    if (const QString lyrics = meta.value(TagKey::lyrics); before.lyrics.isEmpty() && !lyrics.isEmpty()) {
        import.after.lyrics = lyrics;
        import.lines << quotedLine(QStringLiteral("Lyrics"), QStringLiteral("—"), lyrics);
    }

    const double duration = meta.tech.duration;
    if (std::isfinite(duration) && duration > 0 && std::fabs(duration - before.duration) > 0.5) {
        import.after.duration = duration;
        import.lines << QStringLiteral("• Duration: ") + Fmt::duration(before.duration) + QStringLiteral(" → ") +
                            Fmt::duration(duration);
    }
    return import;
}

BatchRecord importRecord(const Song& before, const QStringList& lines, const Date& now) {
    BatchRecord record;
    record.id = BatchRecords::makeImportID(now);
    record.name = QStringLiteral("Copy tags into catalog: ") + before.displayTitle();
    record.date = now;
    record.songsBefore = {before};
    record.log = lines;
    return record;
}

QString valueCount(int count) { return Fmt::count(count, QStringLiteral("value"), QStringLiteral("values")); }

}  // namespace CatalogCopy
