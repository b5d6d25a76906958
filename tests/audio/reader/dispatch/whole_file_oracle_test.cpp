// Whole-file reads of files made by independent tools (ffmpeg, lame, flac, sox), one per kind of
// container, checked against what the tool was asked to write and against what ffprobe reports.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "audio/reader/core/qt_printers.h"
#include "audio/reader/id3/tool_run.h"
#include "audio/reader/tag_reader.h"
#include "support/temp_env.h"

namespace {

using id3test::hasTool;
using id3test::runTool;

// One file made by an outside tool from the shared tone, with what the reader must report about
// it.
struct FileCase {
    const char* name;
    const char* fileName;
    // Makes the file from the source tone (tone.wav in `dir`); every tool is named by its program.
    QStringList (*command)(const QString& dir, const QString& out);
    // The program is both checked with hasTool and run with the command's arguments.
    const char* program;
    AudioContainer container;
    int bitDepth;  // 0 where the format has none
    // nullopt leaves the VBR flag unchecked.
    std::optional<bool> vbr;
    bool tagged;  // title, artist and album were written
    // Whether the shared cover was embedded as the file's one picture.
    bool picture;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// The non-ASCII letters check that text survives each tool's encoding and the reader's decoding.
const QString title = QStringLiteral("Tone \u00E9t\u00E9");
const QString artist = QStringLiteral("The Testers");
const QString album = QStringLiteral("Fixtures");

QStringList ffmpegTagArgs() {
    return {QStringLiteral("-metadata"),        QStringLiteral("title=") + title, QStringLiteral("-metadata"),
            QStringLiteral("artist=") + artist, QStringLiteral("-metadata"),      QStringLiteral("album=") + album};
}

// Builds ffmpeg arguments in the order ffmpeg needs: quiet options and the tone as input, then the
// codec options and the tags unless tags is false. The output path comes last, since ffmpeg
// applies options to the file that follows them.
QStringList ffmpeg(const QString& dir, const QString& out, const QStringList& codec, bool tags = true) {
    QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                        QStringLiteral("-y"),           QStringLiteral("-i"),        dir + QStringLiteral("/tone.wav")};
    args += codec;
    if (tags) args += ffmpegTagArgs();
    args.append(out);
    return args;
}

// Builds lame arguments: mode sets rate and channel choices, and the three tags and the cover go
// into an ID3v2 tag only. The input and output paths come last.
QStringList lame(const QString& dir, const QString& out, const QStringList& mode) {
    QStringList args = {QStringLiteral("--quiet")};
    args += mode;
    args += {QStringLiteral("--tt"),
             title,
             QStringLiteral("--ta"),
             artist,
             QStringLiteral("--tl"),
             album,
             QStringLiteral("--ti"),
             dir + QStringLiteral("/cover.png"),
             QStringLiteral("--id3v2-only"),
             dir + QStringLiteral("/tone.wav"),
             out};
    return args;
}

// Cases cover MP3 at constant and variable rate and as mono at a low rate, and WAV at 16 bits, 24
// bits and 32-bit float. They also cover AIFF and AIFC, FLAC at 16 and 24 bits, AAC in M4A, and
// Ogg Vorbis, which is read as other.
const FileCase fileCases[] = {
    {"mp3_cbr", "cbr.mp3",
     [](const QString& d, const QString& o) {
         return lame(d, o, {"-b", "192"});
     },
     "lame", AudioContainer::mp3, 0, false, true, true},
    {"mp3_vbr", "vbr.mp3",
     [](const QString& d, const QString& o) {
         return lame(d, o, {"-V", "4"});
     },
     "lame", AudioContainer::mp3, 0, true, true, true},
    {"mp3_mpeg2_mono", "mono.mp3",
     [](const QString& d, const QString& o) {
         // Mono at 22.05 kHz and 48 kbit/s. This case leaves its VBR flag unchecked.
         return lame(d, o, {"-m", "m", "--resample", "22.05", "-b", "48", "-t"});
     },
     "lame", AudioContainer::mp3, 0, std::nullopt, true, true},
    {"wav_16", "s16.wav",
     [](const QString& d, const QString& o) {
         return ffmpeg(d, o, {"-c:a", "pcm_s16le"});
     },
     "ffmpeg", AudioContainer::wav, 16, std::nullopt, true, false},
    {"wav_24_surround", "s24.wav",
     [](const QString& d, const QString& o) {
         // Six channels at 48 kHz and 24 bits.
         return ffmpeg(d, o, {"-af", "aformat=channel_layouts=5.1", "-ar", "48000", "-c:a", "pcm_s24le"});
     },
     "ffmpeg", AudioContainer::wav, 24, std::nullopt, true, false},
    {"wav_float", "f32.wav",
     [](const QString& d, const QString& o) {
         // Float WAV is written untagged, so its title must read empty.
         return ffmpeg(d, o, {"-c:a", "pcm_f32le"}, false);
     },
     "ffmpeg", AudioContainer::wav, 32, std::nullopt, false, false},
    {"aiff", "s16.aiff",
     [](const QString& d, const QString& o) {
         // Asks the AIFF muxer for an ID3v2 tag, so the tags land where the reader looks.
         return ffmpeg(d, o, {"-c:a", "pcm_s16be", "-write_id3v2", "1"});
     },
     "ffmpeg", AudioContainer::aiff, 16, std::nullopt, true, false},
    {"aifc_sowt", "sowt.aifc",
     [](const QString& d, const QString& o) {
         // Little-endian samples in an AIFF-format file; the case name calls it AIFC sowt.
         return ffmpeg(d, o, {"-c:a", "pcm_s16le", "-f", "aiff"}, false);
     },
     "ffmpeg", AudioContainer::aiff, 16, std::nullopt, false, false},
    {"flac", "tone.flac",
     [](const QString& d, const QString& o) {
         // flac's own encoder writes Vorbis comments and the cover as a type-3 picture described
         // "Cover".
         return QStringList{"--silent",
                            "-f",
                            "--tag=TITLE=" + title,
                            "--tag=ARTIST=" + artist,
                            "--tag=ALBUM=" + album,
                            "--picture=3|image/png|Cover||" + d + "/cover.png",
                            "-o",
                            o,
                            d + "/tone.wav"};
     },
     "flac", AudioContainer::flac, 16, std::nullopt, true, true},
    {"flac_24_96k", "hires.flac",
     [](const QString& d, const QString& o) {
         // 24-bit samples at 96 kHz, carried in a 32-bit sample format.
         return ffmpeg(d, o, {"-ar", "96000", "-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24"});
     },
     "ffmpeg", AudioContainer::flac, 24, std::nullopt, true, false},
    {"m4a_aac", "tone.m4a",
     [](const QString& d, const QString& o) {
         return ffmpeg(d, o, {"-c:a", "aac", "-b:a", "128k"});
     },
     "ffmpeg", AudioContainer::m4a, 0, std::nullopt, true, false},
    {"ogg_vorbis", "tone.ogg",
     [](const QString& d, const QString& o) {
         // The Ogg file is written untagged. It must read as other with no title, and writing is
         // refused.
         return ffmpeg(d, o, {"-c:a", "libvorbis"}, false);
     },
     "ffmpeg", AudioContainer::other, 0, std::nullopt, false, false},
};

class WholeFile : public ::testing::TestWithParam<FileCase> {
protected:
    // Runs once for the suite and makes the shared folder, the tone and the cover.
    static void SetUpTestSuite() {
        dir_ = new QString(testsupport::makeTempDir(QStringLiteral("wholefile")));
        // Without sox, toneMade_ stays false and every case skips.
        if (!hasTool(QStringLiteral("sox"))) return;
        bool ok = false;
        // A stereo 16-bit tone at 44.1 kHz: three seconds of two sines at 440 and 660 Hz.
        runTool(QStringLiteral("sox"),
                {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                 QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), *dir_ + QStringLiteral("/tone.wav"),
                 QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("sine"), QStringLiteral("440"),
                 QStringLiteral("sine"), QStringLiteral("660")},
                &ok);
        QFile png(*dir_ + QStringLiteral("/cover.png"));
        if (png.open(QIODevice::WriteOnly)) png.write(coverBytes());
        // Only the tone's success is recorded; the cover's write is not checked.
        toneMade_ = ok;
    }
    // The folder path lives on the heap for the whole suite and is freed after the last case.
    static void TearDownTestSuite() { delete dir_; }

