/*
 * Builds the self-test's audio files in memory, byte for byte: small helpers append integers low
 * byte first or high byte first, pcm() makes the sine samples, and the format builders (WAV, bext,
 * AIFF, MP3 frames, ID3v2 tags, FLAC) wrap them in chunks and headers. Chunks come from the tag
 * writer's chunk() and ID3 tags from its serialize(). tagFixtures() puts together the named set
 * from these builders, and only writeFixture touches the disk. Nothing is shared between calls, so
 * they can come in any order.
 */
#include "selftest/audio_fixtures.h"

#include <cmath>

#include "audio/writer/id3/id3_builder.h"
#include "audio/writer/id3/id3_frames.h"
#include "audio/writer/riff/iff_tag_builder.h"
#include "platform/error.h"
#include "platform/safe_save.h"

namespace TagSelfTest {

namespace {

constexpr double twoPi = 6.283185307179586;

// Writes the low `bytes` bytes of value with the lowest byte first and drops any higher bits, so
// 0x1234 in 2 bytes gives 34 12.
void appendLE(QByteArray& out, std::uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.append(char((value >> (8 * k)) & 0xFF));
}

// Writes the same bytes as appendLE but with the highest of them first, so 0x1234 in 2 bytes gives
// 12 34.
void appendBE(QByteArray& out, std::uint64_t value, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) out.append(char((value >> (8 * k)) & 0xFF));
}

// Splits value into four 7-bit groups, highest first, with the top bit of each byte clear, so it
// must fit in 28 bits; 200 becomes 00 00 01 48.
QByteArray synchsafe(std::uint32_t value) {
    QByteArray out;
    for (int shift = 21; shift >= 0; shift -= 7) out.append(char((value >> shift) & 0x7F));
    return out;
}

// Everything after an ID3v2 header with a zero byte put after every 0xFF that is followed
// by 0x00 or by a byte of 0xE0 and above.
QByteArray unsynchronised(const QByteArray& body) {
    QByteArray out;
    out.reserve(body.size() + body.size() / 8);
    std::uint8_t previous = 0;
    for (const char c : body) {
        const auto b = std::uint8_t(c);
        // `previous` holds the source byte, not an inserted zero, so FF E0 becomes FF 00 E0 and FF
        // FF 00 becomes FF FF 00 00.
        if (previous == 0xFF && (b == 0x00 || b >= 0xE0)) out.append('\0');
        out.append(c);
        previous = b;
    }
    return out;
}

QList<ID3Frame> songMp3Frames() {
    using TagWriter::describedFrame;
    using TagWriter::textFrame;
    ID3Frame priv;
    priv.id = QStringLiteral("PRIV");
    // The private data has an owner string ended by a zero byte, and its payload holds an FF 00
    // pair.
    priv.content = QByteArray("test-owner-private") + '\0' + QByteArray::fromHex("010203ff00");
    return {
        textFrame(QStringLiteral("TIT2"), QStringLiteral("Paper Comet \u2728"), 4),
        textFrame(QStringLiteral("TPE1"), QStringLiteral("DJ Testwave"), 4),
        textFrame(QStringLiteral("TCON"), QStringLiteral("(35)"), 4),
        textFrame(QStringLiteral("TSRC"), QStringLiteral("USZK82500002"), 4),
        textFrame(QStringLiteral("TDRC"), QStringLiteral("2025-03-14"), 4),
        textFrame(QStringLiteral("TBPM"), QStringLiteral("126"), 4),
        describedFrame(QStringLiteral("TXXX"), QStringLiteral("MOOD"), std::nullopt, QStringLiteral("Euphoric"), 4),
        describedFrame(QStringLiteral("COMM"), QString(), QStringLiteral("eng"), QStringLiteral("Old comment"), 4),
        describedFrame(QStringLiteral("USLT"), QString(), QStringLiteral("eng"), QStringLiteral("Fly away"), 4),
        TagWriter::pictureFrame(png(), QStringLiteral("image/png")),
        priv,
    };
}

// Builds a 128-byte trailer of zeros with "TAG", the title at offset 3, and 35 in the last byte,
// the same number TCON carries in the v2 tag.
QByteArray id3v1Block() {
    QByteArray block(128, '\0');
    block.replace(0, 3, "TAG");
    block.replace(3, 8, "v1 title");
    block[127] = char(35);
    return block;
}

// Lays out an ID3v2 tag, 40 audio frames, then the 128-byte trailer, in that order.
QByteArray songMp3() { return id3Tag(4, songMp3Frames()) + mp3Frames(40) + id3v1Block(); }

QByteArray unsyncMp3() {
    ID3Frame priv;
    priv.id = QStringLiteral("PRIV");
    // This PRIV data holds both an FF E0 and an FF 00 pair, so the unsynchronised tag gains two
    // zero bytes.
    priv.content = QByteArray::fromHex("4100ffe0ff0042");
    const QList<ID3Frame> frames{TagWriter::textFrame(QStringLiteral("TIT2"), QStringLiteral("Quiet Engine"), 3), priv};
    return id3Tag(3, frames, true) + mp3Frames(5);
}

}  // namespace

