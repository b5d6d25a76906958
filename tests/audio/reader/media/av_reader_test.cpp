/*
 * Tests TagReader::readAV against MediaProbe values built by hand: an opened flag, a duration, an
 * optional audio track and a list of metadata items. The test then checks the FileMetadata the
 * reader fills in: technical details, codec names, read-only fields with their tag keys, pictures
 * and defaults. Every probe test goes through readProbe, which fixes the file size at 123456
 * before reading so the audio region can be checked against it. The last test passes the result of
 * FileSource::open on a missing path instead of a probe.
 */
#include "audio/reader/media/av_reader.h"

#include <gtest/gtest.h>

#include "audio/reader/core/byte_count.h"
#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "platform/media/media_probe.h"

// The reader's mapping of what the media framework reports, from probes built by hand.
namespace {

// A string item whose identifier is the key with an "mp4:" prefix; the tests find fields again by
// the bare key.
MediaMetadataItem text(const QString& key, const QString& value) {
    MediaMetadataItem item;
    item.key = key;
    item.identifier = "mp4:" + key;
    item.stringValue = value;
    return item;
}

// A data item carrying only bytes; `artwork` decides whether the reader also turns it into a
// picture, as CoverArtAndDataItems shows.
MediaMetadataItem data(const QString& key, const QByteArray& bytes, bool artwork) {
    MediaMetadataItem item;
    item.key = key;
    item.isArtwork = artwork;
    item.dataValue = bytes;
    return item;
}

// The file size is set before readAV because the reader reports the whole file as the audio
// region, so audioLength is expected to equal 123456.
FileMetadata readProbe(const MediaProbe& probe, const QString& path = "song.m4a",
                       AudioContainer container = AudioContainer::m4a) {
    FileMetadata meta(path, container);
    meta.tech.fileSize = 123456;
    TagReader::readAV(meta, probe);
    return meta;
}

// Returns the first field with the raw key, or nullptr; the pointer stays valid only while `meta`
// lives unchanged.
const TagField* field(const FileMetadata& meta, const QString& key) {
    for (const TagField& f : meta.fields)
        if (f.key == key) return &f;
    return nullptr;
}

}  // namespace

TEST(AVReader, TechnicalDetailsFromTheFirstAudioTrack) {
    MediaProbe probe;
    probe.opened = true;
    probe.durationSeconds = 61.5;
    MediaAudioTrack track;
    track.estimatedDataRate = 256499;  // rounds down: 256.499
    track.sampleRate = 48000;
    track.channels = 2;
    track.bitsPerChannel = 0;
    track.formatId = "aac ";
    probe.audioTrack = track;
    const FileMetadata meta = readProbe(probe);
    // The format comes from the container passed to FileMetadata, not from the track.
    EXPECT_EQ(meta.tech.format, "MPEG-4 audio");
    EXPECT_EQ(meta.tech.codec, "AAC");
    EXPECT_EQ(meta.tech.bitrateKbps, 256);
    EXPECT_EQ(meta.tech.sampleRate, 48000);
    EXPECT_EQ(meta.tech.channels, 2);
    EXPECT_EQ(meta.tech.duration, 61.5);
    EXPECT_EQ(meta.tech.audioStart, 0u);
    // audioStart 0 and audioLength equal to the file size: the whole file counts as audio.
    EXPECT_EQ(meta.tech.audioLength, 123456u);
    EXPECT_TRUE(meta.warnings.isEmpty());
    EXPECT_TRUE(meta.chunks.isEmpty());
    EXPECT_FALSE(meta.writeBlock.has_value());  // the dispatch sets the read-only reason
}

// Three AAC format IDs share one name, and both an unknown ID and an empty one give "Other". By
// contrast, a probe with no track at all leaves the codec empty (UnopenedFileKeepsDefaults).
TEST(AVReader, CodecNamesByFormatID) {
    const std::pair<const char*, const char*> table[] = {
        {".mp3", "MP3"},  {"aac ", "AAC"}, {"aach", "AAC"},     {"aacp", "AAC"}, {"alac", "Apple Lossless (ALAC)"},
        {"flac", "FLAC"}, {"lpcm", "PCM"}, {"vorbis", "Other"}, {"", "Other"}};
    for (const auto& [id, codec] : table) {
        MediaProbe probe;
        probe.audioTrack = MediaAudioTrack{};
        probe.audioTrack->formatId = id;
        // Streaming the ID names the failing row of the table.
        EXPECT_EQ(readProbe(probe).tech.codec, codec) << id;
    }
}

