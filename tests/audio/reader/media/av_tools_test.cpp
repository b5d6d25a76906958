/*
 * Integration tests that create real M4A and Ogg files with ffmpeg, read them through FileSource
 * and TagReader::readAV, and compare the result with what was written and with ffprobe and
 * mutagen. A test skips when a required tool is missing or cannot produce its file. Checks that
 * depend on mutagen run only when its script returns a non-empty JSON object. readFile sets the
 * file size from FileBytes before reading, so audioLength can be compared with it, and valueOf
 * looks fields up by their raw atom or comment key.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/core/file_metadata.h"
#include "audio/reader/media/av_reader.h"
#include "audio/reader/riff/tool_fixtures.h"
#include "support/temp_env.h"

// M4A and Ogg files made by ffmpeg (with freeform MP4 items added by mutagen), read through
// the media adapter and compared with what was written and with ffprobe and mutagen.
namespace {

// Adds two freeform iTunes items, which the reader is expected to map to isrc and publisher. The
// script prints a JSON object only after save() returns, so an empty result from
// ToolFixtures::mutagen means the items were not written.
const QString kAddFreeform = QStringLiteral(
    "from mutagen.mp4 import MP4, MP4FreeForm\n"
    "f = MP4(sys.argv[1])\n"
    "f['----:com.apple.iTunes:ISRC'] = [MP4FreeForm(b'GBXYZ2400001')]\n"
    "f['----:com.apple.iTunes:LABEL'] = [MP4FreeForm(b'Freeform Label')]\n"
    "f.save()\n"
    "print(json.dumps({'ok': True}))\n");

// Reports stream info and tags as JSON: "covr" is the byte length of the first cover and "trkn" is
// the first number of the track pair.
const QString kMutagenMP4 = QStringLiteral(
    "from mutagen.mp4 import MP4\n"
    "f = MP4(sys.argv[1])\n"
    "t = f.tags\n"
    "print(json.dumps({'length': f.info.length, 'rate': f.info.sample_rate, 'channels': f.info.channels,\n"
    "  'bitrate': f.info.bitrate, 'nam': t['\\xa9nam'][0], 'ART': t['\\xa9ART'][0], 'alb': t['\\xa9alb'][0],\n"
    "  'covr': len(t['covr'][0]), 'trkn': t['trkn'][0][0]}))\n");

// FileBytes::size is read before the file is opened, so tech.fileSize holds the size on disk that
// audioLength is checked against.
FileMetadata readFile(const QString& path, AudioContainer container) {
    FileMetadata meta(path, container);
    meta.tech.fileSize = FileBytes::size(path);
    TagReader::readAV(meta, FileSource::open(path));
    return meta;
}

// Returns the value of the first field with that raw key, or an empty string when none exists.
QString valueOf(const FileMetadata& meta, const QString& key) {
    for (const TagField& f : meta.fields)
        if (f.key == key) return f.value;
    return {};
}

}  // namespace

TEST(AVTools, M4AWithMetadataAndCover) {
    for (const char* tool : {"ffmpeg", "ffprobe"}) {
        if (!ToolFixtures::have(tool)) GTEST_SKIP() << tool << " is missing";
    }
    const QDir dir(testsupport::makeTempDir());
    const QString png = dir.filePath("cover.png");
    const QString path = dir.filePath("song.m4a");
    // A single 32×32 frame saved as PNG to serve as the cover.
    ASSERT_TRUE(ToolFixtures::run(
        "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=32x32", "-frames:v", "1", png}));
    // 1.5 s of 440 Hz sine at 44.1 kHz is made stereo and encoded as AAC at 128k. The PNG is
    // copied unchanged as an attached picture, so its bytes can later be compared exactly, and ten
    // metadata fields are written.
    ASSERT_TRUE(ToolFixtures::run("ffmpeg", {"-v",
                                             "error",
                                             "-y",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "sine=frequency=440:duration=1.5:sample_rate=44100",
                                             "-i",
                                             png,
                                             "-map",
                                             "0",
                                             "-map",
                                             "1",
                                             "-ac",
                                             "2",
                                             "-c:a",
                                             "aac",
                                             "-b:a",
                                             "128k",
                                             "-c:v",
                                             "copy",
                                             "-disposition:v",
                                             "attached_pic",
                                             "-metadata",
                                             "title=M4A title",
                                             "-metadata",
                                             "artist=M4A artist",
                                             "-metadata",
                                             "album=M4A album",
                                             "-metadata",
                                             "album_artist=M4A band",
                                             "-metadata",
                                             "date=2021",
                                             "-metadata",
                                             "genre=Pop",
                                             "-metadata",
                                             "track=3/12",
                                             "-metadata",
                                             "composer=Writer",
                                             "-metadata",
                                             "copyright=2021 Me",
                                             "-metadata",
                                             "comment=Note",
                                             path}));
    // Runs after ffmpeg has finished writing the file; haveMutagen gates the ISRC and label checks
    // further down.
    const bool haveMutagen = !ToolFixtures::mutagen(kAddFreeform, path).isEmpty();

    const FileMetadata meta = readFile(path, AudioContainer::m4a);
    EXPECT_EQ(meta.tech.format, "MPEG-4 audio");
    EXPECT_EQ(meta.tech.codec, "AAC");
    EXPECT_EQ(meta.tech.channels, 2);
    EXPECT_EQ(meta.tech.sampleRate, 44100);
    // AAC reports no bit depth, so 0 is expected.
    EXPECT_EQ(meta.tech.bitDepth, 0);
    // As with the hand-built probes, the audio region is the whole file.
    EXPECT_EQ(meta.tech.audioLength, meta.tech.fileSize);

    // What ffmpeg was asked to write, under the atom names.
    EXPECT_EQ(meta.value(TagKey::title), "M4A title");
    EXPECT_EQ(meta.value(TagKey::artist), "M4A artist");
    EXPECT_EQ(meta.value(TagKey::album), "M4A album");
    EXPECT_EQ(meta.value(TagKey::albumArtist), "M4A band");
    EXPECT_EQ(meta.value(TagKey::year), "2021");
    EXPECT_EQ(meta.value(TagKey::genre), "Pop");
    EXPECT_EQ(meta.value(TagKey::composer), "Writer");
    EXPECT_EQ(meta.value(TagKey::copyright), "2021 Me");
    EXPECT_EQ(meta.value(TagKey::comment), "Note");
    // Only the leading "3" is checked, because the exact track text (for example whether "/12" is
    // kept) is not fixed here.
    EXPECT_TRUE(meta.value(TagKey::track).startsWith("3"));
    // The same title is also reachable under its raw atom key "©nam".
    EXPECT_EQ(valueOf(meta, QString::fromUtf8("\u00A9nam")), "M4A title");
    for (const TagField& f : meta.fields) {
        EXPECT_EQ(f.source, "MP4");
        EXPECT_FALSE(f.editable);
    }
    ASSERT_EQ(meta.pictures.size(), 1);
    // Equal bytes are possible only because the picture stream was copied, not re-encoded.
    EXPECT_EQ(meta.pictures[0].data, ToolFixtures::readAll(png));
    EXPECT_EQ(meta.pictures[0].mime, "image/png");
    EXPECT_FALSE(valueOf(meta, "covr").isEmpty());
    if (haveMutagen) {
        EXPECT_EQ(meta.value(TagKey::isrc), "GBXYZ2400001");
        EXPECT_EQ(meta.value(TagKey::publisher), "Freeform Label");
    }

    // ffprobe and mutagen.
    const QJsonObject probe = ToolFixtures::probeAudio(path);
    ASSERT_FALSE(probe.isEmpty());
    EXPECT_NEAR(meta.tech.duration, probe.value("duration").toString().toDouble(), 1e-3);
    // The reader's whole kbit/s must equal ffprobe's bit rate rounded; for example 128345 bit/s
    // rounds to 128.
    EXPECT_EQ(meta.tech.bitrateKbps, std::round(probe.value("bit_rate").toString().toDouble() / 1000));
    const QJsonObject mutagen = ToolFixtures::mutagen(kMutagenMP4, path);
    if (!mutagen.isEmpty()) {
        EXPECT_EQ(meta.value(TagKey::title), mutagen.value("nam").toString());
        EXPECT_EQ(meta.value(TagKey::artist), mutagen.value("ART").toString());
        EXPECT_EQ(meta.value(TagKey::album), mutagen.value("alb").toString());
        // Mutagen's "covr" is the cover's byte length, compared with the decoded picture size.
        EXPECT_EQ(meta.pictures[0].data.size(), mutagen.value("covr").toInt());
        EXPECT_EQ(meta.tech.sampleRate, mutagen.value("rate").toDouble());
        EXPECT_EQ(meta.tech.channels, mutagen.value("channels").toInt());
        // Mutagen's bitrate may be computed differently, so up to 1 kbit/s of difference is
        // allowed.
        EXPECT_NEAR(meta.tech.bitrateKbps, mutagen.value("bitrate").toDouble() / 1000, 1.0);
    }
}

// The tempo item, which FFmpeg does not pass on, is read from the file's atoms.
TEST(AVTools, M4ATempoWrittenByMutagen) {
    if (!ToolFixtures::have("ffmpeg")) GTEST_SKIP() << "ffmpeg is missing";
    const QDir dir(testsupport::makeTempDir());
    const QString path = dir.filePath("tempo.m4a");
    // Half a second of sine encoded as AAC with a title; the tempo is added afterwards.
    ASSERT_TRUE(ToolFixtures::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=0.5", "-c:a",
                                             "aac", "-metadata", "title=With tempo", path}));
    // Writes tmpo = 128 and reopens the file to read it back, so the returned value proves the
    // atom is on disk.
    const QJsonObject written =
        ToolFixtures::mutagen(QStringLiteral("from mutagen.mp4 import MP4\n"
                                             "f = MP4(sys.argv[1])\n"
                                             "f['tmpo'] = [128]\n"
                                             "f.save()\n"
                                             "print(json.dumps({'tmpo': MP4(sys.argv[1])['tmpo'][0]}))\n"),
                              path);
    // Mutagen prints nothing when it cannot run, which leaves the object empty.
    if (written.isEmpty()) GTEST_SKIP() << "mutagen is missing";
    ASSERT_EQ(written.value("tmpo").toInt(), 128);
    const FileMetadata meta = readFile(path, AudioContainer::m4a);
    // The tempo comes back as decimal text under the bpm key.
    EXPECT_EQ(meta.value(TagKey::bpm), QStringLiteral("128"));
    EXPECT_EQ(meta.value(TagKey::title), QStringLiteral("With tempo"));
    const auto tempo = std::find_if(meta.fields.cbegin(), meta.fields.cend(),
                                    [](const TagField& f) { return f.key == QStringLiteral("tmpo"); });
    ASSERT_NE(tempo, meta.fields.cend());
    EXPECT_EQ(tempo->source, QStringLiteral("MP4"));
    EXPECT_EQ(tempo->label, QStringLiteral("BPM"));
    EXPECT_FALSE(tempo->editable);
    // The tempo field is the last one, so it is appended after the framework's items and numbered
    // in the same sequence.
    EXPECT_EQ(tempo->index, meta.fields.size() - 1);
}

TEST(AVTools, OggVorbisIsReadAsOther) {
    if (!ToolFixtures::have("ffmpeg") || !ToolFixtures::have("ffprobe")) GTEST_SKIP() << "ffmpeg is missing";
    const QString path = QDir(testsupport::makeTempDir()).filePath("tune.ogg");
    // A missing Vorbis encoder makes ffmpeg fail, which counts as a skip rather than a failure.
    if (!ToolFixtures::run("ffmpeg",
                           {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1:sample_rate=48000", "-c:a",
                            "libvorbis", "-metadata", "title=Ogg title", "-metadata", "ISRC=USABC1234567", path})) {
        GTEST_SKIP() << "ffmpeg has no Vorbis encoder";
    }
    // Read with the `other` container: the format is "OGG" from the extension, and the codec is
    // "Other" because Vorbis has no entry in the codec mapping.
    const FileMetadata meta = readFile(path, AudioContainer::other);
    EXPECT_EQ(meta.tech.format, "OGG");
    EXPECT_EQ(meta.tech.codec, "Other");
    EXPECT_EQ(meta.tech.sampleRate, 48000);
    // The Vorbis ISRC comment maps to isrc, while the title is found under its raw lower-case key.
    EXPECT_EQ(meta.value(TagKey::isrc), "USABC1234567");
    EXPECT_EQ(valueOf(meta, "title"), "Ogg title");
    const QJsonObject probe = ToolFixtures::probeAudio(path);
    EXPECT_NEAR(meta.tech.duration, probe.value("duration").toString().toDouble(), 1e-3);
}
