/*
 * Checks MediaProbing::probe against files that ffmpeg makes from a WAV tone written in code. MP4
 * tags must come back under their atom names with an "mp4:" identifier, and Ogg comments under
 * their own names with "ogg:". For each codec, the first audio stream must report its format id,
 * bit depth, rate, channels and duration. Paths that cannot be opened must give an empty probe,
 * and pictureMimeType is judged on leading bytes alone. Tests that need ffmpeg skip when it is not
 * on the PATH.
 */
#include "platform/media/media_probe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <numbers>

#include "platform/media/media_test_support.h"
#include "support/temp_env.h"

using media_test::Planar;

namespace {

// Linear search for the first item with this key, or null. The pointer refers into probe.items, so
// it is only valid while the probe lives.
const MediaMetadataItem* findItem(const MediaProbe& probe, const QString& key) {
    for (const MediaMetadataItem& item : probe.items)
        if (item.key == key) return &item;
    return nullptr;
}

QString makeTone(const QString& dir, int rate = 44100, int channels = 2, double seconds = 1.0) {
    // The frame count truncates rate * seconds: 44100 * 1.0 gives 44100 frames, and 48000 * 2.0
    // gives 96000.
    Planar audio(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(rate * seconds)));
    for (auto& ch : audio)
        for (size_t i = 0; i < ch.size(); ++i)
            ch[i] = float(0.3 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    const QString path = dir + "/tone.wav";
    media_test::writeWav(path, audio, rate, media_test::WavSample::Int24);
    return path;
}

}  // namespace