// Keys are matched case by case: "ISRC" and the freeform "com.apple.iTunes:Isrc" both give isrc,
// "LABEL" and "MyPublisher" both give publisher, and an unknown key such as "desc" keeps no tag
// key and uses the raw key as its label.
TEST(AVReader, ItemsBecomeReadOnlyMP4Fields) {
    MediaProbe probe;
    probe.items = {text(QString::fromUtf8("\u00A9nam"), "Title"),
                   text("aART", "Band"),
                   text("trkn", "3/12"),
                   text("ISRC", "USABC1234567"),
                   text("com.apple.iTunes:Isrc", "x"),
                   text("LABEL", "Label Co"),
                   text("MyPublisher", "Pub"),
                   text("initialkey", "Am"),
                   text("desc", "Description")};
    // An .ogg path with the `other` container is named "OGG", so the format follows the extension
    // when the container is not MP4.
    const FileMetadata meta = readProbe(probe, "tune.ogg", AudioContainer::other);
    EXPECT_EQ(meta.tech.format, "OGG");
    // One field per item, in item order.
    ASSERT_EQ(meta.fields.size(), 9);
    const TagField& title = meta.fields[0];
    EXPECT_EQ(title.source, "MP4");
    EXPECT_EQ(title.tagKey, TagKey::title);
    EXPECT_EQ(title.label, TagKeys::label(TagKey::title));
    EXPECT_EQ(meta.fields[1].tagKey, TagKey::albumArtist);
    EXPECT_EQ(meta.fields[2].tagKey, TagKey::track);
    EXPECT_EQ(meta.fields[3].tagKey, TagKey::isrc);
    EXPECT_EQ(meta.fields[4].tagKey, TagKey::isrc);
    EXPECT_EQ(meta.fields[5].tagKey, TagKey::publisher);
    EXPECT_EQ(meta.fields[6].tagKey, TagKey::publisher);
    EXPECT_EQ(meta.fields[7].tagKey, TagKey::key);
    EXPECT_FALSE(meta.fields[8].tagKey.has_value());
    EXPECT_EQ(meta.fields[8].label, "desc");
    // Each field's index equals its position, and fields are read-only with source "MP4" even for
    // an Ogg file.
    for (int i = 0; i < meta.fields.size(); ++i) {
        EXPECT_EQ(meta.fields[i].index, i);
        EXPECT_FALSE(meta.fields[i].editable);
        EXPECT_EQ(meta.fields[i].source, "MP4");
    }
    // Two fields map to isrc; value() returns the first one's text, "USABC1234567", not "x".
    EXPECT_EQ(meta.value(TagKey::title), "Title");
    EXPECT_EQ(meta.value(TagKey::isrc), "USABC1234567");
}

TEST(AVReader, CoverArtAndDataItems) {
    // The two buffers start with the PNG and JPEG signatures, so the MIME type must come from the
    // bytes; the keys "covr" and "picture" say nothing about it.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(500, 'p');
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF", 3) + QByteArray(100, 'j');
    MediaProbe probe;
    probe.items = {text("\u00A9ART", "Artist"), data("covr", png, true), data("picture", jpeg, true),
                   data("blob", QByteArray(2048, 'b'), false)};
    // No extension and the `other` container leave the format empty.
    const FileMetadata meta = readProbe(probe, "noext", AudioContainer::other);
    EXPECT_EQ(meta.tech.format, "");
    // Only the two artwork items become pictures; "blob" does not.
    ASSERT_EQ(meta.pictures.size(), 2);
    EXPECT_EQ(meta.pictures[0].mime, "image/png");
    EXPECT_EQ(meta.pictures[0].type, 3);
    EXPECT_EQ(meta.pictures[0].description, "");
    EXPECT_EQ(meta.pictures[0].data, png);
    EXPECT_EQ(meta.pictures[1].mime, "image/jpeg");
    const TagField* cover = field(meta, "covr");
    ASSERT_NE(cover, nullptr);
    // Artwork also becomes a field whose value is "Cover art · " followed by the size in
    // ByteCount's file style.
    EXPECT_EQ(cover->value, QString::fromUtf8("Cover art \u00B7 ") + ByteCount::fileStyle(uint64_t(png.size())));
    EXPECT_EQ(cover->label, "Picture");
    // Index 1 because "©ART" took index 0: artwork fields are numbered in the same sequence as
    // text fields.
    EXPECT_EQ(cover->index, 1);
    EXPECT_FALSE(cover->tagKey.has_value());
    const TagField* blob = field(meta, "blob");
    ASSERT_NE(blob, nullptr);
    // A non-artwork data item shows a plain byte count rather than the file-style size.
    EXPECT_EQ(blob->value, "2048 bytes");
}

// A default probe changes nothing but the container-based format; audioLength still equals the
// preset file size.
TEST(AVReader, UnopenedFileKeepsDefaults) {
    const FileMetadata meta = readProbe(MediaProbe{}, "broken.m4a");
    EXPECT_EQ(meta.tech.format, "MPEG-4 audio");
    EXPECT_EQ(meta.tech.duration, 0);
    EXPECT_EQ(meta.tech.codec, "");
    EXPECT_EQ(meta.tech.audioLength, 123456u);
    EXPECT_TRUE(meta.fields.isEmpty());
}

// The FileSource overload of readAV on a path that does not exist yields no fields and no
// warnings, only the container's format.
TEST(AVReader, MissingFileThroughTheAdapter) {
    FileMetadata meta("/nonexistent/folder/x.m4a", AudioContainer::m4a);
    TagReader::readAV(meta, FileSource::open(meta.url));
    EXPECT_EQ(meta.tech.format, "MPEG-4 audio");
    EXPECT_TRUE(meta.fields.isEmpty());
    EXPECT_TRUE(meta.warnings.isEmpty());
}
