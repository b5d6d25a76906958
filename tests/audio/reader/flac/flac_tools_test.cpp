/*
 * Makes real FLAC files with command-line tools and checks FLACReader against them. sox writes a
 * short sine WAV, flac encodes it, metaflac adds tags and an ffmpeg-made PNG cover, and one case
 * gets an ID3v2 tag put in front. The reader's output is compared with what was written, with
 * metaflac's reports, with ffprobe through probeAudio and, when it returns data, with a mutagen
 * script. The test skips itself if any of the five listed tools is missing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/flac/flac_reader.h"
#include "audio/reader/riff/tool_fixtures.h"
#include "support/temp_env.h"

// FLAC files made by flac and metaflac (and ffmpeg), read by us and compared with what the
// tools wrote and with what metaflac, ffprobe and mutagen report.
namespace {

// rate, channels and bits are passed to sox. name becomes the test-name suffix.
struct FlacCase {
    const char* name;
    int rate;
    int channels;
    int bits;
    QStringList tags;  // NAME=value, set with metaflac
    bool picture;
    bool leadingID3;  // an ID3v2 tag is put in front of the stream
};

// One case each for tags with a picture, untagged mono 24-bit, six-channel 8-bit with a multi-line
// comment and a picture, and a leading ID3 tag.
std::vector<FlacCase> cases() {
    return {
        {"stereo16TagsPicture",
         44100,
         2,
         16,
         {"TITLE=Flac title", "ARTIST=Flac artist", "ALBUM=Flac album", "organization=Label", "TRACKNUMBER=7",
          "MOOD=calm"},
         true,
         false},
        {"mono24", 96000, 1, 24, {}, false, false},
        {"six8bit", 22050, 6, 8, {"COMMENT=Several\nlines"}, true, false},
        {"leadingID3", 48000, 2, 16, {"TITLE=After ID3"}, false, true},
    };
}

// Runs metaflac with one option and returns its trimmed output, or an empty string when the run
// gives no result.
QString metaflacLine(const QString& path, const QString& option) {
    const auto out = ToolFixtures::run("metaflac", {option, path});
    return out ? QString::fromUtf8(*out).trimmed() : QString();
}

// Prints one JSON object: stream details, tags as name/value pairs in file order, and pictures
// with their data length instead of their bytes.
const QString kMutagenInfo = QStringLiteral(
    "f = mutagen.File(sys.argv[1])\n"
    "i = f.info\n"
    "print(json.dumps({'rate': i.sample_rate, 'channels': i.channels, 'bits': i.bits_per_sample,\n"
    "  'length': i.length, 'tags': [[k, v] for k, v in (f.tags or [])],\n"
    "  'pictures': [{'type': p.type, 'mime': p.mime, 'desc': p.desc, 'size': len(p.data)} for p in f.pictures]}))\n");

class FlacTools : public testing::TestWithParam<FlacCase> {};

}  // namespace

TEST_P(FlacTools, AgreesWithTheToolsAndIndependentReaders) {
    const FlacCase& c = GetParam();
    for (const char* tool : {"sox", "flac", "metaflac", "ffmpeg", "ffprobe"}) {
        if (!ToolFixtures::have(tool)) GTEST_SKIP() << tool << " is missing";
    }
    const QDir dir(testsupport::makeTempDir());
    const QString wav = dir.filePath("in.wav");
    QString path = dir.filePath("out.flac");
    // -n gives sox no input file, so it synthesizes 0.6 s of a 330 Hz sine at the case's rate,
    // channel count and depth.
    ASSERT_TRUE(ToolFixtures::run("sox", {"-n", "-r", QString::number(c.rate), "-c", QString::number(c.channels), "-b",
                                          QString::number(c.bits), wav, "synth", "0.6", "sine", "330"}));
    // -s keeps flac quiet and -f lets it overwrite out.flac.
    ASSERT_TRUE(ToolFixtures::run("flac", {"-s", "-f", "-o", path, wav}));
    // One metaflac run per tag, so the comments keep the order of the case's list.
    for (const QString& tag : c.tags) ASSERT_TRUE(ToolFixtures::run("metaflac", {"--set-tag=" + tag, path}));
    QByteArray cover;
    if (c.picture) {
        const QString png = dir.filePath("cover.png");
        // One 24x16 blue frame saved as PNG. Its bytes are kept to compare with the picture the
        // reader finds.
        ASSERT_TRUE(ToolFixtures::run(
            "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=blue:s=24x16", "-frames:v", "1", png}));
        cover = ToolFixtures::readAll(png);
        // metaflac's picture specification is type|MIME|description|dimensions|file. The
        // dimensions are left empty and the type is 4.
        ASSERT_TRUE(
            ToolFixtures::run("metaflac", {"--import-picture-from=4|image/png|Cover description||" + png, path}));
    }
    if (c.leadingID3) {
        // Some taggers put an ID3v2 tag in front of the stream; it must be stepped over.
        const QByteArray tag = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x16", 10) +
                               QByteArray(
                                   "TIT2\x00\x00\x00\x04\x00\x00\x00"
                                   "ID3",
                                   14) +
                               QByteArray(8, '\0');
        const QString tagged = dir.filePath("tagged.flac");
        QFile out(tagged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The tagged copy replaces path, so every later read, including ffprobe and mutagen, sees
        // the ID3 prefix.
        out.write(tag + ToolFixtures::readAll(path));
        out.close();
        path = tagged;
    }

    FileMetadata meta(path, AudioContainer::flac);
    meta.tech.fileSize = FileBytes::size(path);
    FLACReader::read(meta, FileSource::open(path));
    // The streamed reason is evaluated only when the assertion fails, so writeBlock is set at that
    // point.
    ASSERT_TRUE(meta.canWrite()) << meta.writeBlock->toStdString();
    EXPECT_EQ(meta.warnings.size(), c.leadingID3 ? 1 : 0);

    // What the tools wrote.
    for (const QString& tag : c.tags) {
        // section() splits at the first '=' only, so a value keeps any later '=' and the comment's
        // newline.
        const QString name = tag.section('=', 0, 0);
        const QString value = tag.section('=', 1);
        EXPECT_TRUE(meta.vorbis.contains(TextPair(name, value))) << tag.toStdString();
    }
    if (c.picture) {
        ASSERT_EQ(meta.pictures.size(), 1);
        EXPECT_EQ(meta.pictures[0].data, cover);
        EXPECT_EQ(meta.pictures[0].type, 4);
        EXPECT_EQ(meta.pictures[0].mime, "image/png");
        EXPECT_EQ(meta.pictures[0].description, "Cover description");
    }

    // The audio range begins with a FLAC frame header (sync code 0xFFF8 or 0xFFF9).
    const QByteArray sync = FileBytes::read(path, meta.tech.audioStart, 2);
    ASSERT_EQ(sync.size(), 2);
    EXPECT_EQ(uint8_t(sync[0]), 0xFF);
    // Masking the low bit accepts both sync codes.
    EXPECT_EQ(uint8_t(sync[1]) & 0xFE, 0xF8);
    // These files have nothing after the frames, so the audio must run to the end of the file.
    EXPECT_EQ(meta.tech.audioStart + meta.tech.audioLength, meta.tech.fileSize);

    if (!c.leadingID3) {  // metaflac refuses files that do not start with fLaC
        EXPECT_EQ(meta.tech.sampleRate, metaflacLine(path, "--show-sample-rate").toDouble());
        EXPECT_EQ(meta.tech.channels, metaflacLine(path, "--show-channels").toInt());
        EXPECT_EQ(meta.tech.bitDepth, metaflacLine(path, "--show-bps").toInt());
        EXPECT_EQ(meta.vorbisVendor, metaflacLine(path, "--show-vendor-tag"));
        // Only the MD5 note is expected, and it carries metaflac's hex string unchanged.
        EXPECT_EQ(meta.tech.notes, QStringList{"Audio MD5 (from the encoder): " + metaflacLine(path, "--show-md5sum")});
        const double samples = metaflacLine(path, "--show-total-samples").toDouble();
        // Duration is total samples over rate: 0.6 s at 44100 Hz is 26460 samples, which gives
        // 0.6.
        EXPECT_DOUBLE_EQ(meta.tech.duration, samples / c.rate);
    }

    const QJsonObject probe = ToolFixtures::probeAudio(path);
    ASSERT_FALSE(probe.isEmpty());
    // ffprobe's JSON gives sample_rate and duration as strings, hence toString() before the
    // numeric conversion. The duration only has to match within a millisecond.
    EXPECT_EQ(meta.tech.sampleRate, probe.value("sample_rate").toString().toDouble());
    EXPECT_EQ(meta.tech.channels, probe.value("channels").toInt());
    EXPECT_NEAR(meta.tech.duration, probe.value("duration").toString().toDouble(), 1e-3);

    const QJsonObject mutagen = ToolFixtures::mutagen(kMutagenInfo, path);
    // An empty object means no mutagen result, and its checks are skipped.
    if (!mutagen.isEmpty()) {
        EXPECT_EQ(meta.tech.sampleRate, mutagen.value("rate").toDouble());
        EXPECT_EQ(meta.tech.channels, mutagen.value("channels").toInt());
        EXPECT_EQ(meta.tech.bitDepth, mutagen.value("bits").toInt());
        EXPECT_NEAR(meta.tech.duration, mutagen.value("length").toDouble(), 1e-6);
        const QJsonArray tags = mutagen.value("tags").toArray();
        // Only values are compared, position by position, so the reader must keep the comments in
        // file order.
        ASSERT_EQ(tags.size(), meta.vorbis.size());
        for (int i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(meta.vorbis[i].second, tags[i].toArray()[1].toString());
        }
        const QJsonArray pictures = mutagen.value("pictures").toArray();
        ASSERT_EQ(pictures.size(), meta.pictures.size());
        for (int i = 0; i < pictures.size(); ++i) {
            const QJsonObject p = pictures[i].toObject();
            EXPECT_EQ(meta.pictures[i].type, p.value("type").toInt());
            EXPECT_EQ(meta.pictures[i].mime, p.value("mime").toString());
            EXPECT_EQ(meta.pictures[i].description, p.value("desc").toString());
            EXPECT_EQ(meta.pictures[i].data.size(), p.value("size").toInt());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FlacTools, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
