/*
 * Peels trailing blocks off the end of an MP3's tail, in the fixed order ID3v1, Lyrics3v2, then
 * APEv2. A cursor into the tail moves back past each block found, and the audio end is that cursor
 * turned into a file offset. Bytes come through a callback, so the caller can fetch only the
 * footers examined. The second overload runs the same search over a tail already in memory.
 */
#include "audio/reader/mpeg/mp3_trailer.h"

#include <charconv>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/id3/id3_parser.h"

namespace {

constexpr int64_t kID3v1Bytes = 128;
constexpr int64_t kLyrics3TrailerBytes = 15;  // six size digits and "LYRICS200"
constexpr int64_t kApeFooterBytes = 32;
constexpr uint32_t kApeHasHeader = 0x80000000U;

// The six ASCII digits of a Lyrics3v2 size field; absent unless all six are digits.
std::optional<int64_t> lyricsSize(const QByteArray& digits) {
    int64_t value = 0;
    const char* end = digits.constData() + digits.size();
    // Accepts only exactly six characters parsed fully; "000123" gives 123, while "12 456" fails
    // because parsing stops early, and a leading minus is rejected by the sign check.
    const auto result = std::from_chars(digits.constData(), end, value);
    if (digits.size() != 6 || result.ec != std::errc() || result.ptr != end || value < 0) return std::nullopt;
    return value;
}

}  // namespace

Mp3Trailer findTrailer(const TailBytes& bytes, int64_t tailLength, int64_t fileSize, int64_t audioStart) {
    Mp3Trailer trailer;
    int64_t t = tailLength;  // the trailer's start, as a position in the tail

    // The ID3v1 check runs only when at least 128 bytes remain; parseV1 decides whether they form
    // a tag.
    if (t >= kID3v1Bytes) {
        trailer.id3v1 = ID3Parser::parseV1(bytes(t - kID3v1Bytes, kID3v1Bytes));
        if (trailer.id3v1) t -= kID3v1Bytes;
    }

    if (t >= kLyrics3TrailerBytes) {
        const ByteReader footer(bytes(t - kLyrics3TrailerBytes, kLyrics3TrailerBytes));
        if (footer.matches(6, "LYRICS200", 9)) {
            const auto n = lyricsSize(footer.slice(0, 6));
            // The declared size excludes the 15-byte footer and must fit in the tail before it;
            // "000100" gives a block length of 115.
            if (n && t - kLyrics3TrailerBytes - *n >= 0) {
                trailer.lyrics3Length = *n + kLyrics3TrailerBytes;
                t -= trailer.lyrics3Length;
            }
        }
    }

    if (t >= kApeFooterBytes) {
        const ByteReader footer(bytes(t - kApeFooterBytes, kApeFooterBytes));
        if (footer.matches(0, "APETAGEX", 8)) {
            const int64_t size = footer.le32(12);
            const uint32_t flags = footer.le32(20);
            // The footer's size is extended by 32 bytes when the header flag is set.
            const int64_t total = size + ((flags & kApeHasHeader) != 0 ? kApeFooterBytes : 0);
            const int64_t end = fileSize - (tailLength - t);
            // The block must fit between the audio start and the current end; with audioStart 1000
            // and an end of 5000, the total may be at most 4000.
            if (total <= end - audioStart) {
                trailer.hasAPE = true;
                trailer.apeLength = total;
                t -= total;  // may now lie before the tail; only the offset below is used
            }
        }
    }

    // With a 4096-byte tail holding only an ID3v1 tag, t is 3968 and audioEnd is fileSize minus
    // 128.
    trailer.audioEnd = fileSize - (tailLength - t);
    return trailer;
}

Mp3Trailer findTrailer(const QByteArray& tail, int64_t fileSize, int64_t audioStart) {
    const ByteReader reader(tail);
    return findTrailer([&reader](int64_t at, int64_t length) { return reader.slice(at, length); }, reader.size(),
                       fileSize, audioStart);
}
