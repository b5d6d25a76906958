/*
 * Tests `TagWriter::preview`, which turns a file's metadata and an edit into `FieldChange` lines
 * of label, before and after, one for each thing the write would change. Most tests use a WAV
 * built in memory with a RIFF INFO title, a bext description, two pictures and a bext block; no
 * file is read. Expected results are whole lists compared in order, so the order in which preview
 * emits lines is part of what is checked. The tests cover edits that change nothing, strip-all,
 * custom names, bext, artwork and the MP3 ID3 lines.
 */
#include "audio/writer/tag_preview.h"

#include <gtest/gtest.h>

namespace {

// Builds a reader field. A null `tagKey` stands for a field with no common key, and `descriptor`
// names a custom frame such as TXXX.
TagField field(const char* source, const char* key, const QString& value, std::optional<TagKey> tagKey,
               std::optional<QString> descriptor = std::nullopt) {
    TagField f;
    f.source = QLatin1String(source);
    f.key = QLatin1String(key);
    f.value = value;
    f.tagKey = tagKey;
    f.descriptor = descriptor;
    return f;
}

FileMetadata wavWithTitleBextAndPictures() {
    // The path is only a label; the container chosen here decides which lines can appear.
    FileMetadata meta(QStringLiteral("/x.wav"), AudioContainer::wav);
    meta.fields.append(field("RIFF INFO", "INAM", QStringLiteral("Song"), TagKey::title));
    meta.fields.append(field("BWF bext", "Description", QStringLiteral("desc"), std::nullopt));
    meta.pictures.append(Picture{});
    meta.pictures.append(Picture{});
    meta.bext = BextInfo{};
    return meta;
}

// Wraps braced lines in a `QList` so an expected list compares directly with `preview`'s result.
QList<FieldChange> lines(std::initializer_list<FieldChange> list) { return QList<FieldChange>(list); }

TEST(TagPreview, EmptyEditHasNoLines) {
    EXPECT_TRUE(TagWriter::preview(wavWithTitleBextAndPictures(), TagEdit()).isEmpty());
}

TEST(TagPreview, SetAndClearOnlyWhereSomethingChanges) {
    const FileMetadata meta = wavWithTitleBextAndPictures();
    TagEdit edit;
    // No line for any of these three: the title is unchanged and the artist to be cleared is
    // absent. Only the album gives a line.
    edit.set[TagKey::title] = QStringLiteral("Song");  // unchanged
    edit.set[TagKey::artist] = QString();              // clearing what is not there
    edit.set[TagKey::album] = QStringLiteral("LP");
    EXPECT_EQ(TagWriter::preview(meta, edit), lines({{QStringLiteral("Album"), {}, QStringLiteral("LP")}}));
    // Clearing a title that is present gives a line from "Song" to empty, listed before the album.
    edit.set[TagKey::title] = QString();
    EXPECT_EQ(TagWriter::preview(meta, edit), lines({{QStringLiteral("Title"), QStringLiteral("Song"), {}},
                                                     {QStringLiteral("Album"), {}, QStringLiteral("LP")}}));
}

TEST(TagPreview, StripAllListsEverythingDroppedAndMovesAKeptValue) {
    const FileMetadata meta = wavWithTitleBextAndPictures();
    TagEdit edit;
    edit.stripAll = true;
    // Strip-all lists each field, the pictures as a count and the bext block as dropped.
    EXPECT_EQ(TagWriter::preview(meta, edit),
              lines({{QStringLiteral("Title"), QStringLiteral("Song"), {}},
                     {QStringLiteral("Artwork"), QStringLiteral("2 pictures"), {}},
                     {QStringLiteral("Broadcast WAV (bext)"), QStringLiteral("present"), {}}}));
    // A value set alongside strip-all survives the strip. Its line moves after the dropped ones
    // and reads "Song" to "Song".
    edit.set[TagKey::title] = QStringLiteral("Song");
    EXPECT_EQ(TagWriter::preview(meta, edit),
              lines({{QStringLiteral("Artwork"), QStringLiteral("2 pictures"), {}},
                     {QStringLiteral("Broadcast WAV (bext)"), QStringLiteral("present"), {}},
                     {QStringLiteral("Title"), QStringLiteral("Song"), QStringLiteral("Song")}}));
}

TEST(TagPreview, CustomNamesMatchIgnoringCaseAndSortByScalarValue) {
    FileMetadata meta(QStringLiteral("/x.flac"), AudioContainer::flac);
    meta.fields.append(field("ID3v2.3", "TXXX", QStringLiteral("calm"), std::nullopt, QStringLiteral("Mood")));
    TagEdit edit;
    // "MOOD" matches the TXXX descriptor "Mood" despite case, so its before value is "calm".
    edit.custom[QStringLiteral("MOOD")] = QStringLiteral("happy");
    edit.custom[QStringLiteral("b")] = QStringLiteral("1");
    edit.custom[QStringLiteral("B")] = QStringLiteral("2");
    edit.custom[QStringLiteral("a")] = QStringLiteral("3");
    const auto got = TagWriter::preview(meta, edit);
    // Sorted by code point, so "B" (0x42) and "MOOD" (0x4D) come before "a" (0x61) and "b" (0x62);
    // "b" and "B" stay separate entries.
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].label, QStringLiteral("Custom: B"));
    EXPECT_EQ(got[1], (FieldChange{QStringLiteral("Custom: MOOD"), QStringLiteral("calm"), QStringLiteral("happy")}));
    EXPECT_EQ(got[2].label, QStringLiteral("Custom: a"));
    EXPECT_EQ(got[3].label, QStringLiteral("Custom: b"));
}

