// The MPEG audio analysis of a region's first window (frame search, Xing/Info/VBRI) and
// the MP3 trailer search (ID3v1, Lyrics3v2, APEv2) over the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/reader/mpeg/mp3_trailer.h"
#include "audio/reader/mpeg/mpeg_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TechInfo tech;
    MPEGHeader::analyseWindow(bytes, static_cast<std::uint64_t>(size), tech);
    // The same window standing for the start of a much longer region.
    TechInfo longer;
    MPEGHeader::analyseWindow(bytes, static_cast<std::uint64_t>(size) * 4096 + 7, longer);

    // The reader analyses a short first piece alone when it settles the search; the result
    // must then be the one of the whole window.
    if (size > 0) {
        const QByteArray piece = bytes.left(1 + data[0] * 16);
        if (MPEGHeader::settlesSearch(piece)) {
            TechInfo fromPiece;
            MPEGHeader::analyseWindow(piece, static_cast<std::uint64_t>(size), fromPiece);
            if (!(fromPiece == tech)) std::abort();
        }
    }

    const auto fileSize = static_cast<std::int64_t>(size);
    findTrailer(bytes, fileSize, 0);
    findTrailer(bytes, fileSize + 1000, fileSize / 2);
    return 0;
}
