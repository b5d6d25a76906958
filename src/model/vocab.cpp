/*
 * Defines each pick list as a function that returns one shared, constant list, built from string
 * literals on its first call, and allRoles() as the writer roles followed by the other roles. The
 * macro that stamps out these functions is undefined at the end, so it stays local to this file.
 */
#include "model/vocab.h"

namespace Vocab {

// Each expansion defines name() holding a function-local static QStringList; C++ initializes it
// once, even with concurrent first calls, and the returned reference stays valid for the rest of
// the run.
#define CADENZO_VOCAB(name, ...)                       \
    const QStringList& name() {                        \
        static const QStringList list = {__VA_ARGS__}; \
        return list;                                   \
    }

// The order here is the order offered. Several record defaults are entries: "Original Mix" heads
// versions and is the Song default that hasShownVersion() hides, and "Idea", "Not Specified",
// "Pitched" and "Not Requested" head statuses, advisories, syncStages and sampleStatuses.
CADENZO_VOCAB(versions, "Original Mix", "Extended Mix", "Radio Edit", "Club Mix", "Remix", "Dub Mix", "VIP Mix",
              "Instrumental", "Acapella", "Clean Version", "Explicit Version", "Live", "Acoustic", "Demo", "DJ Edit",
              "Bootleg")
CADENZO_VOCAB(advisories, "Not Specified", "Explicit", "Clean", "Not Explicit")
CADENZO_VOCAB(statuses, "Idea", "In Progress", "Mixed", "Mastered", "Scheduled", "Released", "Archived")
CADENZO_VOCAB(genres, "House", "Tech House", "Deep House", "Progressive House", "Techno", "Trance", "Drum & Bass",
              "Dubstep", "Hip-Hop", "Trap", "R&B", "Pop", "Electronic", "Breaks", "Synthwave", "Downtempo", "Ambient",
              "Funk", "Disco", "Latin", "Reggaeton", "Rock", "Other")
CADENZO_VOCAB(moods, "Euphoric", "Dark", "Uplifting", "Melancholic", "Aggressive", "Chill", "Romantic", "Hypnotic",
              "Groovy", "Epic", "Playful", "Mysterious", "Energetic", "Dreamy", "Gritty", "Sexy")
CADENZO_VOCAB(writerRoles, "Writer", "Composer", "Lyricist", "Composer & Lyricist")
CADENZO_VOCAB(otherRoles, "Producer", "Co-Producer", "Executive Producer", "Remixer", "Mix Engineer",
              "Mastering Engineer", "Recording Engineer", "Featured Performer", "Vocalist", "Musician", "Arranger")
CADENZO_VOCAB(pros, "BMI", "ASCAP", "SESAC", "GMR", "SOCAN", "PRS", "APRA AMCOS", "GEMA", "SACEM", "Other", "None")
CADENZO_VOCAB(releaseTypes, "Single", "EP", "Album", "Compilation", "Mixtape", "Remix Pack")
CADENZO_VOCAB(releaseStatuses, "Planned", "Scheduled", "Released", "Withdrawn")
CADENZO_VOCAB(sampleTypes, "Master + Composition", "Master Only", "Composition Only (Interpolation)",
              "Royalty-Free Library", "Public Domain")
CADENZO_VOCAB(sampleStatuses, "Not Requested", "Requested", "Negotiating", "Cleared", "Denied", "Royalty-Free")
CADENZO_VOCAB(mediaTypes, "Film", "TV", "Advertising", "Video Game", "Web / Social", "Trailer", "Podcast", "Live Event",
              "Corporate", "Other")
CADENZO_VOCAB(syncStages, "Pitched", "Quoted", "Licensed", "Paid", "Passed")
CADENZO_VOCAB(rightsCovered, "Master + Sync", "Master Only", "Sync Only")
CADENZO_VOCAB(royaltySources, "Streaming", "PRO Performance", "Mechanical", "SoundExchange", "Sync",
              "Sales / Downloads", "YouTube Content ID", "Neighbouring Rights", "Other")
CADENZO_VOCAB(currencies, "USD", "EUR", "GBP", "CAD", "AUD", "JPY")
CADENZO_VOCAB(fileKinds, "Master Audio", "Mix", "Stems", "Project File", "Artwork", "Contract", "Split Sheet",
              "License", "Lyric Sheet", "Other")

#undef CADENZO_VOCAB

QStringList allRoles() { return writerRoles() + otherRoles(); }

}  // namespace Vocab
