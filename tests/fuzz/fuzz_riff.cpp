// WAV (RIFF, RF64, BW64) and AIFF files held in memory: the chunk walk and the
// interpretation of every chunk it finds, once little-endian and once big-endian.
#include <cstddef>
#include <cstdint>

#include "audio/reader/riff/riff_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const bool bigEndian : {false, true}) {
        FileMetadata meta(QStringLiteral("fuzz"), bigEndian ? AudioContainer::aiff : AudioContainer::wav);
        RIFFReader::read(meta, bytes, bigEndian);
    }
    return 0;
}
