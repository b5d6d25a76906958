/*
 * Makes real WAV and AIFF files with ffmpeg and sox, reads each with RIFFReader::read, and checks
 * the result three ways. It compares with what the case asked the tool to write and with ffprobe
 * and mutagen. Where a raw sample format is given, it also compares byte for byte with the samples
 * ffmpeg decodes. Each ToolCase supplies the program, arguments with an OUT placeholder and the
 * expected format, codec, depth, write permission and tags. A tool's absence skips the test, and a
 * separate test checks the bext fields against ffmpeg's arguments and ffprobe.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/riff/riff_reader.h"
#include "audio/reader/riff/tool_fixtures.h"
#include "support/temp_env.h"

// WAV and AIFF files written by ffmpeg and sox, read by us and compared with what the tool
// was asked to write and with what ffprobe and mutagen report.
namespace {

// One generated file and what the reader must report for it; members left out of a case's
// initializer stay empty or zero.
struct ToolCase {
    const char* name;
    const char* program;  // "ffmpeg" or "sox"
    QStringList args;     // "OUT" stands for the output path
    const char* fileName;
    bool bigEndian;
    QString format;
    QString codec;
    int bitDepth;
    bool writable;
    QList<std::pair<TagKey, QString>> tags;  // common fields the tool wrote
    QString rawFormat;                       // ffmpeg raw format of the samples, to check the audio range
    int audioSkip = 0;                       // bytes before the samples in the audio range (AIFF SSND header)
};

// Arguments for a 0.75 s 440 Hz sine from ffmpeg's lavfi generator at the given rate and channel
// count, encoded with codec; extra options come before OUT, so they apply to the output.
QStringList ffmpegSine(const QString& rate, const QString& channels, const QString& codec, const QStringList& extra) {
    return QStringList{
               "-v",  "error",  "-y",   "-f", "lavfi", "-i", "sine=frequency=440:duration=0.75:sample_rate=" + rate,
               "-ac", channels, "-c:a", codec} +
           extra + QStringList{"OUT"};
}

// Common fields the wav16 case expects the reader to return.
const QStringList kInfoTags = {"-metadata", "title=Tool title", "-metadata", "artist=Tool artist",
                               "-metadata", "genre=Ambient",    "-metadata", "comment=Made by ffmpeg"};
// Turns on ffmpeg's bext chunk and fills its fields; the bwf case expects only the title back as a
// common field, and BextValuesAreThoseFfmpegWrote checks the rest.
const QStringList kBextTags = {"-write_bext", "1",
                               "-metadata",   "description=Bext description",
                               "-metadata",   "originator=Cadenzo test",
                               "-metadata",   "origination_date=2024-01-02",
                               "-metadata",   "origination_time=10:11:12",
                               "-metadata",   "time_reference=12345",
                               "-metadata",   "title=Bext title"};

// Write block expected for the rf64 case, whose writable flag is false.
const QString kRF64Block = QStringLiteral("RF64/BW64 (larger than 4 GB) WAV files are read-only in Cadenzo.");

std::vector<ToolCase> cases() {
    using K = TagKey;
    // bwf, soxAifc and ffmpegAifcSowt have no raw format, so their audio range is not compared
    // with decoded samples; the AIFF cases with one skip the 8 SSND header bytes through
    // audioSkip, and ffmpegAifcSowt must come out as AIFF-C with little-endian PCM.
    return {
        {"wav16",
         "ffmpeg",
         ffmpegSine("44100", "2", "pcm_s16le", kInfoTags),
         "a.wav",
         false,
         "WAV",
         "PCM (integer)",
         16,
         true,
         {{K::title, "Tool title"}, {K::artist, "Tool artist"}, {K::genre, "Ambient"}, {K::comment, "Made by ffmpeg"}},
         "s16le"},
        {"wav24",
         "ffmpeg",
         ffmpegSine("48000", "2", "pcm_s24le", {}),
         "b.wav",
         false,
         "WAV",
         "PCM (integer)",
         24,
         true,
         {},
         "s24le"},
        {"wavFloat",
         "ffmpeg",
         ffmpegSine("96000", "1", "pcm_f32le", {}),
         "c.wav",
         false,
         "WAV",
         "IEEE float",
         32,
         true,
         {},
         "f32le"},
        {"rf64",
         "ffmpeg",
         ffmpegSine("44100", "2", "pcm_s16le", {"-rf64", "always"}),
         "d.wav",
         false,
         "RF64 WAV",
         "PCM (integer)",
         16,
         false,
         {},
         "s16le"},
        {"bwf",
         "ffmpeg",
         ffmpegSine("48000", "2", "pcm_s24le", kBextTags),
         "e.wav",
         false,
         "Broadcast WAV (BWF)",
         "PCM (integer)",
         24,
         true,
         {{K::title, "Bext title"}},
         ""},
        {"soxAiff",
         "sox",
         {"-n", "-r", "22050", "-c", "1", "-b", "24", "OUT", "synth", "0.5", "sine", "440"},
         "f.aiff",
         true,
         "AIFF",
         "PCM (big-endian)",
         24,
         true,
         {},
         "s24be",
         8},
        {"soxAifc",
         "sox",
         {"-n", "-r", "32000", "-c", "2", "-b", "16", "OUT", "synth", "0.5", "sine", "440"},
         "g.aifc",
         true,
         "AIFF-C",
         "PCM (big-endian)",
         16,
         true,
         {},
         ""},
        {"ffmpegAiffID3",
         "ffmpeg",
         ffmpegSine("44100", "1", "pcm_s16be",
                    {"-write_id3v2", "1", "-metadata", "title=Id3 title", "-metadata", "artist=Id3 artist", "-metadata",
                     "album=Id3 album"}),
         "h.aiff",
         true,
         "AIFF",
         "PCM (big-endian)",
         16,
         true,
         {{K::title, "Id3 title"}, {K::artist, "Id3 artist"}, {K::album, "Id3 album"}},
         "s16be",
         8},
        {"ffmpegAifcSowt",
         "ffmpeg",
         ffmpegSine("44100", "2", "pcm_s16le", {"-f", "aiff"}),
         "i.aiff",
         true,
         "AIFF-C",
         "PCM (little-endian)",
         16,
         true,
         {},
         ""},
    };
}

// What mutagen reports for WAV and AIFF (it reads neither RF64 nor RIFF INFO).
const QString kMutagenInfo = QStringLiteral(
    "f = mutagen.File(sys.argv[1])\n"
    "i = f.info\n"
    "t = f.tags\n"
    "print(json.dumps({'rate': i.sample_rate, 'channels': i.channels, 'bits': i.bits_per_sample,\n"
    "                  'length': i.length, 'title': str(t['TIT2']) if t is not None and 'TIT2' in t else ''}))\n");

// Parameterised over cases(); the fixture adds no state.
class RiffTools : public testing::TestWithParam<ToolCase> {};

}  // namespace

TEST_P(RiffTools, AgreesWithTheToolAndIndependentReaders) {
    const ToolCase& c = GetParam();
    // ffprobe is needed for every case, in addition to the program that makes the file.
    if (!ToolFixtures::have(c.program) || !ToolFixtures::have("ffprobe")) GTEST_SKIP() << c.program << " is missing";
    const QString path = QDir(testsupport::makeTempDir()).filePath(c.fileName);
    QStringList args = c.args;
    // Only an argument that is exactly OUT is replaced by the temporary output path.
    args.replaceInStrings(QRegularExpression("^OUT$"), path);
    ASSERT_TRUE(ToolFixtures::run(c.program, args).has_value()) << "could not make the fixture";

    FileMetadata meta(path, c.bigEndian ? AudioContainer::aiff : AudioContainer::wav);
    const FileSource file = FileSource::open(path);
    // The file size comes from the opened source, as the in-memory tests take it from the byte
    // array.
    meta.tech.fileSize = file.size();
    RIFFReader::read(meta, file, c.bigEndian ? IFFDialect::aiff : IFFDialect::wav);

    // A file from one of these tools must read without any warning.
    EXPECT_TRUE(meta.warnings.isEmpty()) << meta.warnings.join('\n').toStdString();
    EXPECT_EQ(meta.tech.format, c.format);
    EXPECT_EQ(meta.tech.codec, c.codec);
    EXPECT_EQ(meta.tech.bitDepth, c.bitDepth);
    // On failure the message shows the write block, or nothing when there is none.
    EXPECT_EQ(meta.canWrite(), c.writable) << meta.writeBlock.value_or("").toStdString();
    if (c.format == "RF64 WAV") {
        EXPECT_EQ(meta.writeBlock, kRF64Block);
    }
    // Each expected tag is looked up by key, and the raw key name labels a failure.
    for (const auto& [key, value] : c.tags) EXPECT_EQ(meta.value(key), value) << TagKeys::rawValue(key).toStdString();

    const QJsonObject probe = ToolFixtures::probeAudio(path);
    ASSERT_FALSE(probe.isEmpty());
    // ffprobe gives sample rate and duration as strings, so they are converted before comparing;
    // duration may differ by up to a millisecond.
    EXPECT_EQ(meta.tech.sampleRate, probe.value("sample_rate").toString().toDouble());
    EXPECT_EQ(meta.tech.channels, probe.value("channels").toInt());
    EXPECT_EQ(meta.tech.bitDepth, probe.value("bits_per_sample").toInt());
    EXPECT_NEAR(meta.tech.duration, probe.value("duration").toString().toDouble(), 1e-3);

    const QJsonObject mutagen = ToolFixtures::mutagen(kMutagenInfo, path);
    // mutagen's comparison is skipped for RF64 and whenever the script returns an empty object.
    if (c.format != "RF64 WAV" && !mutagen.isEmpty()) {
        EXPECT_EQ(meta.tech.sampleRate, mutagen.value("rate").toDouble());
        EXPECT_EQ(meta.tech.channels, mutagen.value("channels").toInt());
        EXPECT_EQ(meta.tech.bitDepth, mutagen.value("bits").toInt());
        EXPECT_NEAR(meta.tech.duration, mutagen.value("length").toDouble(), 1e-3);
        // The title check needs an ID3 tag, since the script reads only TIT2.
        if (meta.id3) {
            EXPECT_EQ(meta.value(TagKey::title), mutagen.value("title").toString());
        }
    }

    if (!c.rawFormat.isEmpty()) {
        // The audio range holds exactly the samples ffmpeg decodes.
        const auto samples = ToolFixtures::run("ffmpeg", {"-v", "error", "-i", path, "-f", c.rawFormat, "-"});
        ASSERT_TRUE(samples.has_value());
        const QByteArray range =
            FileBytes::read(path, meta.tech.audioStart + c.audioSkip, int64_t(meta.tech.audioLength) - c.audioSkip);
        // Sizes are checked on their own so a length mismatch is reported with both numbers.
        EXPECT_EQ(range.size(), samples->size());
        EXPECT_TRUE(range == *samples);
    }
}

TEST(RiffTools, BextValuesAreThoseFfmpegWrote) {
    if (!ToolFixtures::have("ffmpeg")) GTEST_SKIP() << "ffmpeg is missing";
    const QString path = QDir(testsupport::makeTempDir()).filePath("bext.wav");
    // Same bext arguments as the bwf case, but at 16 bits.
    QStringList args = ffmpegSine("48000", "2", "pcm_s16le", kBextTags);
    args.replaceInStrings(QRegularExpression("^OUT$"), path);
    ASSERT_TRUE(ToolFixtures::run("ffmpeg", args).has_value());
    FileMetadata meta(path, AudioContainer::wav);
    const FileSource file = FileSource::open(path);
    meta.tech.fileSize = file.size();
    RIFFReader::read(meta, file, IFFDialect::wav);
    ASSERT_TRUE(meta.bext.has_value());
    EXPECT_EQ(meta.bext->description, "Bext description");
    EXPECT_EQ(meta.bext->originator, "Cadenzo test");
    EXPECT_EQ(meta.bext->originationDate, "2024-01-02");
    EXPECT_EQ(meta.bext->originationTime, "10:11:12");
    EXPECT_EQ(meta.bext->timeReference, 12345u);
    // ffprobe reads the same chunk back (it names the description "comment" and the
    // originator "encoded_by").
    const QJsonObject tags = ToolFixtures::probeAudio(path).value("tags").toObject();
    EXPECT_EQ(meta.bext->description, tags.value("comment").toString());
    EXPECT_EQ(meta.bext->originator, tags.value("encoded_by").toString());
    // ffprobe reports the time reference as a string, so the number is formatted before comparing.
    EXPECT_EQ(QString::number(meta.bext->timeReference), tags.value("time_reference").toString());
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Files, RiffTools, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
