// Forward reads through a file window, checked against plain reads of the same file: the
// input is the file; its first two bytes give the read-ahead, then each group of five bytes
// one read (a three-byte offset and a two-byte length, both scaled so that reads reach past
// pieces and past the end), up to kMostReads reads. Any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/reader/core/file_window.h"

namespace {

// More reads add little but time on a large input, whose later bytes are only the file's.
constexpr std::size_t kMostReads = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const FileSource file(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const int64_t readAhead = (int64_t{data[0]} << 8 | data[1]) % 20000;
    FileWindow window(file, readAhead);
    for (std::size_t at = 2; at + 5 <= size && at < 2 + 5 * kMostReads; at += 5) {
        const uint64_t offset = (uint64_t{data[at]} << 16 | uint64_t{data[at + 1]} << 8 | data[at + 2]) % (size + 64);
        const int64_t length = (int64_t{data[at + 3]} << 8 | data[at + 4]) - 256;
        const QByteArray expected = file.read(offset, length);
        if (window.read(offset, length) != expected) std::abort();
        if (window.keep(offset, length) != expected) std::abort();
    }
    return 0;
}
