#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// What the self-test's checks compare, taken so that a failure to measure is never mistaken
// for a match: a checksum that could not be taken, or that would cover no bytes, is absent,
// and absent checksums never compare equal.
namespace Evidence {

// SHA-256 of the file's audio bytes as the reader delimits them; absent when the file cannot
// be read or holds no audio bytes.
std::optional<QString> audioChecksum(const QString& path);
// SHA-256 of the whole file; absent when it cannot be read or is empty.
std::optional<QString> fileChecksum(const QString& path);
// Both checksums were taken and are equal.
bool same(const std::optional<QString>& a, const std::optional<QString>& b);

// The number of frames the media framework decodes from the file's audio, read to its end;
// absent when the file does not open. A decoding error part-way ends the count there.
std::optional<std::int64_t> decodedFrames(const QString& path);

// The shortest text that reads back as the same double, always with a decimal point or an
// exponent: 1.0, 128.0, 0.25.
QString shortestDouble(double value);

}  // namespace Evidence
