#include "audio/reader/media/mp4_tempo.h"

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/file_source.h"

namespace MP4Atoms {

namespace {

// More siblings than any real file has at one level; a hostile run of tiny atoms stops here.
constexpr int kMaxSiblings = 4096;

struct Atom {
    uint64_t bodyStart = 0;  // just after the header
    uint64_t end = 0;        // just after the atom
};

// The first atom of `type` among the atoms that fill [from, to).
std::optional<Atom> find(const FileSource& file, uint64_t from, uint64_t to, const char* type) {
    uint64_t position = from;
    for (int i = 0; i < kMaxSiblings && position < to && to - position >= 8; ++i) {
        const ByteReader header(file.read(position, 16));
        if (header.size() < 8) return std::nullopt;
        uint64_t size = header.be32(0);
        uint64_t headerSize = 8;
        if (size == 1) {  // a 64-bit size follows the type
            if (header.size() < 16) return std::nullopt;
            size = uint64_t{header.be32(8)} << 32 | header.be32(12);
            headerSize = 16;
        } else if (size == 0) {  // the atom runs to the end of its parent
            size = to - position;
        }
        if (size < headerSize || size > to - position) return std::nullopt;
        if (header.matches(4, type, 4)) return Atom{position + headerSize, position + size};
        position += size;
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint64_t> tempo(const FileSource& file) {
    const auto moov = find(file, 0, file.size(), "moov");
    const auto udta = moov ? find(file, moov->bodyStart, moov->end, "udta") : std::nullopt;
    auto meta = udta ? find(file, udta->bodyStart, udta->end, "meta") : std::nullopt;
    if (!meta) return std::nullopt;
    // "meta" is a full atom (version and flags before its children) in MP4 files, a plain one
    // in some QuickTime files, whose first child, the handler, then starts at once.
    if (!ByteReader(file.read(meta->bodyStart + 4, 4)).matches(0, "hdlr", 4)) meta->bodyStart += 4;
    if (meta->bodyStart > meta->end) return std::nullopt;
    const auto ilst = find(file, meta->bodyStart, meta->end, "ilst");
    const auto tmpo = ilst ? find(file, ilst->bodyStart, ilst->end, "tmpo") : std::nullopt;
    const auto data = tmpo ? find(file, tmpo->bodyStart, tmpo->end, "data") : std::nullopt;
    if (!data) return std::nullopt;
    // The data atom: a type word, a locale word, then the value: a big-endian integer.
    const uint64_t length = data->end - data->bodyStart;
    if (length < 9 || length > 16) return std::nullopt;
    const ByteReader body(file.read(data->bodyStart, static_cast<int64_t>(length)));
    if (static_cast<uint64_t>(body.size()) != length) return std::nullopt;
    uint64_t value = 0;
    for (int64_t i = 8; i < body.size(); ++i) value = value << 8 | body.u8(i);
    return value;
}

}  // namespace MP4Atoms
