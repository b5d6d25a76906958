#include "audio/writer/file_checksums.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "audio/writer/posix_file.h"
#include "platform/sha256.h"

namespace TagWriter {

std::optional<FileAndAudioSHA> fileAndAudioSHA(const QString& path, std::uint64_t audioStart,
                                               std::uint64_t audioLength) {
    PosixFile file(::open(PosixFile::native(path), O_RDONLY | O_CLOEXEC));
    if (!file) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0 || st.st_size < 0) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (audioStart > size || audioLength > size - audioStart) return std::nullopt;
    const std::uint64_t audioEnd = audioStart + audioLength;
    ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

    Sha256 whole;
    Sha256 audio;
    constexpr std::uint64_t kPiece = 1024 * 1024;
    std::vector<unsigned char> buffer(kPiece);
    std::uint64_t offset = 0;
    while (offset < size) {
        const std::uint64_t want = std::min(kPiece, size - offset);
        const ssize_t n = ::pread(file.fd(), buffer.data(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        const auto got = static_cast<std::uint64_t>(n);
        whole.update(buffer.data(), got);
        // The part of this piece that lies inside the audio range.
        const std::uint64_t from = std::max(offset, audioStart);
        const std::uint64_t to = std::min(offset + got, audioEnd);
        if (from < to) audio.update(buffer.data() + (from - offset), to - from);
        offset += got;
    }
    return FileAndAudioSHA{whole.finalHex(), audio.finalHex()};
}

}  // namespace TagWriter
