#include "audio/writer/real_size_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

#include "support/bench_rounds.h"

namespace realsize {

namespace {

// 128 kbit/s at 48 kHz: every frame holds 1,152 samples in exactly 384 bytes, so the frames
// can be cut anywhere on a multiple of 384.
constexpr int kMP3FrameBytes = 384;
constexpr qint64 kSmallestMP3 = 4'000'000;
constexpr qint64 kMP3SizeSpread = 4'000'000;

bool runTool(const QString& program, const QStringList& arguments) {
    std::vector<std::string> args{program.toStdString()};
    for (const QString& argument : arguments) args.push_back(QFile::encodeName(argument).toStdString());
    return benchrounds::runProgram(std::move(args));
}

QByteArray wholeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// `seconds` of music-like material (pink noise under a tone, so that neither encoder finds it
// too easy) as 16-bit stereo WAV at `rate`.
bool makeMusic(const QString& wav, int seconds, int rate) {
    const QString d = QString::number(seconds);
    const QString r = QString::number(rate);
    return runTool("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                    "anoisesrc=color=pink:sample_rate=" + r + ":amplitude=0.3:duration=" + d +
                        ":seed=5[n];sine=frequency=220:sample_rate=" + r + ":duration=" + d + "[s];[n][s]amix=inputs=2",
                    "-ac", "2", "-c:a", "pcm_s16le", wav});
}

// The ID3v2 tag at the start of an MP3: its ten-byte header gives its size.
QByteArray leadingTag(const QByteArray& mp3) {
    if (!mp3.startsWith("ID3") || mp3.size() < 10) return {};
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(mp3[i]) & 0x7F);
    return mp3.left(10 + size);
}

}  // namespace

Sources makeSources(const QString& folder, int flacSeconds) {
    Sources sources;
    const QString cover = folder + QStringLiteral("/cover.jpg");
    const QString wav = folder + QStringLiteral("/music.wav");
    const QString frames = folder + QStringLiteral("/frames.mp3");
    const QString tagged = folder + QStringLiteral("/tagged.mp3");
    const QString flac = folder + QStringLiteral("/music.flac");
    // 600 x 600 pixels of noise at a middling quality: about 230 KB, as covers from shops are.
    if (!runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "nullsrc=s=600x600,geq=random(1)*255:128:128", "-frames:v", "1", "-q:v", "3", cover}))
        return sources;
    // A little over 8 MB of frames (530 seconds at 128 kbit/s) without tags, and a second of
    // them behind the tags a tagger writes, with the cover and padding.
    const QStringList mp3 = {"--quiet", "--cbr", "-b", "128", "-t"};
    if (!makeMusic(wav, 530, 48000) || !runTool("lame", mp3 + QStringList{wav, frames}) || !makeMusic(wav, 1, 48000) ||
        !runTool("lame", mp3 + QStringList{"--tt",
                                           "A song title",
                                           "--ta",
                                           "An artist",
                                           "--tl",
                                           "An album",
                                           "--ty",
                                           "2001",
                                           "--tn",
                                           "3/12",
                                           "--tg",
                                           "Rock",
                                           "--tc",
                                           "A comment",
                                           "--ti",
                                           cover,
                                           "--pad-id3v2-size",
                                           "2048",
                                           wav,
                                           tagged}))
        return sources;
    const QStringList comments = {"-T", "TITLE=A song title", "-T", "ARTIST=An artist", "-T", "ALBUM=An album",
                                  "-T", "DATE=2001",          "-T", "TRACKNUMBER=3"};
    if (!makeMusic(wav, flacSeconds, 44100) ||
        !runTool("flac", QStringList{"-s", "-f", "--picture=" + cover, "--padding=4096"} + comments +
                             QStringList{wav, "-o", flac}))
        return sources;
    QFile::remove(wav);
    const QByteArray taggedBytes = wholeFile(tagged);
    sources.mp3Tag = leadingTag(taggedBytes);
    if (taggedBytes.right(128).startsWith("TAG")) sources.mp3Trailer = taggedBytes.right(128);
    sources.mp3Frames = wholeFile(frames);
    sources.flacFile = wholeFile(flac);
    sources.ok = sources.mp3Tag.size() > wholeFile(cover).size() && !wholeFile(cover).isEmpty() &&
                 sources.mp3Frames.size() > kSmallestMP3 + kMP3SizeSpread && sources.flacFile.startsWith("fLaC");
    return sources;
}

QStringList writeMP3s(const QString& folder, const Sources& sources, int count) {
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // Sizes spread evenly over 4 to 8 MB, in an order that does not follow the names.
        const qint64 size = kSmallestMP3 + (qint64(i) * 1'999'993) % kMP3SizeSpread;
        const qint64 frames = (size - sources.mp3Tag.size() - sources.mp3Trailer.size()) / kMP3FrameBytes;
        const QString path = folder + QStringLiteral("/song-%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        if (!writeFile(path, sources.mp3Tag + sources.mp3Frames.left(frames * kMP3FrameBytes) + sources.mp3Trailer))
            return {};
        paths.append(path);
    }
    return paths;
}

QStringList writeFLACs(const QString& folder, const Sources& sources, int count) {
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/song-%1.flac").arg(i, 4, 10, QLatin1Char('0'));
        if (!writeFile(path, sources.flacFile)) return {};
        paths.append(path);
    }
    return paths;
}

qint64 totalBytes(const QStringList& files) {
    qint64 total = 0;
    for (const QString& file : files) total += QFileInfo(file).size();
    return total;
}

}  // namespace realsize
