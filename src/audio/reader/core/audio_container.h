#pragma once

#include <QString>
#include <optional>

// The kinds of audio container the reader tells apart.
enum class AudioContainer { mp3, wav, aiff, flac, m4a, other };

namespace AudioContainers {

// The display text, also stored as the container's name ("MP3", "WAV", ..., "Other").
QString rawValue(AudioContainer container);
// Exactly the six display texts, case-sensitive.
std::optional<AudioContainer> fromRawValue(const QString& text);
// Tags can be written to MP3, WAV, AIFF and FLAC only.
bool canWrite(AudioContainer container);
// Why a container's tags are never written; absent for the writable ones.
std::optional<QString> readOnlyReason(AudioContainer container);
// The container a lower-cased file-name extension stands for; `other` for any other text.
AudioContainer byExtension(const QString& extension);

}  // namespace AudioContainers
