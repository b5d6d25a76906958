/*
 * Reads what FFmpeg's demuxer reports about a file without decoding any audio: container names,
 * duration, overall bit rate, the first audio stream's parameters, text metadata and attached
 * pictures. Opening goes through `media_input::open`; any error there yields a default result with
 * `opened` false. Text items come from the container dictionary first, then (outside MP4) from the
 * first audio stream's dictionary, with a shared `seen` set so the earlier source wins. For MP4,
 * FFmpeg's key names are mapped back to atom names and structural keys are dropped. Picture items
 * are appended after all text items.
 */
#include "platform/media/media_probe.h"

#include <QSet>

#include "platform/media/ffmpeg_library.h"
#include "platform/media/media_input.h"
#include "platform/media/mp4_item_keys.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

namespace {

// AAC is split by profile: HE gives "aach", HE v2 "aacp", and any other profile "aac ", with a
// trailing space to keep four characters.
QString formatIdFor(const AVCodecParameters& par) {
    switch (par.codec_id) {
        case AV_CODEC_ID_MP3:
            return QStringLiteral(".mp3");
        case AV_CODEC_ID_AAC:
        case AV_CODEC_ID_AAC_LATM:
            if (par.profile == FF_PROFILE_AAC_HE) return QStringLiteral("aach");
            if (par.profile == FF_PROFILE_AAC_HE_V2) return QStringLiteral("aacp");
            return QStringLiteral("aac ");
        case AV_CODEC_ID_ALAC:
            return QStringLiteral("alac");
        case AV_CODEC_ID_FLAC:
            return QStringLiteral("flac");
        default:
            break;
    }
    const AVCodecDescriptor* desc = ffmpeg().avcodec_descriptor_get(par.codec_id);
    // Relies on FFmpeg's codec id order: ids from the first audio id up to, but not including,
    // ADPCM IMA QT are the PCM family. Codecs with no descriptor give an empty id.
    if (par.codec_id >= AV_CODEC_ID_FIRST_AUDIO && par.codec_id < AV_CODEC_ID_ADPCM_IMA_QT)
        return QStringLiteral("lpcm");  // the PCM family: pcm_s16le ... pcm_vidc
    return desc ? QString::fromUtf8(desc->name) : QString();
}

int bitsPerChannelFor(const AVCodecParameters& par) {
    const AVCodecDescriptor* desc = ffmpeg().avcodec_descriptor_get(par.codec_id);
    // Codecs flagged lossy and not lossless report 0. Otherwise the raw sample depth wins (24-bit
    // FLAC gives 24), then the codec's fixed size, then the coded size.
    if (desc && (desc->props & AV_CODEC_PROP_LOSSY) && !(desc->props & AV_CODEC_PROP_LOSSLESS)) return 0;
    if (par.bits_per_raw_sample > 0) return par.bits_per_raw_sample;
    const int bits = ffmpeg().av_get_bits_per_sample(par.codec_id);
    return bits > 0 ? bits : par.bits_per_coded_sample;
}

MediaAudioTrack audioTrackOf(const AVFormatContext& ctx, const AVStream& stream) {
    const AVCodecParameters& par = *stream.codecpar;
    MediaAudioTrack track;
    track.estimatedDataRate = double(par.bit_rate);
    // The container's rate is used only when there is a single stream, since in a multi-stream
    // file it covers all streams.
    if (track.estimatedDataRate <= 0 && ctx.nb_streams == 1 && ctx.bit_rate > 0)
        track.estimatedDataRate = double(ctx.bit_rate);
    track.sampleRate = par.sample_rate;
    track.channels = par.ch_layout.nb_channels;
    track.bitsPerChannel = bitsPerChannelFor(par);
    track.formatId = formatIdFor(par);
    const AVCodecDescriptor* desc = ffmpeg().avcodec_descriptor_get(par.codec_id);
    if (desc) track.codecName = QString::fromUtf8(desc->long_name ? desc->long_name : desc->name);
    return track;
}

QString familyOf(const MediaProbe& probe) {
    if (probe.isMP4Family) return QStringLiteral("mp4");
    // The first comma-separated demuxer name, e.g. "matroska,webm" gives "matroska".
    return probe.containerName.section(u',', 0, 0);
}

void appendTextItems(const AVDictionary* dict, const MediaProbe& probe, QSet<QString>& seen,
                     QList<MediaMetadataItem>& out) {
    const AVDictionaryEntry* entry = nullptr;
    // An empty key with `AV_DICT_IGNORE_SUFFIX` matches every entry; passing the previous entry
    // walks them in dictionary order.
    while ((entry = ffmpeg().av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        QString key = QString::fromUtf8(entry->key);
        if (probe.isMP4Family) {
            if (mp4_item_keys::isStructuralKey(key)) continue;
            key = mp4_item_keys::atomForKey(key);
        }
        // The comparison is case-sensitive, and `seen` persists across calls, so a stream key
        // equal to a container key is skipped.
        if (seen.contains(key)) continue;
        seen.insert(key);
        MediaMetadataItem item;
        item.identifier = familyOf(probe) + u':' + key;
        item.key = key;
        item.stringValue = QString::fromUtf8(entry->value);
        out.append(item);
    }
}

}  // namespace

QList<MediaMetadataItem> MediaProbe::pictures() const {
    QList<MediaMetadataItem> result;
    for (const MediaMetadataItem& item : items)
        if (item.isArtwork) result.append(item);
    return result;
}

namespace MediaProbing {

QString pictureMimeType(const QByteArray& data) {
    if (data.startsWith("\x89PNG")) return QStringLiteral("image/png");
    if (data.startsWith("GIF8")) return QStringLiteral("image/gif");
    if (data.startsWith("BM")) return QStringLiteral("image/bmp");
    // WebP needs 12 bytes: "RIFF", a 4-byte size, then "WEBP" at offset 8.
    if (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP") return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

MediaProbe probe(const QString& path) {
    MediaProbe result;
    media_input::FormatContext input;
    // The error sentence is discarded; the caller sees only `opened == false`.
    if (!media_input::open(path, input).isEmpty()) return result;
    const AVFormatContext& ctx = *input.ctx;
    result.opened = true;
    result.containerName = QString::fromUtf8(ctx.iformat->name);
    result.containerLongName = QString::fromUtf8(ctx.iformat->long_name ? ctx.iformat->long_name : "");
    // e.g. "mov,mp4,m4a,3gp,3g2,mj2" contains "mp4", so any of those files counts as MP4.
    result.isMP4Family = result.containerName.split(u',').contains(QStringLiteral("mp4"));
    // The duration is in `AV_TIME_BASE` units (microseconds): 183'500'000 gives 183.5 s.
    // `AV_NOPTS_VALUE` means unknown, which leaves the optional empty.
    if (ctx.duration != AV_NOPTS_VALUE && ctx.duration >= 0)
        result.durationSeconds = double(ctx.duration) / AV_TIME_BASE;
    result.bitRate = ctx.bit_rate > 0 ? double(ctx.bit_rate) : 0;

    const AVStream* firstAudio = nullptr;
    // Only the first audio stream in stream order is kept; later audio streams are ignored.
    for (unsigned i = 0; i < ctx.nb_streams; ++i) {
        const AVStream* stream = ctx.streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !firstAudio) firstAudio = stream;
    }
    if (firstAudio) result.audioTrack = audioTrackOf(ctx, *firstAudio);

    QSet<QString> seen;
    appendTextItems(ctx.metadata, result, seen, result.items);
    // Ogg and similar containers keep their comments on the stream. MP4 streams only carry
    // handler and language entries, which are not tags.
    if (firstAudio && !result.isMP4Family) appendTextItems(firstAudio->metadata, result, seen, result.items);

    // A separate pass, so pictures always follow the text items. Several pictures give several
    // items with the same key and identifier.
    for (unsigned i = 0; i < ctx.nb_streams; ++i) {
        const AVStream* stream = ctx.streams[i];
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || stream->attached_pic.size <= 0) continue;
        MediaMetadataItem item;
        item.key = result.isMP4Family ? QStringLiteral("covr") : QStringLiteral("picture");
        item.identifier = familyOf(result) + u':' + item.key;
        item.isArtwork = true;
        // The bytes are copied out of the stream's packet, so the item outlives the context that
        // `input` closes on return.
        item.dataValue =
            QByteArray(reinterpret_cast<const char*>(stream->attached_pic.data), stream->attached_pic.size);
        item.mimeType = pictureMimeType(*item.dataValue);
        result.items.append(item);
    }
    return result;
}

}  // namespace MediaProbing
