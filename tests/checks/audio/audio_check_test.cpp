// One file checked against independent tools: the fingerprint is sha256sum over the audio
// byte range, unchanged by retagging with other tools; unreadable files say why.
#include "checks/audio/audio_check.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "audio/reader/tag_reader.h"
#include "platform/media/media_test_support.h"
#include "support/temp_env.h"

using CatalogTools::AudioCheck;

namespace {

// Each channel c sounds the base frequency times c + 1, at amplitude 0.25. So tone(2, 44100, 1.5,
// 440) gives 440 Hz left and 880 Hz right, with lround(1.5 × 44100) = 66150 samples per channel.
media_test::Planar tone(int channels, int rate, double seconds, double frequency) {
    media_test::Planar audio(size_t(channels), std::vector<float>(size_t(std::lround(seconds * rate))));
    for (int c = 0; c < channels; ++c)
        for (size_t i = 0; i < audio[size_t(c)].size(); ++i)
            audio[size_t(c)][i] = float(0.25 * std::sin(2 * M_PI * frequency * (c + 1) * double(i) / rate));
    return audio;
}

// sha256sum of the bytes [start, start + length) of the file.
QString sha256sumOf(const QString& path, uint64_t start, uint64_t length) {
    // Any failure to open, seek, write or run sha256sum returns an empty string instead of a
    // digest.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(start))) return {};
    const QString slice = testsupport::makeTempDir("slice") + "/audio.bin";
    QFile out(slice);
    if (!out.open(QIODevice::WriteOnly)) return {};
    // Reads at most `length` bytes, so a file shorter than start + length yields a shorter slice.
    out.write(file.read(qint64(length)));
    out.close();
    QString output;
    if (!media_test::runTool("sha256sum", {slice}, &output)) return {};
    // sha256sum prints the hex digest, then spaces and the file name, so the first space-separated
    // field is the digest.
    return output.section(' ', 0, 0);
}

// One container under test. `name` also becomes the test's name suffix, and the first element of
// `retag` is the program run.
struct Format {
    const char* name;
    QStringList encode;  // ffmpeg output options
    const char* extension;
    QStringList retag;  // a tool that rewrites only the tags; "%1" is the file
};

class AudioFingerprint : public ::testing::TestWithParam<Format> {};

}  // namespace

// Encodes a tagged tone into the container and compares the check's fingerprint with sha256sum
// over the audio range TagReader reports. It then retags with an outside tool and requires the
// file bytes to differ while the fingerprint stays the same.
TEST_P(AudioFingerprint, IsTheSha256OfTheAudioBytesAlone) {
    const Format& f = GetParam();
    for (const char* tool : {"ffmpeg", "sha256sum"})
        if (!media_test::hasTool(tool)) GTEST_SKIP() << tool << " not installed";
    const QString dir = testsupport::makeTempDir("fingerprint");
    const QString wav = dir + "/source.wav", path = dir + "/master." + f.extension;
    media_test::writeWav(wav, tone(2, 44100, 1.5, 440), 44100, media_test::WavSample::Int16);
    // Writes a title tag at encode time, so the later retag changes an existing tag area instead
    // of only adding one.
    ASSERT_TRUE(media_test::ffmpeg(QStringList{"-i", wav, "-metadata", "title=First"} + f.encode + QStringList{path}));

    // `false`: loudness is not measured.
    const AudioCheck first = CatalogTools::check(path, false);
    const TechInfo tech = TagReader::read(path).tech;
    ASSERT_GT(tech.audioLength, 0u);
    ASSERT_TRUE(first.sha.has_value()) << first.problems.join(' ').toStdString();
    EXPECT_EQ(*first.sha, sha256sumOf(path, tech.audioStart, tech.audioLength));
    EXPECT_FALSE(first.report.has_value());  // loudness not asked for
    // Allows 0.06 s around the 1.5 s written.
    EXPECT_NEAR(first.duration, 1.5, 0.06);
    EXPECT_TRUE(first.problems.isEmpty());

    // Other tags, written by another tool: the file changes, its fingerprint does not.
    const QByteArray before = [&] {
        // The whole file before retagging, kept to prove below that the tool really changed it. It
        // is empty if the file can't be opened.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QStringList retag;
    // Each "%1" becomes the file path, and takeFirst splits off the program, leaving its
    // arguments.
    for (const QString& arg : f.retag) retag << arg.arg(path);
    ASSERT_TRUE(media_test::runTool(retag.takeFirst(), retag));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    ASSERT_NE(after.readAll(), before);
    EXPECT_EQ(CatalogTools::check(path, false).sha, first.sha);
}

// Three containers, each named by Format::name. The MP3 is also given an ID3v1 tag by ffmpeg, so
// tags sit on both sides of its audio. The WAV is retagged with an ID3 chunk through mutagen, the
// FLAC through metaflac, and the MP3 through mid3v2.
INSTANTIATE_TEST_SUITE_P(
    Containers, AudioFingerprint,
    ::testing::Values(
        Format{"wav",
               {"-c:a", "pcm_s16le"},
               "wav",
               {"/usr/bin/python3", "-c",
                "import sys, mutagen.id3, mutagen.wave\n"
                "f = mutagen.wave.WAVE(sys.argv[1])\n"
                "f.add_tags()\n"
                "f.tags.add(mutagen.id3.TIT2(encoding=3, text='Second, a longer title'))\n"
                "f.save()",
                "%1"}},
        Format{"flac", {"-c:a", "flac"}, "flac", {"metaflac", "--set-tag=TITLE=Second, a longer title", "%1"}},
        Format{"mp3",
               {"-c:a", "libmp3lame", "-b:a", "128k", "-write_id3v1", "1"},
               "mp3",
               {"mid3v2", "--song=Second, a longer title", "--artist=Somebody", "%1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that is no audio at all gets no fingerprint and no loudness, and says why.
TEST(AudioCheck, UnreadableFileIsReportedNotTakenForSilence) {
    // Plain text under a .wav name, with no RIFF header.
    const QString path = testsupport::makeTempDir("unreadable") + "/notes.wav";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Just a few words, no RIFF header, no audio.\n");
    file.close();
    const AudioCheck check = CatalogTools::check(path, true);
    EXPECT_FALSE(check.sha.has_value());
    EXPECT_FALSE(check.report.has_value());
    // With loudness asked for, two problems are expected. Only the first has fixed wording; the
    // second need only name the file in curly quotes.
    ASSERT_EQ(check.problems.size(), 2) << check.problems.join('\n').toStdString();
    EXPECT_EQ(check.problems[0], "No audio data was found in \u201Cnotes.wav\u201D, so it has no fingerprint.");
    EXPECT_TRUE(check.problems[1].contains("\u201Cnotes.wav\u201D")) << check.problems[1].toStdString();
}