// FFmpeg renames MP4 atoms ("©nam" becomes "title"); the probe gives the atom names back,
// keeps freeform names, drops keys FFmpeg derives from the file structure, and returns the
// cover as an artwork item with its bytes and type.
TEST(MediaProbe, M4AGivesAtomNamesTechnicalValuesAndCover) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir();
    const QString wav = makeTone(dir);
    // A single red 16x16 frame saved as PNG; its bytes are compared later with the cover the probe
    // returns.
    ASSERT_TRUE(media_test::ffmpeg({"-f", "lavfi", "-i", "color=red:s=16x16", "-frames:v", "1", dir + "/cover.png"}));
    const QString m4a = dir + "/song.m4a";
    // Both inputs are mapped, so the PNG enters as a copied video stream marked attached_pic and
    // becomes the cover. The tags use ffmpeg's generic names, which the probe must turn back into
    // atoms.
    ASSERT_TRUE(media_test::ffmpeg({"-i",
                                    wav,
                                    "-i",
                                    dir + "/cover.png",
                                    "-map",
                                    "0",
                                    "-map",
                                    "1",
                                    "-c:a",
                                    "aac",
                                    "-b:a",
                                    "128k",
                                    "-c:v",
                                    "copy",
                                    "-disposition:v",
                                    "attached_pic",
                                    "-metadata",
                                    "title=Night Drive",
                                    "-metadata",
                                    "artist=Ardenholt",
                                    "-metadata",
                                    "album_artist=Various",
                                    "-metadata",
                                    "album=Roads",
                                    "-metadata",
                                    "composer=K. Vale",
                                    "-metadata",
                                    "track=3/12",
                                    "-metadata",
                                    "disc=1/2",
                                    "-metadata",
                                    "genre=Ambient",
                                    "-metadata",
                                    "copyright=2026 Vorlix",
                                    m4a}));
    // Adds a freeform iTunes atom through the mutagen Python library. When python3 or mutagen is
    // missing, this is false and the ISRC check below is skipped rather than failed.
    const bool haveMutagen =
        QFile::exists("/usr/bin/python3") &&
        media_test::runTool("/usr/bin/python3",
                            {"-c",
                             "import sys\nfrom mutagen.mp4 import MP4, MP4FreeForm\nf = MP4(sys.argv[1])\n"
                             "f['----:com.apple.iTunes:ISRC'] = [MP4FreeForm(b'USABC2600001')]\nf.save()",
                             m4a});

    const MediaProbe probe = MediaProbing::probe(m4a);
    ASSERT_TRUE(probe.opened);
    EXPECT_TRUE(probe.isMP4Family);
    ASSERT_TRUE(probe.durationSeconds.has_value());
    EXPECT_NEAR(*probe.durationSeconds, 1.0, 0.05);
    ASSERT_TRUE(probe.audioTrack.has_value());
    EXPECT_EQ(probe.audioTrack->formatId, "aac ");
    EXPECT_EQ(probe.audioTrack->sampleRate, 44100);
    EXPECT_EQ(probe.audioTrack->channels, 2);
    // AAC is lossy, so no bits per channel are reported; the data-rate bounds sit wide around the
    // 128k asked for.
    EXPECT_EQ(probe.audioTrack->bitsPerChannel, 0);
    EXPECT_GT(probe.audioTrack->estimatedDataRate, 60000);
    EXPECT_LT(probe.audioTrack->estimatedDataRate, 200000);

    // Each generic key must map to its atom (title to ©nam, album_artist to aART, track to trkn)
    // with the value unchanged, including the n/total form of track and disc.
    const std::pair<const char*, const char*> expected[] = {
        {"©nam", "Night Drive"}, {"©ART", "Ardenholt"}, {"aART", "Various"},
        {"©alb", "Roads"},       {"©wrt", "K. Vale"},   {"trkn", "3/12"},
        {"disk", "1/2"},         {"©gen", "Ambient"},   {"cprt", "2026 Vorlix"}};
    for (const auto& [key, value] : expected) {
        const MediaMetadataItem* item = findItem(probe, QString::fromUtf8(key));
        ASSERT_NE(item, nullptr) << key;
        EXPECT_EQ(item->stringValue.value_or(QString()), QString::fromUtf8(value)) << key;
        EXPECT_EQ(item->identifier, QStringLiteral("mp4:") + QString::fromUtf8(key));
        EXPECT_FALSE(item->isArtwork);
    }
    // Brand keys describe the container, not tags, and title and artist must appear only under
    // their atom names, never also under ffmpeg's names.
    for (const char* structural : {"major_brand", "minor_version", "compatible_brands", "title", "artist"})
        EXPECT_EQ(findItem(probe, QString::fromUtf8(structural)), nullptr) << structural;
    if (haveMutagen) {
        const MediaMetadataItem* isrc = findItem(probe, "ISRC");
        ASSERT_NE(isrc, nullptr);
        EXPECT_EQ(isrc->stringValue.value_or(QString()), "USABC2600001");
    }

    // Exactly one artwork item is expected, keyed covr. Its bytes must equal the PNG file on disk,
    // and its type must come from those bytes.
    const QList<MediaMetadataItem> pictures = probe.pictures();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].key, "covr");
    EXPECT_TRUE(pictures[0].isArtwork);
    EXPECT_EQ(pictures[0].mimeType, "image/png");
    QFile png(dir + "/cover.png");
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(pictures[0].dataValue.value_or(QByteArray()), png.readAll());
}

// One codec to try: the ffmpeg arguments and output extension, then the formatId and
// bitsPerChannel the probe must report, with 0 for the lossy codecs.
struct TrackCase {
    const char* name;
    const char* extension;
    QStringList codecArgs;
    const char* formatId;
    int bits;
};

class ProbeTrack : public ::testing::TestWithParam<TrackCase> {};

