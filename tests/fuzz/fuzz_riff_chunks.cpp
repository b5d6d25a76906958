// The readers of single WAV and AIFF chunk bodies, reached directly: the first byte picks
// the reader, the rest is the body.
#include <cstddef>
#include <cstdint>

#include "audio/reader/riff/chunk_parsers.h"
#include "audio/reader/riff/riff_reader.h"

// Each input drives one chunk reader on the bytes after its first; an empty input has no selector
// byte and returns at once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    FileMetadata meta(QStringLiteral("fuzz"), AudioContainer::wav);
    // readInfoList takes this counter by reference, so it is a named variable that starts at zero
    // for each input.
    int index = 0;
    switch (data[0] % 8) {
        case 0:
            RIFFChunks::readFormat(meta, body, std::nullopt);
            break;
        case 1:
            // Unlike the case above, readFormat gets a value here: the input's size times 1000003,
            // so a 10-byte input passes 10000030, far more than the body holds.
            RIFFChunks::readFormat(meta, body, static_cast<uint64_t>(size) * 1000003);
            break;
        case 2:
            RIFFChunks::readInfoList(meta, body, index);
            break;
        case 3:
            RIFFChunks::readBext(meta, body);
            break;
        case 4:
            RIFFChunks::readIXML(meta, body);
            break;
        case 5:
            RIFFChunks::readAcid(meta, body);
            break;
        case 6:
            RIFFChunks::readID3(meta, body);
            break;
        default:
            // The selector is data[0] % 8, so only 7 reaches this case.
            RIFFReader::extended80(body);
            break;
    }
    return 0;
}
