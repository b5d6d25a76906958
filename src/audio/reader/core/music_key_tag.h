#pragma once

#include <QString>

namespace MusicKey {

// The text written into a musical-key tag field: "Am" for A minor, "F#" for F# major; text
// that is not a key is returned unchanged.
QString tagValue(const QString& key);

}  // namespace MusicKey