    // The same bytes serve as the file the tools embed and as the expected picture data.
    static QByteArray coverBytes() {
        // A valid 1x1 PNG, so every tool accepts it.
        return QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    }

    static QString* dir_;
    static bool toneMade_;
};

QString* WholeFile::dir_ = nullptr;
bool WholeFile::toneMade_ = false;

// Returns an empty object when ffprobe fails, so the stream and tag lookups below come back empty.
QJsonObject ffprobe(const QString& path) {
    bool ok = false;
    const QByteArray json =
        runTool(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"), QStringLiteral("json"),
                 QStringLiteral("-show_streams"), QStringLiteral("-show_format"), path},
                &ok);
    return ok ? QJsonDocument::fromJson(json).object() : QJsonObject();
}

// Returns the first stream whose codec_type is audio, or an empty object when none is.
QJsonObject firstAudioStream(const QJsonObject& probe) {
    for (const QJsonValue& s : probe[QStringLiteral("streams")].toArray())
        if (s.toObject()[QStringLiteral("codec_type")].toString() == u"audio") return s.toObject();
    return {};
}

// Finds a format-level tag by key in any case, and returns an empty string when it is absent.
QString probeTag(const QJsonObject& probe, const char* key) {
    const QJsonObject tags = probe[QStringLiteral("format")].toObject()[QStringLiteral("tags")].toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return it.value().toString();
    return {};
}

