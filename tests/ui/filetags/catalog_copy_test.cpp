// The copies between a song's catalogue record and a file's tags as the tab offers them:
// "Fill from Catalog", the undo record of "Copy into Catalog…" and the preset seeded for
// other songs.
#include "ui/filetags/catalog_copy.h"

#include <gtest/gtest.h>

#include "batch/batch_record.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"

namespace {

// Builds an ID3v2.3 field whose key, label and tagKey all come from one TagKey; tests clear tagKey
// and set key and descriptor afterwards to turn it into a custom TXXX frame.
TagField tag(TagKey key, const QString& value) {
    TagField f;
    f.source = QStringLiteral("ID3v2.3");
    f.key = TagKeys::id3(key);
    f.value = value;
    f.label = TagKeys::label(key);
    f.tagKey = key;
    return f;
}

FileMetadata fileWith(const std::map<TagKey, QString>& tags, double duration = 0) {
    FileMetadata meta(QStringLiteral("/music/Rain master.mp3"), AudioContainer::mp3);
    for (const auto& [key, value] : tags) meta.fields << tag(key, value);
    meta.tech.duration = duration;
    return meta;
}

class CatalogCopyTest : public AppTest {
protected:
    Song add(const std::function<void(Song&)>& change) {
        Song song;
        song.title = QStringLiteral("Rain");
        change(song);
        store().edit([&](StoreEdit& edit) { song = edit.save(song); });
        return song;
    }
};

}  // namespace

TEST_F(CatalogCopyTest, FillFromCatalogComparesWithTheShownFile) {
    const Song song = add([](Song& s) {
        s.genre = QStringLiteral("House");
        s.proWorkID = QStringLiteral("W-1");
        s.catalogNumber = QStringLiteral("VRX-9");
    });
    // The file agrees with the catalogue on the title but not on the genre ("Techno" against
    // "House").
    const FileMetadata file =
        fileWith({{TagKey::title, QStringLiteral("Rain")}, {TagKey::genre, QStringLiteral("Techno")}});
    PendingEdits edits;
    edits.fields[TagKey::title] = QStringLiteral("Typed title");  // the catalogue equals the file here
    edits.fields[TagKey::genre] = QStringLiteral("Typed genre");
    edits.fields[TagKey::comment] = QStringLiteral("Typed comment");
    edits.custom[QStringLiteral("PRO WORK ID")] = QStringLiteral("old");
    CatalogCopy::fillFromCatalog(edits, song, store(), file);
    EXPECT_EQ(edits.fields.at(TagKey::title), QStringLiteral("Typed title"));
    // The genre typed earlier is overwritten because the catalogue's genre differs from the
    // file's.
    EXPECT_EQ(edits.fields.at(TagKey::genre), QStringLiteral("House"));
    // The song has no comment, so the typed comment survives the fill.
    EXPECT_EQ(edits.fields.at(TagKey::comment), QStringLiteral("Typed comment"));
    // The catalogue codes go into custom, replacing the pending "old" value.
    EXPECT_EQ(edits.custom.at(QStringLiteral("PRO WORK ID")), QStringLiteral("W-1"));
    EXPECT_EQ(edits.custom.at(QStringLiteral("CATALOGNUMBER")), QStringLiteral("VRX-9"));

    // The codes are set even when the file holds them already.
    FileMetadata same = file;
    // A TXXX frame named PRO WORK ID, already holding "W-1"; clearing tagKey keeps it from
    // counting as the title.
    TagField work = tag(TagKey::title, QStringLiteral("W-1"));
    work.tagKey.reset();
    work.key = QStringLiteral("TXXX");
    work.descriptor = QStringLiteral("PRO WORK ID");
    same.fields << work;
    PendingEdits again;
    CatalogCopy::fillFromCatalog(again, song, store(), same);
    EXPECT_EQ(again.custom.at(QStringLiteral("PRO WORK ID")), QStringLiteral("W-1"));
}

// One takes the singular noun; two takes the plural.
TEST(CatalogCopyText, ValueCounts) {
    EXPECT_EQ(CatalogCopy::valueCount(2), QStringLiteral("2 values"));
    EXPECT_EQ(CatalogCopy::valueCount(1), QStringLiteral("1 value"));
}

TEST_F(CatalogCopyTest, ImportRecordsNeverShareAnId) {
    const Song song = add([](Song& s) { s.title.clear(); });
    const Date now{1'780'000'000.25};
    const BatchRecord first = CatalogCopy::importRecord(song, {QStringLiteral("• a")}, now);
    const BatchRecord second = CatalogCopy::importRecord(song, {QStringLiteral("• a")}, now);
    // Both records share the same time, so only the part after the prefix tells them apart.
    EXPECT_NE(first.id, second.id);
    EXPECT_TRUE(first.id.startsWith(QStringLiteral("import-1780000000250-"))) << first.id.toStdString();
    EXPECT_TRUE(BatchRecords::isValidID(first.id));
    EXPECT_TRUE(BatchRecords::isValidID(QStringLiteral("import-1780000000")));  // older records still load
    EXPECT_EQ(first.name, QStringLiteral("Copy tags into catalog: Untitled"));
    ASSERT_EQ(first.songsBefore.size(), 1u);
    EXPECT_EQ(first.songsBefore.front(), song);
    EXPECT_EQ(first.log, QStringList{QStringLiteral("• a")});
    // The record holds only the song's prior state and the log: no credits created, no files
    // written, not undone.
    EXPECT_TRUE(first.createdCreditIDs.isEmpty() && first.filesWritten.isEmpty() && !first.undoneAt);
}

TEST(CatalogCopySeed, APresetOfTheFilesTagsForOtherSongs) {
    FileMetadata file = fileWith({{TagKey::title, QStringLiteral("Rain")},
                                  {TagKey::artist, QStringLiteral("Ann")},
                                  {TagKey::bpm, QStringLiteral("120")}});
    BatchPreset preset = CatalogCopy::seedPreset(file);
    EXPECT_EQ(preset.name, QStringLiteral("Copied from Rain master.mp3"));
    // Of title, artist and bpm, only the artist reaches the preset's values.
    EXPECT_EQ(preset.values, (std::map<QString, QString>{{QStringLiteral("artist"), QStringLiteral("Ann")}}));
    // The seeded preset writes to files and never to the catalogue.
    EXPECT_FALSE(preset.toCatalog);
    EXPECT_TRUE(preset.toFiles);
    EXPECT_FALSE(preset.addWriterIfMissing || preset.syncCodes);

    // A custom TXXX frame named MOOD with an empty value; the preset still carries it, with an
    // empty string.
    TagField mood = tag(TagKey::title, QString());
    mood.tagKey.reset();
    mood.key = QStringLiteral("TXXX");
    mood.descriptor = QStringLiteral("MOOD");
    file.fields << mood;
    preset = CatalogCopy::seedPreset(file);
    EXPECT_EQ(preset.custom, (std::map<QString, QString>{{QStringLiteral("MOOD"), QString()}}));
}