TEST(TagPreview, BextArtworkAndVersionLines) {
    FileMetadata wav = wavWithTitleBextAndPictures();
    TagEdit edit;
    edit.bext[QStringLiteral("Description")] = QStringLiteral("new");
    // A 1500-byte image; the after text gives the type, a middle dot and a size ending in "kB".
    edit.artwork = ArtworkChange::replace(QByteArray(1500, 'x'), QStringLiteral("image/png"));
    edit.writeID3v1 = true;  // no line for a WAV
    edit.id3Version = 4;     // no line: a WAV without an ID3 chunk
    const auto got = TagWriter::preview(wav, edit);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], (FieldChange{QStringLiteral("bext Description"), QStringLiteral("desc"), QStringLiteral("new")}));
    EXPECT_EQ(got[1].label, QStringLiteral("Artwork"));
    EXPECT_EQ(got[1].before, QStringLiteral("2 pictures"));
    EXPECT_TRUE(got[1].after.startsWith(QStringLiteral("image/png \u00B7 "))) << got[1].after.toStdString();
    EXPECT_TRUE(got[1].after.endsWith(QStringLiteral("kB")));

    FileMetadata mp3(QStringLiteral("/x.mp3"), AudioContainer::mp3);
    TagEdit v;
    v.id3Version = 4;
    v.writeID3v1 = true;
    // An MP3 without tags shows both the ID3 version and the ID3v1 tag going from "none" to
    // present.
    EXPECT_EQ(TagWriter::preview(mp3, v),
              lines({{QStringLiteral("ID3 version"), QStringLiteral("none"), QStringLiteral("v2.4")},
                     {QStringLiteral("ID3v1 tag"), QStringLiteral("none"), QStringLiteral("present")}}));
    // Once the file already has a v2.4 tag and an ID3v1 tag, asking for version 4 gives no line,
    // and only the ID3v1 removal remains.
    mp3.id3 = ID3Tag{4, {}, 0};
    mp3.id3v1 = ID3v1Tag{};
    v.writeID3v1 = false;
    EXPECT_EQ(TagWriter::preview(mp3, v),
              lines({{QStringLiteral("ID3v1 tag"), QStringLiteral("present"), QStringLiteral("removed")}}));
}

}  // namespace
