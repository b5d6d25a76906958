/*
 * Maps each AudioContainer to its stored name, its file-name extensions and its read-only reason
 * through one constant table, kRows, and every function here is a linear search of it. Writability
 * is not stored on its own: a container is writable exactly when its reason is null, so a new
 * read-only container needs a reason.
 */
#include "audio/reader/core/audio_container.h"

#include <QStringList>
#include <array>

namespace AudioContainers {

namespace {

// One row per container: everything the program says about a container before reading it.
struct Row {
    AudioContainer container;
    const char16_t* rawValue;
    std::array<const char16_t*, 4> extensions;  // lower case; unused entries are null
    const char16_t* readOnlyReason;             // null for the writable containers
};

constexpr std::array<Row, 6> kRows = {{
    {AudioContainer::mp3, u"MP3", {u"mp3"}, nullptr},
    {AudioContainer::wav, u"WAV", {u"wav", u"wave", u"bwf"}, nullptr},
    {AudioContainer::aiff, u"AIFF", {u"aif", u"aiff", u"aifc"}, nullptr},
    {AudioContainer::flac, u"FLAC", {u"flac"}, nullptr},
    {AudioContainer::m4a,
     u"M4A",
     {u"m4a", u"aac", u"mp4", u"alac"},
     u"M4A/AAC files are read-only in Cadenzo: rewriting an MP4 container safely needs a full remux, which could "
     u"change more than the tags."},
    {AudioContainer::other, u"Other", {}, u"Cadenzo can only write tags to MP3, WAV, AIFF and FLAC files."},
}};

const Row& row(AudioContainer container) {
    for (const Row& r : kRows)
        if (r.container == container) return r;
    // An enum value without a row of its own gets the last row, Other, along with Other's name and
    // reason.
    return kRows.back();
}

}  // namespace

QString rawValue(AudioContainer container) { return QString::fromUtf16(row(container).rawValue); }

std::optional<AudioContainer> fromRawValue(const QString& text) {
    for (const Row& r : kRows)
        if (text == QStringView(r.rawValue)) return r.container;
    return std::nullopt;
}

bool canWrite(AudioContainer container) { return row(container).readOnlyReason == nullptr; }

std::optional<QString> readOnlyReason(AudioContainer container) {
    const char16_t* reason = row(container).readOnlyReason;
    if (!reason) return std::nullopt;
    return QString::fromUtf16(reason);
}

AudioContainer byExtension(const QString& extension) {
    for (const Row& r : kRows)
        for (const char16_t* e : r.extensions)
            if (e && extension == QStringView(e)) return r.container;
    return AudioContainer::other;
}

}  // namespace AudioContainers
