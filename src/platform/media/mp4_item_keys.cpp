/*
 * Maps FFmpeg's metadata key names back to the MP4 atom names they were read from, by a linear
 * search of a fixed table. Keys missing from the table pass through unchanged. `isStructuralKey`
 * singles out keys FFmpeg derives from the file's brands and creation time, which the probe skips.
 */
#include "platform/media/mp4_item_keys.h"

#include <array>
#include <string_view>

namespace mp4_item_keys {

namespace {

// Both views point into string literals, which have static storage, so the table holds no dangling
// pointers.
struct KeyAtom {
    std::string_view key;   // FFmpeg's name
    std::string_view atom;  // UTF-8; 0xA9 atoms start with "©"
};

// Where FFmpeg reads several atoms into one key ("©ART"/"©aut", "cprt"/"©cpy", "©cmt"/"©inf",
// "©gen"/"gnre", "©too"/"©swr"/"©enc"), the atom iTunes-style files use is given.
constexpr std::array<KeyAtom, 39> kKeyAtoms{{
    {"title", "©nam"},
    {"artist", "©ART"},
    {"album_artist", "aART"},
    {"album", "©alb"},
    {"composer", "©wrt"},
    {"copyright", "cprt"},
    {"date", "©day"},
    {"genre", "©gen"},
    {"tmpo", "tmpo"},
    {"comment", "©cmt"},
    {"lyrics", "©lyr"},
    {"grouping", "©grp"},
    {"encoder", "©too"},
    {"track", "trkn"},
    {"disc", "disk"},
    {"compilation", "cpil"},
    {"gapless_playback", "pgap"},
    {"description", "desc"},
    {"synopsis", "ldes"},
    {"show", "tvsh"},
    {"episode_id", "tven"},
    {"network", "tvnn"},
    {"episode_sort", "tves"},
    {"season_number", "tvsn"},
    {"media_type", "stik"},
    {"hd_video", "hdvd"},
    {"podcast", "pcst"},
    {"sort_album", "soal"},
    {"sort_artist", "soar"},
    {"sort_album_artist", "soaa"},
    {"sort_name", "sonm"},
    {"sort_composer", "soco"},
    {"location", "©xyz"},
    {"category", "catg"},
    {"keywords", "keyw"},
    {"rating", "rtng"},
    {"purchase_date", "purd"},
    {"account_type", "akID"},
    {"country", "sfID"},
}};

}  // namespace

QString atomForKey(const QString& ffmpegKey) {
    const QByteArray key = ffmpegKey.toUtf8();
    // Comparing UTF-8 bytes lets keys containing "©" match the table exactly.
    const std::string_view view(key.constData(), size_t(key.size()));
    for (const KeyAtom& entry : kKeyAtoms)
        if (entry.key == view) return QString::fromUtf8(entry.atom.data(), qsizetype(entry.atom.size()));
    return ffmpegKey;
}

bool isStructuralKey(const QString& ffmpegKey) {
    // Exactly these four names; every other key counts as a metadata item.
    return ffmpegKey == u"major_brand" || ffmpegKey == u"minor_version" || ffmpegKey == u"compatible_brands" ||
           ffmpegKey == u"creation_time";
}

}  // namespace mp4_item_keys
