// ID3v2 tags (every version, flag and frame layout) and ID3v1 tags, down to the
// displayed fields and pictures.
#include <cstddef>
#include <cstdint>

#include "audio/reader/id3/id3_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ID3Parser::totalSize(bytes);
    QStringList warnings;
    if (const auto tag = ID3Parser::parse(bytes, warnings)) ID3Parser::fields(*tag);
    if (size >= 128) {
        if (const auto v1 = ID3Parser::parseV1(bytes.right(128))) ID3Parser::fieldsV1(*v1);
    }
    ID3Parser::deunsync(bytes);
    return 0;
}
