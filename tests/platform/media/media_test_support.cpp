/*
 * Writes test WAV files byte by byte and runs command-line tools. writeWav interleaves the planar
 * samples, turning them into integer codes through toCode unless the format is float. It then
 * builds the RIFF header, the fmt chunk and the data chunk. runTool waits up to two minutes for a
 * program, and ffmpeg wraps it with quiet, overwriting options.
 */
#include "platform/media/media_test_support.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace media_test {

namespace {

// Appends the low bytes of value, least significant first, as RIFF fields are little-endian.
void put(QByteArray& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
}

// Scales by 2^(bits-1), rounds halves away from zero, then clips. For 16 bits, 1.0 gives 32768,
// clipped to 32767, and -1.0 gives -32768.
int64_t toCode(float v, int bits) {
    const double scale = std::ldexp(1.0, bits - 1);
    const double code = std::round(double(v) * scale);
    return int64_t(std::clamp(code, -scale, scale - 1));
}

}  // namespace

void writeWav(const QString& path, const Planar& audio, int sampleRate, WavSample format) {
    const int channels = int(audio.size());
    // Every channel is read at the first channel's length. With no channels the data chunk is
    // empty.
    const size_t frames = audio.empty() ? 0 : audio[0].size();
    const int bits = format == WavSample::Int8    ? 8
                     : format == WavSample::Int16 ? 16
                     : format == WavSample::Int24 ? 24
                                                  : 32;
    const int bytesPer = bits / 8;
    const bool isFloat = format == WavSample::Float32;
    const bool extensible = channels > 2;

    QByteArray data;
    data.reserve(qsizetype(frames * size_t(channels * bytesPer)));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const float v = audio[size_t(c)][i];
            if (isFloat) {
                uint32_t u;
                std::memcpy(&u, &v, 4);
                put(data, u, 4);
            } else if (bits == 8) {
                // 8-bit WAV samples are unsigned, so code -128 is stored as 0 and 127 as 255.
                put(data, uint64_t(toCode(v, 8) + 128), 1);
            } else {
                // Taking the low bytesPer bytes of the two's-complement value writes negative
                // codes correctly at 16, 24 or 32 bits.
                put(data, uint64_t(toCode(v, bits)), bytesPer);
            }
        }

    QByteArray fmt;
    const int formatTag = extensible ? 0xFFFE : isFloat ? 3 : 1;
    put(fmt, uint64_t(formatTag), 2);
    put(fmt, uint64_t(channels), 2);
    put(fmt, uint64_t(sampleRate), 4);
    // Byte rate and block align: 48000 Hz stereo at 24 bits gives 288000 bytes per second and 6
    // bytes per frame.
    put(fmt, uint64_t(sampleRate) * uint64_t(channels * bytesPer), 4);
    put(fmt, uint64_t(channels * bytesPer), 2);
    put(fmt, uint64_t(bits), 2);
    if (extensible) {
        // Extension size 22, valid bits equal to container bits and a zero channel mask. The
        // subformat that follows begins with the plain format tag.
        put(fmt, 22, 2);
        put(fmt, uint64_t(bits), 2);
        put(fmt, 0, 4);  // no speaker positions: plain channel order
        put(fmt, isFloat ? 3 : 1, 2);
        fmt.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }

    QByteArray file("RIFF");
    // The RIFF size counts everything after this field: "WAVE", both chunk headers, both chunk
    // bodies and the pad byte an odd data size needs.
    put(file, uint64_t(4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1)), 4);
    file.append("WAVEfmt ");
    put(file, uint64_t(fmt.size()), 4);
    file.append(fmt);
    file.append("data");
    put(file, uint64_t(data.size()), 4);
    file.append(data);
    // Chunks are word-aligned, so an odd data chunk is followed by a zero byte that its own size
    // field leaves out.
    if (data.size() & 1) file.append('\0');

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        throw std::runtime_error("cannot write test WAV " + path.toStdString());
}

bool hasTool(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Merged channels let one readAll collect both stdout and stderr. A run longer than 120 s is
// killed and returns false without filling output.
bool runTool(const QString& program, const QStringList& args, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output) *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ffmpeg(const QStringList& args) {
    // -y overwrites existing outputs without asking, and error-level logging keeps successful runs
    // silent.
    return runTool(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
}

}  // namespace media_test
