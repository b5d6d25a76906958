#pragma once

#include <QString>

namespace MusicKey {

// The text a song's musical key is written as in a file's key tag: "Am" for A minor, "F#" for
// F# major; text that is not a key is returned unchanged. Where songs and tags meet, so it
// lives with the keys, not in the audio layer.
QString tagValue(const QString& key);

}  // namespace MusicKey
