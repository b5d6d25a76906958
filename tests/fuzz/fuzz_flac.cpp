// FLAC files held in memory (the metadata block walk and every block it reads), and the
// block body readers reached directly: the first byte picks the reader, the rest is the body.
#include <cstddef>
#include <cstdint>

#include "audio/reader/flac/flac_block_parsers.h"
#include "audio/reader/flac/flac_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FileMetadata whole(QStringLiteral("fuzz"), AudioContainer::flac);
    whole.tech.fileSize = static_cast<uint64_t>(bytes.size());
    FLACReader::read(whole, FileSource(bytes));
    if (size == 0) return 0;

    const QByteArray body = bytes.mid(1);
    FileMetadata meta(QStringLiteral("fuzz"), AudioContainer::flac);
    int index = 0;
    switch (data[0] % 3) {
        case 0:
            FLACBlocks::readStreamInfo(meta, body);
            break;
        case 1:
            FLACBlocks::readVorbisComments(meta, body, index);
            break;
        default:
            FLACBlocks::readPicture(meta, body);
            break;
    }
    return 0;
}
