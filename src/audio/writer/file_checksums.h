#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace TagWriter {

struct FileAndAudioSHA {
    QString file;
    QString audio;
};

// The SHA-256 of a whole file and of its audio range [audioStart, audioStart + audioLength),
// computed side by side; absent when the file cannot be read or the range lies outside it.
std::optional<FileAndAudioSHA> fileAndAudioSHA(const QString& path, std::uint64_t audioStart,
                                               std::uint64_t audioLength);

}  // namespace TagWriter
