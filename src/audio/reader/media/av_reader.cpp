/*
 * Fills a FileMetadata record from what a media-framework probe reports. The probe's duration and
 * first audio track set the tech fields, and each metadata item becomes either a read-only "MP4"
 * TagField or, for artwork, a Picture plus a summary field, numbered in probe order. The
 * FileSource overload probes meta.url first. Then, for m4a containers only, it adds a "tmpo" field
 * read from the file's atoms when the probe gave none. The audio region always spans the whole
 * file, so tech.fileSize must already be set.
 */
#include "audio/reader/media/av_reader.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "audio/reader/core/byte_count.h"
#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/reader/media/mp4_tempo.h"
#include "platform/media/media_probe.h"

namespace {

// MP4 atoms that stand for a common field.
std::optional<TagKey> atomTagKey(const QString& atom) {
    static const struct {
        const char16_t* atom;
        TagKey key;
    } table[] = {
        {u"\u00A9nam", TagKey::title},     {u"\u00A9ART", TagKey::artist},   {u"\u00A9alb", TagKey::album},
        {u"aART", TagKey::albumArtist},    {u"\u00A9wrt", TagKey::composer}, {u"cprt", TagKey::copyright},
        {u"\u00A9day", TagKey::year},      {u"\u00A9gen", TagKey::genre},    {u"tmpo", TagKey::bpm},
        {u"\u00A9cmt", TagKey::comment},   {u"\u00A9lyr", TagKey::lyrics},   {u"\u00A9grp", TagKey::grouping},
        {u"\u00A9too", TagKey::encodedBy}, {u"trkn", TagKey::track},         {u"disk", TagKey::disc},
    };
    // A linear scan with an exact, case-sensitive match; an atom not in the table gives nullopt.
    for (const auto& row : table) {
        if (atom == QStringView(row.atom)) return row.key;
    }
    return std::nullopt;
}

// The atom table, then freeform names that carry a common field in any letter case.
std::optional<TagKey> itemTagKey(const QString& key) {
    // A freeform match overrides the atom result, checked in order isrc, initialkey, then
    // publisher or label, as substrings of the lowercased key; for example "MyLabel" becomes
    // "mylabel" and maps to publisher.
    std::optional<TagKey> tagKey = atomTagKey(key);
    const QString lower = key.toLower();
    if (lower.contains(QLatin1String("isrc"))) {
        tagKey = TagKey::isrc;
    } else if (lower.contains(QLatin1String("initialkey"))) {
        tagKey = TagKey::key;
    } else if (lower.contains(QLatin1String("publisher")) || lower.contains(QLatin1String("label"))) {
        tagKey = TagKey::publisher;
    }
    return tagKey;
}

QString codecName(const QString& formatId) {
    if (formatId == QLatin1String(".mp3")) return QStringLiteral("MP3");
    // "aac " carries a trailing space, since format ids are four characters; any id not listed
    // becomes "Other".
    if (formatId == QLatin1String("aac ") || formatId == QLatin1String("aach") || formatId == QLatin1String("aacp"))
        return QStringLiteral("AAC");
    if (formatId == QLatin1String("alac")) return QStringLiteral("Apple Lossless (ALAC)");
    if (formatId == QLatin1String("flac")) return QStringLiteral("FLAC");
    if (formatId == QLatin1String("lpcm")) return QStringLiteral("PCM");
    return QStringLiteral("Other");
}

QString keyText(const MediaMetadataItem& item) {
    // Falls back from key to identifier to "?", so every field gets a non-empty key.
    if (!item.key.isEmpty()) return item.key;
    if (!item.identifier.isEmpty()) return item.identifier;
    return QStringLiteral("?");
}

void readTrack(TechInfo& tech, const MediaAudioTrack& track) {
    // The data rate is reported in single precision; rounding follows it.
    const float kbps = static_cast<float>(track.estimatedDataRate) / 1000.0f;
    // A non-finite rate leaves any earlier bitrate in place; for example 256000 gives 256.
    if (std::isfinite(kbps)) tech.bitrateKbps = std::round(kbps);
    tech.sampleRate = track.sampleRate;
    tech.channels = track.channels;
    tech.bitDepth = track.bitsPerChannel;
    tech.codec = codecName(track.formatId);
}

void readItem(FileMetadata& meta, const MediaMetadataItem& item, int index) {
    const QString key = keyText(item);
    // Artwork needs raw data plus either the artwork flag or the "covr" key; string-only cover
    // items fall through to ordinary fields.
    if (item.dataValue && (item.isArtwork || key == QLatin1String("covr"))) {
        const QByteArray& data = *item.dataValue;
        Picture picture;
        // Only the first two bytes pick the type; any other data is labelled JPEG.
        picture.mime = data.startsWith("\x89\x50") ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
        picture.type = 3;
        picture.data = data;
        meta.pictures.append(picture);
        // The cover also becomes a field showing only its size, so it appears in the field list
        // with the same index.
        meta.fields.append(TagField{QStringLiteral("MP4"), key, std::nullopt,
                                    QStringLiteral("Cover art \u00B7 ") + ByteCount::fileStyle(uint64_t(data.size())),
                                    QStringLiteral("Picture"), std::nullopt, index, false});
        return;
    }
    // Stays empty when the item has neither a string nor data.
    QString value;
    if (item.stringValue) {
        value = *item.stringValue;
    } else if (item.dataValue) {
        // Data without a string shows its length, for example "12 bytes".
        value = QString::number(item.dataValue->size()) + QStringLiteral(" bytes");
    }
    const std::optional<TagKey> tagKey = itemTagKey(key);
    // Recognised keys take the common label; unknown keys show their raw text as the label.
    meta.fields.append(TagField{QStringLiteral("MP4"), key, std::nullopt, value, tagKey ? TagKeys::label(*tagKey) : key,
                                tagKey, index, false});
}

}  // namespace

