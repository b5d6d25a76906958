/*
 * Test helpers that observe audio from outside the code under test: decodeAll reads a file through
 * AudioDecoder into one float vector per channel, sine makes planar test tones, ffprobe and
 * ffmpegLoudness run the external tools through runTool and parse their text output, and wavData
 * pulls the raw data chunk out of a WAV file. ffprobe and ffmpegLoudness return nullopt when
 * runTool fails, so callers can tell a missing or failing tool from a result.
 */
#include "platform/media/media_oracles.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <numbers>

#include "platform/media/audio_decoder.h"

namespace media_test {

Planar decodeAll(const QString& path, int64_t block) {
    AudioDecoder decoder(path);
    const int channels = decoder.format().channels;
    Planar out(static_cast<size_t>(channels));
    std::vector<std::vector<float>> buffers(static_cast<size_t>(channels),
                                            std::vector<float>(static_cast<size_t>(block)));
    std::vector<float*> planes;
    for (auto& b : buffers) planes.push_back(b.data());
    // Appends only the n frames each read returns; a return of zero ends decoding.
    while (int64_t n = decoder.read(planes.data(), block))
        for (int c = 0; c < channels; ++c)
            out[size_t(c)].insert(out[size_t(c)].end(), planes[size_t(c)], planes[size_t(c)] + n);
    return out;
}

Planar sine(int channels, int frames, double rate, double freq, double amplitude) {
    Planar p(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            p[size_t(c)][size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * freq * i / rate + c));
    return p;
}

// Asks ffprobe for the first audio stream's codec, rate, channels and duration and the container's
// format name as key=value lines; keys that are absent leave ProbedStream's own defaults.
std::optional<ProbedStream> ffprobe(const QString& path) {
    QString out;
    if (!runTool(QStringLiteral("ffprobe"),
                 {"-v", "error", "-select_streams", "a:0", "-show_entries",
                  "stream=codec_name,sample_rate,channels,duration:format=format_name", "-of", "default=nw=1", path},
                 &out))
        return std::nullopt;
    ProbedStream s;
    for (const QString& line : out.split(u'\n')) {
        const QString key = line.section(u'=', 0, 0);
        // Everything after the first '=' is kept, so a value containing '=' stays whole.
        const QString value = line.section(u'=', 1);
        if (key == u"codec_name") s.codec = value;
        if (key == u"sample_rate") s.sampleRate = value.toInt();
        if (key == u"channels") s.channels = value.toInt();
        if (key == u"duration") s.durationSeconds = value.toDouble();
        if (key == u"format_name") s.container = value;
    }
    return s;
}

std::optional<double> ffmpegLoudness(const QString& path) {
    QString out;
    if (!runTool(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-nostats", "-i", path, "-af", "ebur128", "-f", "null", "-"}, &out))
        return std::nullopt;
    // The summary at the end: "Integrated loudness:\n    I:         -23.0 LUFS".
    static const QRegularExpression integrated(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS"));
    // The last match is kept, so the summary's value replaces any earlier line of the same form;
    // nullopt when none match.
    auto it = integrated.globalMatch(out);
    std::optional<double> last;
    while (it.hasNext()) last = it.next().captured(1).toDouble();
    return last;
}

QByteArray wavData(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    // Skips the 12-byte RIFF header and walks the chunks: a 4-byte id, a little-endian 32-bit
    // size, then the body plus a pad byte when the size is odd, e.g. a 14403-byte chunk takes
    // 14404 bytes before the next one.
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + pos + 4);
        // The top byte is widened to quint32 before shifting so it cannot shift into the sign bit
        // of int.
        const qsizetype size = qsizetype(p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24));
        // mid stops at the end of the array, so a truncated data chunk returns the bytes present.
        if (id == "data") return bytes.mid(pos + 8, size);
        pos += 8 + size + (size & 1);
    }
    // Empty when the file cannot be read or has no data chunk.
    return {};
}

}  // namespace media_test
