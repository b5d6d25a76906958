#include "audio/writer/file_checksums.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <vector>

#include "audio/writer/posix_file.h"
#include "platform/sha256.h"

namespace TagWriter {

namespace {

// The SHA-256 of [from, to) of an open file, read in pieces of 1 MiB.
std::optional<QString> rangeSHA(int fd, std::uint64_t from, std::uint64_t to) {
    Sha256 sha;
    constexpr std::uint64_t kPiece = 1024 * 1024;
    std::vector<unsigned char> buffer(kPiece);
    while (from < to) {
        const ssize_t n = ::pread(fd, buffer.data(), std::min(kPiece, to - from), static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        sha.update(buffer.data(), static_cast<std::size_t>(n));
        from += static_cast<std::uint64_t>(n);
    }
    return sha.finalHex();
}

}  // namespace

std::optional<FileAndAudioSHA> fileAndAudioSHA(const QString& path, std::uint64_t audioStart,
                                               std::uint64_t audioLength) {
    PosixFile file(::open(PosixFile::native(path), O_RDONLY | O_CLOEXEC));
    if (!file) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0 || st.st_size < 0) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (audioStart > size || audioLength > size - audioStart) return std::nullopt;
    ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // Both checksums at once: SHA-256 is the slow part, and the two passes read the same
    // pages, which the first pass brings into memory for the second.
    auto audio =
        std::async(std::launch::async, [&] { return rangeSHA(file.fd(), audioStart, audioStart + audioLength); });
    const auto whole = rangeSHA(file.fd(), 0, size);
    const auto audioSHA = audio.get();
    if (!whole || !audioSHA) return std::nullopt;
    return FileAndAudioSHA{*whole, *audioSHA};
}

}  // namespace TagWriter