QByteArray pcm(std::int64_t frames, int channels, int bytes, double amplitude, double freq, double rate) {
    QByteArray out;
    if (frames <= 0) return out;
    out.reserve(qsizetype(frames * channels * bytes));
    // Full scale is the largest signed value of the sample size: 32767 for 2 bytes and 8388607 for
    // 3, so the default amplitude of 0.5 peaks at 16383 in 16 bits.
    const double fullScale = double((std::int64_t(1) << (8 * bytes - 1)) - 1);
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = ((freq * twoPi) * double(i)) / rate;
        const double s = std::sin(t) * amplitude * fullScale;
        const auto value = std::int32_t(s);  // truncates toward zero
        for (int c = 0; c < channels; ++c) {
            for (int k = 0; k < bytes; ++k) {
                // Writes the sample's two's-complement bytes low first; bytes past the 32-bit
                // value repeat its sign.
                const char byte = 8 * k < 32 ? char((value >> (8 * k)) & 0xFF) : char(value < 0 ? 0xFF : 0x00);
                out.append(byte);
            }
        }
    }
    return out;
}

QByteArray wav(const WavOptions& options) {
    const int bytes = options.bits / 8;
    // Truncates the frame count, so 1 s at 44100 Hz gives 44100 frames.
    const auto frames = std::int64_t(double(options.rate) * options.seconds);
    QByteArray fmt;
    appendLE(fmt, 1, 2);  // PCM
    appendLE(fmt, std::uint64_t(options.channels), 2);
    appendLE(fmt, std::uint64_t(options.rate), 4);
    // Byte rate is rate × channels × bytes per sample, for example 44100 × 2 × 2 = 176400, and the
    // block size is 4 bytes.
    appendLE(fmt, std::uint64_t(options.rate) * std::uint64_t(options.channels) * std::uint64_t(bytes), 4);
    appendLE(fmt, std::uint64_t(options.channels * bytes), 2);
    appendLE(fmt, std::uint64_t(options.bits), 2);

    QByteArray body("WAVE");
    body += TagWriter::chunk(QStringLiteral("fmt "), fmt, false);
    for (const auto& [id, chunkBody] : options.extraChunks) body += TagWriter::chunk(id, chunkBody, false);
    body += TagWriter::chunk(
        QStringLiteral("data"),
        pcm(frames, options.channels, bytes, options.amplitude, options.freq, double(options.rate)), false);

    QByteArray file("RIFF");
    // The RIFF size counts everything after itself, from "WAVE" on, but not its own 8-byte "RIFF"
    // and size header.
    appendLE(file, std::uint64_t(body.size()), 4);
    return file + body;
}

QByteArray bext(const QString& description) {
    // Lays out 602 fixed bytes: the description from offset 0, the originator from offset 256 and
    // the version at 346. The 29-byte coding history makes 631 bytes in all.
    QByteArray body(602, '\0');
    const QByteArray text = description.toUtf8().left(256);
    body.replace(0, text.size(), text);
    const QByteArray originator("Cadenzo Test");
    body.replace(256, originator.size(), originator);
    body[346] = 1;  // version 1, little-endian
    return body + QByteArray("A=PCM,F=44100,W=16,M=stereo\r\n");
}