TEST_P(WholeFile, AgreesWithTheToolAndFfprobe) {
    const FileCase& c = GetParam();
    // Skips when the tone, the case's tool or ffprobe is missing.
    if (!toneMade_ || !hasTool(QString::fromLatin1(c.program)) || !hasTool(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "tool missing";
    const QString path = *dir_ + QLatin1Char('/') + QString::fromLatin1(c.fileName);
    bool ok = false;
    // The file is made fresh on each run; the -y and -f options let ffmpeg and flac overwrite an
    // earlier one.
    runTool(QString::fromLatin1(c.program), c.command(*dir_, path), &ok);
    ASSERT_TRUE(ok) << c.name;

    const FileMetadata meta = TagReader::read(path);
    const QJsonObject probe = ffprobe(path);
    const QJsonObject stream = firstAudioStream(probe);
    ASSERT_FALSE(stream.isEmpty());

    EXPECT_EQ(meta.container, c.container);
    // The reader must allow writing exactly when the container kind allows it.
    EXPECT_EQ(meta.canWrite(), AudioContainers::canWrite(c.container))
        << meta.writeBlock.value_or(QString()).toStdString();
    EXPECT_TRUE(meta.warnings.isEmpty()) << meta.warnings.join(u'\n').toStdString();
    EXPECT_EQ(meta.tech.fileSize, uint64_t(QFile(path).size()));
    // The audio span must lie inside the file.
    EXPECT_LE(meta.tech.audioStart + meta.tech.audioLength, meta.tech.fileSize);
    EXPECT_EQ(meta.tech.sampleRate, stream[QStringLiteral("sample_rate")].toString().toDouble());
    EXPECT_EQ(meta.tech.channels, stream[QStringLiteral("channels")].toInt());
    if (c.bitDepth) {
        EXPECT_EQ(meta.tech.bitDepth, c.bitDepth);
    }
    // MP3 durations come from the frame count, which includes the encoder's delay and padding.
    const double probed = probe[QStringLiteral("format")].toObject()[QStringLiteral("duration")].toString().toDouble();
    // Against ffprobe the MP3 tolerance is wider: 0.08 s against 0.03 s.
    EXPECT_NEAR(meta.tech.duration, probed, c.container == AudioContainer::mp3 ? 0.08 : 0.03);
    // Every file must also come out near the three seconds the tone lasts.
    EXPECT_NEAR(meta.tech.duration, 3.0, 0.1);
    if (c.vbr) {
        EXPECT_EQ(meta.tech.vbr, *c.vbr);
    }

    if (c.tagged) {
        EXPECT_EQ(meta.value(TagKey::title), title);
        EXPECT_EQ(meta.value(TagKey::artist), artist);
        // Title and album must also match what ffprobe reads from the same file.
        EXPECT_EQ(meta.value(TagKey::title), probeTag(probe, "title"));
        EXPECT_EQ(meta.value(TagKey::album), probeTag(probe, "album"));
    } else {
        EXPECT_EQ(meta.value(TagKey::title), QString());
    }
    if (c.picture) {
        ASSERT_EQ(meta.pictures.size(), 1);
        // The embedded bytes must come back byte for byte as the cover written in setup.
        EXPECT_EQ(meta.pictures[0].data, coverBytes());
        EXPECT_EQ(meta.pictures[0].mime, QStringLiteral("image/png"));
    } else {
        EXPECT_TRUE(meta.pictures.isEmpty());
    }
}

// Case names become test names, so they use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tools, WholeFile, ::testing::ValuesIn(fileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

}  // namespace
