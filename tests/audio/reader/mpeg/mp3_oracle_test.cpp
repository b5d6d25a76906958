// MP3 files made by lame and ffmpeg, read by us and by ffprobe and mutagen: the technical
// details must agree with the tools and with how the file was made.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/core/file_metadata.h"
#include "audio/reader/mpeg/mp3_reader.h"
#include "mpeg_fixtures.h"
#include "support/temp_env.h"

using namespace mpegfixtures;

namespace {

// An absolute path: hasTool checks this file, and mutagen() runs it with the script.
const QString kPython = QStringLiteral("/usr/bin/python3");

// The file size comes from the opened source before readMP3, so the audio-region checks can
// subtract from it.
FileMetadata readMP3OracleFile(const QString& path) {
    FileMetadata meta(path, AudioContainer::mp3);
    const FileSource file = FileSource::open(path);
    meta.tech.fileSize = file.size();
    TagReader::readMP3(meta, file);
    return meta;
}

// One way of encoding the shared sine, with what the reader must report for it.
struct Encoding {
    const char* name;
    const char* tool;       // "lame" or "ffmpeg"
    QStringList arguments;  // between the input and the output
    const char* codec;
    int sampleRate;
    int channels;
    bool vbr;
    const char* headerNote;  // the note of a Xing/Info header, or empty
};

// Short stereo sine at 44.1 kHz made once; each case encodes it its own way.
QString sourceWav() {
    // A function-local static, so the source WAV is made only once per process and every encoding
    // reads the same file.
    static const QString path = [] {
        const QString out = testsupport::makeTempDir(QStringLiteral("src")) + QStringLiteral("/sine.wav");
        run(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=44100:duration=3", "-ac", "2", "-y", out});
        return out;
    }();
    return path;
}

const std::vector<Encoding>& encodings() {
    // Rows cover MPEG-1, MPEG-2 (22.05 kHz) and MPEG-2.5 (8 kHz) Layer III, and Layer II from
    // ffmpeg. ABR counts as VBR with a Xing header; lame's -t and ffmpeg's mp2 leave no header,
    // hence the empty note.
    static const std::vector<Encoding> table = {
        {"lame_cbr_128", "lame", {"-b", "128"}, "MPEG-1 Layer III", 44100, 2, false, "CBR (LAME Info header)"},
        {"lame_vbr_v4", "lame", {"-V", "4"}, "MPEG-1 Layer III", 44100, 2, true, "VBR (Xing header)"},
        {"lame_abr_96",
         "lame",
         {"--abr", "96", "--resample", "44.1"},
         "MPEG-1 Layer III",
         44100,
         2,
         true,
         "VBR (Xing header)"},
        {"lame_mpeg2_mono_no_tag",
         "lame",
         {"-t", "-m", "m", "--resample", "22.05", "-b", "48"},
         "MPEG-2 Layer III",
         22050,
         1,
         false,
         ""},
        {"lame_mpeg25_vbr_mono",
         "lame",
         {"-m", "m", "--resample", "8", "-V", "6"},
         "MPEG-2.5 Layer III",
         8000,
         1,
         true,
         "VBR (Xing header)"},
        {"ffmpeg_layer2",
         "ffmpeg",
         {"-c:a", "mp2", "-b:a", "192k", "-ar", "48000", "-f", "mp2"},
         "MPEG-1 Layer II",
         48000,
         2,
         false,
         ""},
        {"ffmpeg_cbr_id3",
         "ffmpeg",
         {"-c:a", "libmp3lame", "-b:a", "160k", "-metadata", "title=Oracle", "-f", "mp3"},
         "MPEG-1 Layer III",
         44100,
         2,
         false,
         "CBR (LAME Info header)"},
    };
    return table;
}

// Each encoding writes into its own temporary folder named after the row. lame takes options,
// input and output in that order, while ffmpeg needs the input before the options; std::nullopt
// means the tool failed.
std::optional<QString> encode(const Encoding& e) {
    const QString out = testsupport::makeTempDir(QString::fromLatin1(e.name)) + QStringLiteral("/out.mp3");
    QStringList args;
    if (QLatin1String(e.tool) == QLatin1String("lame"))
        args << "--quiet" << e.arguments << sourceWav() << out;
    else
        args << "-v"
             << "error"
             << "-i" << sourceWav() << e.arguments << "-y" << out;
    if (!run(QString::fromLatin1(e.tool), args)) return std::nullopt;
    return out;
}

// Missing output gives an empty object, and so does text that is not a JSON object, which the
// tests' isEmpty assertions catch.
QJsonObject json(const std::optional<QByteArray>& text) {
    return text ? QJsonDocument::fromJson(*text).object() : QJsonObject();
}

// Merges the first audio stream's sample_rate and channels with the container's duration into one
// flat object; sample_rate and duration arrive as strings.
QJsonObject ffprobe(const QString& path) {
    const auto out =
        run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream=sample_rate,channels:format=duration", "-of", "json", path});
    const QJsonObject root = json(out);
    QJsonObject result = root.value("streams").toArray().at(0).toObject();
    result.insert("duration", root.value("format").toObject().value("duration"));
    return result;
}

// "variable" is true for both VBR and ABR; "known" is false when mutagen cannot tell the mode.
// "id3size" is the ID3v2 tag size, or 0 when there is no tag.
QJsonObject mutagen(const QString& path) {
    static const QString script = QStringLiteral(
        "import sys, json\n"
        "from mutagen.mp3 import MP3, BitrateMode\n"
        "from mutagen.id3 import ID3, ID3NoHeaderError\n"
        "f = MP3(sys.argv[1]); i = f.info\n"
        "try:\n"
        "    tag = ID3(sys.argv[1]).size\n"
        "except ID3NoHeaderError:\n"
        "    tag = 0\n"
        "print(json.dumps({'length': i.length, 'bitrate': i.bitrate, 'sample_rate': i.sample_rate,\n"
        "  'channels': i.channels, 'variable': i.bitrate_mode in (BitrateMode.VBR, BitrateMode.ABR),\n"
        "  'known': i.bitrate_mode != BitrateMode.UNKNOWN, 'id3size': tag}))\n");
    return json(run(kPython, {"-c", script, path}));
}

class Oracle : public testing::TestWithParam<Encoding> {
protected:
    // GTEST_SKIP in SetUp skips the whole test for this parameter when any of the four tools is
    // absent.
    void SetUp() override {
        for (const QString& tool :
             {QStringLiteral("lame"), QStringLiteral("ffmpeg"), QStringLiteral("ffprobe"), kPython})
            if (!hasTool(tool)) GTEST_SKIP() << tool.toStdString() << " is not installed";
    }
};

TEST_P(Oracle, TechnicalDetailsAgreeWithTheTools) {
    const Encoding& e = GetParam();
    const auto path = encode(e);
    ASSERT_TRUE(path) << "encoding failed";
    const FileMetadata meta = readMP3OracleFile(*path);
    const QJsonObject probe = ffprobe(*path);
    const QJsonObject mut = mutagen(*path);
    ASSERT_FALSE(probe.isEmpty());
    ASSERT_FALSE(mut.isEmpty());

    // What the file was made as.
    EXPECT_EQ(meta.tech.codec, e.codec);
    EXPECT_EQ(meta.tech.sampleRate, e.sampleRate);
    EXPECT_EQ(meta.tech.channels, e.channels);
    EXPECT_EQ(meta.tech.vbr, e.vbr);
    // An empty note means the row expects no header, so nothing is checked.
    if (*e.headerNote) {
        EXPECT_TRUE(meta.tech.notes.contains(e.headerNote)) << meta.tech.notes.join(" / ").toStdString();
    }

    // What the independent readers say.
    EXPECT_EQ(meta.tech.sampleRate, probe.value("sample_rate").toString().toInt());
    EXPECT_EQ(meta.tech.channels, probe.value("channels").toInt());
    EXPECT_EQ(meta.tech.sampleRate, mut.value("sample_rate").toInt());
    EXPECT_EQ(meta.tech.channels, mut.value("channels").toInt());
    // VBR is compared only when mutagen knows the bitrate mode.
    if (mut.value("known").toBool()) {
        EXPECT_EQ(meta.tech.vbr, mut.value("variable").toBool());
    }
    // We count the encoder's delay and padding (up to about three frames) as the tools do not.
    const double frameSeconds = (e.sampleRate < 32000 ? 576.0 : 1152.0) / e.sampleRate;
    const double slack = 0.02 + 3 * frameSeconds;
    EXPECT_NEAR(meta.tech.duration, probe.value("duration").toString().toDouble(), slack);
    EXPECT_NEAR(meta.tech.duration, mut.value("length").toDouble(), slack);
    // Whole kbit/s against the tool's exact average: 5 % and the rounding.
    const double kbps = mut.value("bitrate").toDouble() / 1000;
    // For a 128 kbit/s average the tolerance is 128 × 0.05 + 1 = 7.4 kbit/s.
    EXPECT_NEAR(meta.tech.bitrateKbps, kbps, kbps * 0.05 + 1);

    // The audio region lies between the tool's ID3v2 tag and the end of the file.
    EXPECT_EQ(meta.tech.audioStart, static_cast<uint64_t>(mut.value("id3size").toInteger()));
    // Audio runs to the end of the file, minus the 128-byte ID3v1 trailer when one was read.
    EXPECT_EQ(meta.tech.audioStart + meta.tech.audioLength, meta.tech.fileSize - (meta.id3v1 ? 128 : 0));
    EXPECT_TRUE(meta.warnings.isEmpty()) << meta.warnings.join(" / ").toStdString();
}

// Each instance is named after its row's `name`.
INSTANTIATE_TEST_SUITE_P(Table, Oracle, testing::ValuesIn(encodings()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OracleTags, LameTagsReadBackAndLayOutTheFile) {
    if (!hasTool("lame") || !hasTool("ffmpeg") || !hasTool(kPython)) GTEST_SKIP();
    const QString out = testsupport::makeTempDir(QStringLiteral("tags")) + QStringLiteral("/t.mp3");
    // --add-id3v2 gives both an ID3v2 tag and the 128-byte ID3v1 trailer, which the assertion
    // below requires.
    ASSERT_TRUE(run("lame", {"--quiet", "-b", "96", "--add-id3v2", "--tt", "Tagged Title", "--ta", "Someone", "--tn",
                             "4", "--ty", "2021", sourceWav(), out}));
    const FileMetadata meta = readMP3OracleFile(out);
    const QJsonObject mut = mutagen(out);
    ASSERT_TRUE(meta.id3 && meta.id3v1);
    EXPECT_EQ(meta.value(TagKey::title), "Tagged Title");
    EXPECT_EQ(meta.value(TagKey::artist), "Someone");
    EXPECT_EQ(meta.id3v1->title, "Tagged Title");
    EXPECT_EQ(meta.id3v1->track, 4);
    EXPECT_EQ(meta.tech.audioStart, static_cast<uint64_t>(mut.value("id3size").toInteger()));
    // The 128-byte ID3v1 trailer lies outside the audio region.
    EXPECT_EQ(meta.tech.audioLength, meta.tech.fileSize - meta.tech.audioStart - 128);
    QStringList ids;
    // Chunks are listed in file order as "fourCC:note": the ID3v2 tag first and the ID3v1 trailer
    // last.
    for (const ChunkInfo& c : meta.chunks) ids << c.fourCC + ":" + c.note;
    EXPECT_EQ(ids.last(), "trailer:ID3v1");
    EXPECT_EQ(ids.first().left(11), "ID3v2:v2.3,");
}

TEST(OracleTags, PictureAddedByMutagenIsReadWhole) {
    if (!hasTool("lame") || !hasTool("ffmpeg") || !hasTool("mid3v2")) GTEST_SKIP();
    const auto path = encode(encodings()[1]);  // VBR with a Xing header
    ASSERT_TRUE(path);
    const QString folder = QFileInfo(*path).absolutePath();
    const QString png = folder + QStringLiteral("/cover.png");
    ASSERT_TRUE(
        run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=blue:s=16x16", "-frames:v", "1", "-y", png}));
    // mid3v2 rewrites the tag as ID3v2.4 with a "Front" picture of type 3, which is why major is
    // expected to be 4 below.
    ASSERT_TRUE(run("mid3v2", {"-t", "With cover", "--picture", png + ":Front:3:image/png", *path}));
    QFile image(png);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray imageBytes = image.readAll();

    const FileMetadata meta = readMP3OracleFile(*path);
    ASSERT_EQ(meta.pictures.size(), 1);
    EXPECT_EQ(meta.pictures[0].mime, "image/png");
    EXPECT_EQ(meta.pictures[0].type, 3);
    EXPECT_EQ(meta.pictures[0].description, "Front");
    EXPECT_EQ(meta.pictures[0].data, imageBytes);
    EXPECT_EQ(meta.value(TagKey::title), "With cover");
    ASSERT_TRUE(meta.id3);
    EXPECT_EQ(meta.id3->major, 4);
    // The tag grew in front of the audio; the analysis still starts on the Xing frame.
    EXPECT_EQ(meta.tech.audioStart, static_cast<uint64_t>(meta.id3->sizeOnDisk));
    EXPECT_TRUE(meta.tech.vbr);
    EXPECT_EQ(meta.tech.notes, QStringList{"VBR (Xing header)"});
}

TEST(OracleTags, TruncatedFileKeepsTheHeaderDurationAndTheBytesItHas) {
    if (!hasTool("lame") || !hasTool("ffmpeg")) GTEST_SKIP();
    const auto path = encode(encodings()[0]);  // CBR with an Info header
    ASSERT_TRUE(path);
    QFile file(*path);
    const qint64 full = file.size();
    // Half the file plus 7 bytes, so the cut is unlikely to fall on a frame boundary.
    ASSERT_TRUE(file.resize(full / 2 + 7));  // cut in the middle of a frame
    const FileMetadata meta = readMP3OracleFile(*path);
    // The audio length is whatever bytes remain, from offset 0 to the cut.
    EXPECT_EQ(meta.tech.audioLength, static_cast<uint64_t>(full / 2 + 7));
    // The Info header's frame count is trusted: the duration of the whole encoding.
    EXPECT_NEAR(meta.tech.duration, 3.0, 0.1);
    // Truncation produces no warning.
    EXPECT_TRUE(meta.warnings.isEmpty());
}

}  // namespace
