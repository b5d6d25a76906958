#include "exchange/audio_tags.h"

#include "audio/reader/tag_reader.h"
#include "model/audio_formats.h"
#include "model/number_text.h"
#include "model/text.h"
#include "tagsync/song_tags.h"

namespace AudioScanner {

namespace {

using MasterTagText::yearOf;

bool endsWithAny(const QString& key, std::initializer_list<const char16_t*> endings) {
    for (const char16_t* ending : endings)
        if (key.endsWith(QStringView(ending))) return true;
    return false;
}

// The metadata items of an M4A or other media file: the common title, artist, album and
// creation date and the writer, copyright and lyrics items (the first item of each wins),
// then tempo, key and ISRC (the last wins) and genre (the first wins) by the items'
// identifiers.
void readMediaItems(const FileMetadata& meta, AudioTags& tags) {
    tags.duration = meta.tech.duration;
    for (const TagField& item : meta.fields) {
        if (item.source != QLatin1String("MP4") || item.label == QLatin1String("Picture")) continue;
        const QString& s = item.value;
        const QString lower = item.key.toLower();
        // The common keys: the reader's own mapping of MP4 atoms, the plain names of others.
        const std::optional<TagKey> common = item.tagKey;
        const auto is = [&](TagKey key, const char* name) {
            return common ? *common == key : lower == QLatin1String(name);
        };
        if (!s.isEmpty()) {
            if (is(TagKey::title, "title") && tags.title.isEmpty()) tags.title = s;
            if (is(TagKey::artist, "artist") && tags.artist.isEmpty()) tags.artist = s;
            if (is(TagKey::album, "album") && tags.album.isEmpty()) tags.album = s;
            if (is(TagKey::year, "date") && !tags.year) tags.year = yearOf(s);
            if (common == TagKey::composer && tags.composer.isEmpty()) tags.composer = s;
            if (common == TagKey::copyright && tags.copyright.isEmpty()) tags.copyright = s;
            if (common == TagKey::lyrics && tags.lyrics.isEmpty()) tags.lyrics = s;
        }
        if (endsWithAny(item.key, {u"TBPM", u"tmpo"}) || lower.contains(QLatin1String("bpm"))) {
            if (const auto value = NumberText::decimal(Text::trimSpacesTabs(s)); value && *value > 0) tags.bpm = *value;
        }
        if ((item.key.endsWith(QLatin1String("TKEY")) || lower.contains(QLatin1String("initialkey"))) && !s.isEmpty())
            tags.key = s;
        if ((item.key.endsWith(QLatin1String("TSRC")) || lower.contains(QLatin1String("isrc"))) && !s.isEmpty())
            tags.isrc = s;
        const bool genreItem = endsWithAny(item.key, {u"TCON", u"gnre", u"%A9gen", u"\u00A9gen"}) ||
                               (!common && lower == QLatin1String("genre"));
        if (genreItem && !s.isEmpty() && tags.genre.isEmpty()) tags.genre = s;
    }
}

}  // namespace

namespace {

AudioTags tagsOf(const FileMetadata& meta, const QString& path) {
    AudioTags tags;
    if (AudioContainers::canWrite(meta.container))
        tags = SongTags::scan(meta);
    else
        readMediaItems(meta, tags);
    if (tags.title.isEmpty()) tags.title = titleFromFileName(path, tags.artist);
    return tags;
}

}  // namespace

AudioTags readTags(const QString& path) { return tagsOf(TagReader::read(path, PictureRead::sizeAndKind), path); }

std::optional<AudioTags> readTagsOfReadable(const QString& path) {
    const FileSource file = FileSource::open(path);
    if (!file.isOpen() || file.size() == 0) return std::nullopt;
    const FileMetadata meta = TagReader::read(file, path, PictureRead::sizeAndKind);
    // Every container's reader learns the sample rate or the length from the audio's own
    // header; bytes that only carry an audio name give neither, and are no master.
    if (!(meta.tech.sampleRate > 0) && !(meta.tech.duration > 0)) return std::nullopt;
    return tagsOf(meta, path);
}

QString titleFromFileName(const QString& path, QString& artist) {
    QString name = AudioFormats::lastPathComponent(path);
    const QString extension = AudioFormats::pathExtension(path);
    if (!extension.isEmpty()) name.chop(extension.size() + 1);
    QStringList parts = name.split(QStringLiteral(" - "));
    if (parts.size() == 1) return name.replace(u'_', u' ');
    if (artist.isEmpty()) artist = Text::trimSpacesTabs(parts.front());
    parts.removeFirst();
    return Text::trimWhitespace(parts.join(QStringLiteral(" - ")));
}

}  // namespace AudioScanner