namespace TagReader {

void readAV(FileMetadata& meta, const FileSource& file) {
    // Must run first, so that the tempo check below sees the probe's own items.
    readAV(meta, MediaProbing::probe(meta.url));
    if (meta.container != AudioContainer::m4a) return;
    // Only an "MP4" field keyed "tmpo" counts, so a tempo from another source does not suppress
    // this one.
    const bool reported = std::any_of(meta.fields.cbegin(), meta.fields.cend(),
                                      [](const TagField& f) { return f.source == u"MP4" && f.key == u"tmpo"; });
    if (reported) return;
    if (const auto bpm = MP4Atoms::tempo(file)) {
        // After the framework's items, numbered on from them.
        const auto index = static_cast<int>(std::count_if(meta.fields.cbegin(), meta.fields.cend(),
                                                          [](const TagField& f) { return f.source == u"MP4"; }));
        meta.fields.append(TagField{QStringLiteral("MP4"), QStringLiteral("tmpo"), std::nullopt, QString::number(*bpm),
                                    TagKeys::label(TagKey::bpm), TagKey::bpm, index, false});
    }
}

void readAV(FileMetadata& meta, const MediaProbe& probe) {
    TechInfo& tech = meta.tech;
    // For other containers the extension is used, for example "song.ogg" gives "OGG"; a name
    // without a suffix gives an empty format.
    tech.format =
        meta.container == AudioContainer::m4a ? QStringLiteral("MPEG-4 audio") : QFileInfo(meta.url).suffix().toUpper();
    // Keeps any earlier duration when the probe has none or reports a non-finite value.
    if (probe.durationSeconds && std::isfinite(*probe.durationSeconds)) tech.duration = *probe.durationSeconds;
    if (probe.audioTrack) readTrack(tech, *probe.audioTrack);
    int index = 0;
    // The index advances for artwork items too, so each field's index matches its position in
    // probe.items.
    for (const MediaMetadataItem& item : probe.items) readItem(meta, item, index++);
    // Nothing here is rewritten: the whole file counts as audio.
    tech.audioStart = 0;
    tech.audioLength = tech.fileSize;
}

}  // namespace TagReader