TEST_P(ProbeTrack, DescribesTheFirstAudioStream) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir();
    const QString wav = makeTone(dir, 48000, 2, 2.0);
    const QString out = dir + "/out." + GetParam().extension;
    // ffmpeg picks the container from the extension, and the codec arguments follow the input so
    // that they apply to the output.
    ASSERT_TRUE(media_test::ffmpeg(QStringList{"-i", wav} + GetParam().codecArgs + QStringList{out}));
    const MediaProbe probe = MediaProbing::probe(out);
    ASSERT_TRUE(probe.opened);
    ASSERT_TRUE(probe.audioTrack.has_value());
    EXPECT_EQ(probe.audioTrack->formatId, GetParam().formatId);
    EXPECT_EQ(probe.audioTrack->bitsPerChannel, GetParam().bits);
    EXPECT_EQ(probe.audioTrack->sampleRate, 48000);
    EXPECT_EQ(probe.audioTrack->channels, 2);
    ASSERT_TRUE(probe.durationSeconds.has_value());
    // The 0.06 s tolerance around the 2 s tone lets lossy formats report a duration that does not
    // land exactly.
    EXPECT_NEAR(*probe.durationSeconds, 2.0, 0.06);
}

// ALAC is encoded from 32-bit planar samples yet expected at 24 bits, the depth of the source WAV.
// FLAC is forced to s16, so 16 is expected.
INSTANTIATE_TEST_SUITE_P(
    Codecs, ProbeTrack,
    ::testing::Values(TrackCase{"wav24", "wav", {"-c:a", "pcm_s24le"}, "lpcm", 24},
                      TrackCase{"flac16", "flac", {"-c:a", "flac", "-sample_fmt", "s16"}, "flac", 16},
                      TrackCase{"alac", "m4a", {"-c:a", "alac", "-sample_fmt", "s32p"}, "alac", 24},
                      TrackCase{"mp3", "mp3", {"-c:a", "libmp3lame"}, ".mp3", 0},
                      TrackCase{"vorbis", "ogg", {"-c:a", "libvorbis"}, "vorbis", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Vorbis comments live on the stream in FFmpeg; the probe reports them with their own names.
TEST(MediaProbe, OggCommentsKeepTheirNames) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir();
    const QString out = dir + "/a.ogg";
    // The tag is given as upper-case TITLE, so a match shows the probe kept the comment's own name
    // rather than a mapped one.
    ASSERT_TRUE(media_test::ffmpeg({"-i", makeTone(dir), "-c:a", "libvorbis", "-metadata", "TITLE=Low Tide", out}));
    const MediaProbe probe = MediaProbing::probe(out);
    const MediaMetadataItem* title = findItem(probe, "TITLE");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->stringValue.value_or(QString()), "Low Tide");
    EXPECT_EQ(title->identifier, "ogg:TITLE");
}

TEST(MediaProbe, UnopenableFilesGiveAnEmptyProbe) {
    const QString dir = testsupport::makeTempDir();
    QFile junk(dir + "/junk.m4a");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(100, '\x01'));
    junk.close();
    // Three unreadable paths are tried: one that does not exist, 100 bytes of 0x01 with an .m4a
    // name, and a directory. Each must give opened false, no items and no track, without throwing.
    for (const QString& path : {dir + "/missing.m4a", junk.fileName(), dir}) {
        const MediaProbe probe = MediaProbing::probe(path);
        EXPECT_FALSE(probe.opened) << path.toStdString();
        EXPECT_TRUE(probe.items.isEmpty());
        EXPECT_FALSE(probe.audioTrack.has_value());
    }
}

TEST(MediaProbe, PictureTypeComesFromTheBytes) {
    // The type is read from leading signature bytes. A WebP file is recognised by RIFF followed by
    // WEBP at offset 8.
    EXPECT_EQ(MediaProbing::pictureMimeType(QByteArray("\x89PNG\r\n\x1a\n", 8)), "image/png");
    EXPECT_EQ(MediaProbing::pictureMimeType(QByteArray("\xff\xd8\xff\xe0", 4)), "image/jpeg");
    EXPECT_EQ(MediaProbing::pictureMimeType("GIF89a"), "image/gif");
    EXPECT_EQ(MediaProbing::pictureMimeType(QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16)), "image/webp");
    // An empty buffer has no signature and falls back to image/jpeg.
    EXPECT_EQ(MediaProbing::pictureMimeType(QByteArray()), "image/jpeg");
}