QByteArray aiff(double seconds) {
    const auto frames = std::int64_t(seconds * 44100);
    QByteArray samples = pcm(frames, 2, 2);
    // pcm() gives little-endian samples, so swapping each byte pair turns the 16-bit samples into
    // the big-endian order AIFF stores.
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2) std::swap(samples[i], samples[i + 1]);

    QByteArray comm;
    appendBE(comm, 2, 2);
    appendBE(comm, std::uint64_t(frames), 4);
    appendBE(comm, 16, 2);
    comm += QByteArray::fromHex("400eac44000000000000");  // 44100.0 as an 80-bit extended

    QByteArray body("AIFF");
    body += TagWriter::chunk(QStringLiteral("COMM"), comm, true);
    body += TagWriter::chunk(QStringLiteral("NAME"), QByteArray("Old AIFF Name"), true);
    // The eight zero bytes before the samples are SSND's offset and block size.
    body += TagWriter::chunk(QStringLiteral("SSND"), QByteArray(8, '\0') + samples, true);

    QByteArray file("FORM");
    appendBE(file, std::uint64_t(body.size()), 4);
    return file + body;
}

QByteArray mp3Frames(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const bool padded = i % 3 == 0;
        // Each frame is a 4-byte header plus 413 filler bytes, 417 bytes in all, or 418 when
        // padded. The filler byte (37·i mod 256) changes from frame to frame.
        out += QByteArray::fromHex(padded ? "fffb9264" : "fffb9064");
        out += QByteArray(padded ? 414 : 413, char((37 * i) % 256));
    }
    return out;
}

QByteArray id3Tag(std::uint8_t major, const QList<ID3Frame>& frames, bool unsync) {
    ID3Tag tag;
    tag.major = major;
    tag.frames = frames;
    const QByteArray plain = TagWriter::serialize(tag, 64);
    if (!unsync) return plain;
    // Only the bytes after the 10-byte header are unsynchronised. Byte 5 becomes the flags byte
    // with only its top bit set, and bytes 6–9 take the grown body size as a synchsafe value.
    const QByteArray body = unsynchronised(plain.mid(10));
    QByteArray header = plain.left(10);
    header[5] = char(0x80);
    header.replace(6, 4, synchsafe(std::uint32_t(body.size())));
    return header + body;
}

QByteArray flac() {
    QByteArray streamInfo;
    appendBE(streamInfo, 4096, 2);
    appendBE(streamInfo, 4096, 2);
    appendBE(streamInfo, 0, 3);
    appendBE(streamInfo, 0, 3);
    streamInfo += QByteArray::fromHex("0ac442f00000ac44");  // 44100 Hz, 2 channels, 16 bits, 44100 samples
    // The STREAMINFO body comes to 2+2+3+3+8+16 = 34 bytes, and its last 16 bytes are filled with
    // 0xAB.
    streamInfo += QByteArray(16, char(0xAB));

    QByteArray comment;
    // Writes the vendor length, the comment count and the entry's length as little-endian counts
    // (11, 1 and 20). The body comes to 4+11+4+4+20 = 43 bytes.
    appendLE(comment, 11, 4);
    comment += "test vendor";
    appendLE(comment, 1, 4);
    appendLE(comment, 20, 4);
    comment += "TITLE=Old FLAC Title";

    QByteArray file("fLaC");
    file += QByteArray::fromHex("00000022") + streamInfo;
    file += QByteArray::fromHex("0400002b") + comment;
    file += QByteArray::fromHex("81000064") + QByteArray(100, '\0');
    QByteArray frames(20000, '\0');
    for (int k = 0; k < frames.size(); ++k) frames[k] = char((7 * k) % 256);
    return file + frames;
}

QByteArray png() {
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
}

std::vector<Fixture> tagFixtures() {
    const QByteArray smpl(36, char(0x01));
    QByteArray broken = wav();
    // The default WAV loses its last 500 bytes, so its "data" and RIFF sizes both claim 500 more
    // bytes than the file holds.
    broken.chop(500);
    return {
        {QStringLiteral("Master Test.wav"),
         wav({.bits = 24,
              .extraChunks = {{QStringLiteral("bext"), bext(QStringLiteral("Original BWF description"))},
                              {QStringLiteral("smpl"), smpl}}})},
        {QStringLiteral("Song.mp3"), songMp3()},
        {QStringLiteral("Unsync.mp3"), unsyncMp3()},
        {QStringLiteral("Song.aiff"), aiff()},
        {QStringLiteral("Song.flac"), flac()},
        {QStringLiteral("Broken.wav"), broken},
        // A sine peaking at -23 dBFS: 10^(-23/20).
        {QStringLiteral("Tone.wav"),
         wav({.rate = 48000, .bits = 24, .seconds = 6.0, .freq = 1000.0, .amplitude = 0.0707945784384138})},
    };
}

void writeFixture(const QString& path, const QByteArray& bytes) { SafeSave::write(path, bytes); }

}  // namespace TagSelfTest
