#include "real_size_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <array>
#include <iostream>

#include "bench_files.h"

namespace realsize {
namespace {

constexpr int kMP3s = 2000;
constexpr int kFLACs = 500;
constexpr int kWAVs = 500;

// Written last, with the files' paths one a line: a library without it is incomplete and is
// made again. The reader programs take it as their list. Its number changes with the recipe, so
// that a library made by an older recipe is replaced.
const char* const kStamp = "complete-1";

struct MP3Encoding {
    const char* name;
    QStringList lameOptions;
    int seconds;
};

// Four encodings whose files span 4–8 MB: constant bit rates (with a LAME Info header) and
// one variable (with a Xing header), as a collection mixes them.
const std::array<MP3Encoding, 4> kMP3Encodings = {{
    {"cbr320", {"--cbr", "-b", "320"}, 120},
    {"cbr256", {"--cbr", "-b", "256"}, 180},
    {"vbr-v0", {"-V", "0"}, 330},
    {"cbr192", {"--cbr", "-b", "192"}, 300},
}};

constexpr int kFLACSeconds = 60;
constexpr int kWAVSeconds = 30;

struct Sources {
    QList<QByteArray> mp3Audio;  // one per encoding, MPEG frames without tags
    QByteArray flacFile;
    QByteArray pcm;
    QByteArray cover;
};

// Music-like sound: a tone under pink noise, so that the encoders work as on music (lame's
// VBR gives about 150 kbps, flac keeps about a third).
bool makeWAV(const QString& path, int seconds) {
    const QString duration = QString::number(seconds);
    return benchfiles::runTool(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=220:duration=" + duration, "-f", "lavfi", "-i",
         "anoisesrc=color=pink:amplitude=0.15:seed=7:duration=" + duration, "-filter_complex",
         "amix=inputs=2,aformat=channel_layouts=stereo", "-ar", "44100", "-c:a", "pcm_s16le", "-y", path});
}

// The samples of a WAV file ffmpeg wrote: the bytes after the last "data" chunk header.
QByteArray samplesOf(const QByteArray& wav) {
    const qsizetype dataAt = wav.lastIndexOf("data");
    return dataAt < 0 ? QByteArray() : wav.mid(dataAt + 8);
}

std::optional<Sources> makeSources(const QString& folder) {
    QDir().mkpath(folder);
    Sources sources;
    const QString cover = folder + QStringLiteral("/cover.jpg");
    // A detailed picture at high quality: 238 KB of JPEG.
    if (!benchfiles::runTool(QStringLiteral("ffmpeg"),
                             {"-v", "error", "-f", "lavfi", "-i", "mandelbrot=size=1000x1000:rate=1", "-frames:v", "1",
                              "-q:v", "2", "-y", cover}))
        return std::nullopt;
    sources.cover = benchfiles::readFile(cover);
    for (const MP3Encoding& encoding : kMP3Encodings) {
        const QString wav = folder + QStringLiteral("/") + QLatin1String(encoding.name) + QStringLiteral(".wav");
        const QString mp3 = folder + QStringLiteral("/") + QLatin1String(encoding.name) + QStringLiteral(".mp3");
        if (!makeWAV(wav, encoding.seconds) ||
            !benchfiles::runTool(QStringLiteral("lame"),
                                 QStringList{"--quiet"} + encoding.lameOptions + QStringList{wav, mp3}))
            return std::nullopt;
        sources.mp3Audio.append(benchfiles::readFile(mp3));
        QFile::remove(wav);
    }
    const QString flacWAV = folder + QStringLiteral("/flac-source.wav");
    const QString flac = folder + QStringLiteral("/source.flac");
    if (!makeWAV(flacWAV, kFLACSeconds) ||
        !benchfiles::runTool(QStringLiteral("flac"), {"-s", "-f", "--no-padding", flacWAV, "-o", flac}))
        return std::nullopt;
    sources.flacFile = benchfiles::readFile(flac);
    const QString pcmWAV = folder + QStringLiteral("/pcm-source.wav");
    if (!makeWAV(pcmWAV, kWAVSeconds)) return std::nullopt;
    sources.pcm = samplesOf(benchfiles::readFile(pcmWAV));
    QFile::remove(flacWAV);
    QFile::remove(pcmWAV);
    const bool complete = sources.cover.size() > 200'000 && sources.flacFile.startsWith("fLaC") &&
                          !sources.pcm.isEmpty() &&
                          std::none_of(sources.mp3Audio.begin(), sources.mp3Audio.end(),
                                       [](const QByteArray& audio) { return audio.isEmpty(); });
    if (!complete) return std::nullopt;
    return sources;
}

QStringList makeLibrary(const QString& folder) {
    QDir(folder).removeRecursively();
    const std::optional<Sources> sources = makeSources(folder + QStringLiteral("/sources"));
    if (!sources) return {};
    std::cerr << "making the real-size files (about 16 GB) in " << folder.toStdString() << "\n";
    return benchfiles::writeMix(
        folder + QStringLiteral("/library"), kMP3s, kFLACs, kWAVs, [&s = *sources](benchfiles::Kind kind, int number) {
            switch (kind) {
                case benchfiles::Kind::mp3:
                    return benchfiles::taggedMP3(s.mp3Audio[number % s.mp3Audio.size()], number, s.cover);
                case benchfiles::Kind::flac:
                    return benchfiles::taggedFLAC(s.flacFile, number, s.cover);
                case benchfiles::Kind::wav:
                    break;
            }
            return benchfiles::taggedWAV(s.pcm, number);
        });
}

// The files a complete library lists; nothing when there is none or a file has gone.
QStringList existingLibrary(const QString& folder) {
    QFile stamp(folder + QLatin1Char('/') + QLatin1String(kStamp));
    if (!stamp.open(QIODevice::ReadOnly)) return {};
    const QStringList files = QString::fromUtf8(stamp.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (files.size() != kMP3s + kFLACs + kWAVs) return {};
    for (const QString& file : files)
        if (!QFileInfo(file).isFile()) return {};
    return files;
}

}  // namespace

std::optional<Library> prepare(const QString& folder) {
    QStringList files = existingLibrary(folder);
    if (files.isEmpty()) {
        files = makeLibrary(folder);
        if (files.isEmpty()) return std::nullopt;
        QFile stamp(folder + QLatin1Char('/') + QLatin1String(kStamp));
        if (!stamp.open(QIODevice::WriteOnly) || stamp.write(files.join(QLatin1Char('\n')).toUtf8()) < 0)
            return std::nullopt;
    }
    const qint64 coverBytes = QFileInfo(folder + QStringLiteral("/sources/cover.jpg")).size();
    const QString summary = benchfiles::describe(files) + QStringLiteral("; the MP3 and FLAC files with a ") +
                            QString::number((coverBytes + 500) / 1000) + QStringLiteral(" KB front cover");
    return Library{files, folder + QLatin1Char('/') + QLatin1String(kStamp), summary};
}

}  // namespace realsize
