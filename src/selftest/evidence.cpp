/*
 * Takes the measurements the self-test compares, turning every unreadable or empty case into an
 * absent value: checksums of a file's audio bytes or of the whole file, a count of decoded frames,
 * and round-trip text for a double. same() treats absent or empty checksums as unequal.
 */
#include "selftest/evidence.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/tag_reader.h"
#include "platform/media/audio_decoder.h"

namespace Evidence {

std::optional<QString> audioChecksum(const QString& path) {
    const FileMetadata meta = TagReader::read(path, PictureRead::sizeAndKind);
    // A zero audio length gives absent, so a file with no audio bytes can never match.
    if (meta.tech.audioLength == 0) return std::nullopt;
    const ByteRange range{meta.tech.audioStart, meta.tech.audioStart + meta.tech.audioLength};
    std::optional<QString> sum = FileBytes::sha256(path, range);
    // An empty checksum text is turned into absent as well.
    if (sum && sum->isEmpty()) return std::nullopt;
    return sum;
}

std::optional<QString> fileChecksum(const QString& path) {
    if (FileBytes::size(path) == 0) return std::nullopt;
    std::optional<QString> sum = FileBytes::sha256(path);
    if (sum && sum->isEmpty()) return std::nullopt;
    return sum;
}

bool same(const std::optional<QString>& a, const std::optional<QString>& b) {
    return a && b && !a->isEmpty() && *a == *b;
}

std::optional<std::int64_t> decodedFrames(const QString& path) {
    std::optional<AudioDecoder> decoder;
    try {
        // A decoder that throws on opening gives absent; a zero or negative channel count does
        // too.
        decoder.emplace(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const int channels = decoder->format().channels;
    if (channels <= 0) return std::nullopt;
    constexpr std::int64_t block = 4096;
    std::vector<std::vector<float>> storage(static_cast<size_t>(channels), std::vector<float>(block));
    std::vector<float*> planes;
    for (auto& plane : storage) planes.push_back(plane.data());
    std::int64_t frames = 0;
    try {
        while (const std::int64_t n = decoder->read(planes.data(), block)) frames += n;
    } catch (const std::exception&) {
        // The frames before the damage are counted; the check compares the count.
    }
    return frames;
}

QString shortestDouble(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    // to_chars writes 1.0 as "1", so ".0" is appended; infinity and NaN are left as written.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace Evidence
