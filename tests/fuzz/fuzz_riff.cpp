// WAV (RIFF, RF64, BW64) and AIFF files held in memory: the chunk walk and the
// interpretation of every chunk it finds, once read as WAV and once as AIFF.
#include <cstddef>
#include <cstdint>

#include "audio/reader/riff/riff_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const FileSource file(bytes);
    for (const IFFDialect* dialect : {&IFFDialect::wav, &IFFDialect::aiff}) {
        FileMetadata meta(QStringLiteral("fuzz"), dialect->container);
        meta.tech.fileSize = file.size();
        RIFFReader::read(meta, file, *dialect);
    }
    return 0;
}
