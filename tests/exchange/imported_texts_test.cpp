// Every import stores its texts in one form: letters written with combining marks arrive
// composed, whichever file they came in, so that searches and matches meet one spelling.
#include <gtest/gtest.h>

#include "exchange/catalog_json.h"
#include "exchange/list_catalog.h"
#include "exchange/royalty_import.h"
#include "exchange/songs_import.h"
#include "store/catalog_store.h"
#include "store/store_fixture.h"

namespace {

const QString kDecomposed = QStringLiteral("O\u0308 U\u0308nal");
const QString kComposed = QStringLiteral("\u00D6 \u00DCnal");

class ImportedTexts : public StoreTest {};

TEST_F(ImportedTexts, TextsWithCombiningMarksAreStoredComposed) {
    ASSERT_NE(kDecomposed, kComposed);
    auto store = open();

    Importer::songsCSV(
        QStringLiteral("Title,Featuring,Moods\nZu\u0308rich,%1,\"Fro\u0308hlich; Calm\"\n").arg(kDecomposed), *store);
    ASSERT_EQ(store->songs().size(), 1u);
    const Song& fromSheet = *store->songs().pointers().front();
    EXPECT_EQ(fromSheet.title, QStringLiteral("Z\u00FCrich"));
    EXPECT_EQ(fromSheet.featuring, kComposed);
    EXPECT_EQ(fromSheet.moodTags, QStringList({QStringLiteral("Fr\u00F6hlich"), QStringLiteral("Calm")}));

    Importer::royaltiesCSV(QStringLiteral("Amount,Payer\n12.50,%1\n").arg(kDecomposed), *store);
    ASSERT_EQ(store->royalties().size(), 1u);
    EXPECT_EQ(store->royalties().pointers().front()->payer, kComposed);

    // A catalogue document: its texts composed, a file's path kept as the disk spells it.
    ListCatalog document;
    Song song;
    song.title = QStringLiteral("Cafe\u0301");
    song.artist = kDecomposed;
    document.songList = {song};
    FileLink file;
    file.songId = song.id;
    file.path = QStringLiteral("/music/Cafe\u0301.wav");
    file.label = kDecomposed;
    document.fileList = {file};
    Importer::catalogJSON(Exporter::catalogJSON(document), *store);
    const std::optional<Song> fromDocument = store->song(song.id);
    ASSERT_TRUE(fromDocument);
    EXPECT_EQ(fromDocument->title, QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(fromDocument->artist, kComposed);
    ASSERT_EQ(store->files().size(), 1u);
    EXPECT_EQ(store->files().pointers().front()->path, file.path);
    EXPECT_EQ(store->files().pointers().front()->label, kComposed);
}

}  // namespace
