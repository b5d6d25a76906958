// The song picker: its entries, their order and the empty entry.
#include "ui/inspector/records/song_picker.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QSignalSpy>

#include "inspector_fixture.h"

namespace {

class SongPickerTest : public InspectorTest {
protected:
    QStringList entries(const SongPicker& picker) {
        QStringList list;
        for (int row = 0; row < picker.model()->rowCount(); ++row)
            list << picker.model()->data(picker.model()->index(row, 0)).toString();
        return list;
    }
};

TEST_F(SongPickerTest, SongsByTitleIgnoringCaseWithTheCatalogueOrderForEqualTitles) {
    // The store holds the fixture's "Night Drive" and these, in this order.
    const Song zed = addSong("zed");
    const Song upper = addSong("Alpha", [](Song& s) { s.version = "Radio Edit"; });
    const Song lower = addSong("alpha", [](Song& s) { s.version = "original mix"; });
    const Song untitled = addSong("", [](Song& s) { s.version = ""; });
    const Song beta = addSong("Beta");
    SongPicker picker(store(), "Song", {}, true);
    QAbstractItemModelTester tester(picker.model());
    EXPECT_EQ(entries(picker), QStringList({"Unassigned", "Untitled", "Alpha (Radio Edit)", "alpha (original mix)",
                                            "Beta", "Night Drive", "zed"}));
    EXPECT_EQ(picker.model()->idAt(1), untitled.id);
    EXPECT_EQ(picker.model()->idAt(2), upper.id);
    EXPECT_EQ(picker.model()->idAt(3), lower.id);
    EXPECT_EQ(picker.model()->rowOf(zed.id), 6);
    EXPECT_EQ(picker.model()->rowOf(beta.id), 4);

    // A new song joins the list at its place.
    addSong("Gamma");
    EXPECT_EQ(entries(picker).indexOf("Gamma"), 5);
}

TEST_F(SongPickerTest, UnassignedStaysWhileChooseASongGoesOnceASongIsChosen) {
    SongPicker free(store(), "Song", {}, true);
    EXPECT_EQ(free.shownText(), "Unassigned");
    QSignalSpy freeEdits(&free, &SongPicker::songIdEdited);
    free.choose(free.model()->rowOf(song.id));
    EXPECT_EQ(free.songId(), song.id);
    EXPECT_EQ(free.shownText(), "Night Drive");
    EXPECT_EQ(free.model()->rowCount(), 2);
    free.choose(0);
    EXPECT_EQ(free.songId(), "");
    EXPECT_EQ(freeEdits.count(), 2);

    SongPicker required(store(), "Song", {}, false);
    EXPECT_EQ(required.shownText(), "Choose a song\u2026");
    required.choose(required.model()->rowOf(song.id));
    EXPECT_EQ(required.songId(), song.id);
    EXPECT_FALSE(required.model()->hasEmptyEntry());
    EXPECT_EQ(entries(required), QStringList({"Night Drive"}));
}

TEST_F(SongPickerTest, AnIdOfNoSongShowsNoEntryAndStaysUntilChosen) {
    SongPicker picker(store(), "Song", "GONE", false);
    EXPECT_EQ(picker.combo()->currentIndex(), -1);
    EXPECT_EQ(picker.songId(), "GONE");
    // A change of the songs rebuilds the list and keeps showing the chosen song.
    picker.setSongId(song.id);
    addSong("Another");
    EXPECT_EQ(picker.shownText(), "Night Drive");
}

TEST_F(SongPickerTest, FollowsSingleChangesInPlaceWithoutAReset) {
    const Song beta = addSong("Beta");
    const Song zed = addSong("zed");
    SongPicker picker(store(), "Song", beta.id, true);
    QAbstractItemModelTester tester(picker.model());
    QSignalSpy resets(picker.model(), &QAbstractItemModel::modelReset);
    EXPECT_EQ(entries(picker), QStringList({"Unassigned", "Beta", "Night Drive", "zed"}));

    // Renamed past its neighbours: it moves; renamed in place: only its text changes.
    Song renamed = *store().song(zed.id);
    renamed.title = "Alpha";
    store().save(renamed);
    EXPECT_EQ(entries(picker), QStringList({"Unassigned", "Alpha", "Beta", "Night Drive"}));
    renamed.title = "Alpha Two";
    store().save(renamed);
    EXPECT_EQ(entries(picker), QStringList({"Unassigned", "Alpha Two", "Beta", "Night Drive"}));
    EXPECT_EQ(picker.shownText(), "Beta");  // the chosen song stays shown as rows move

    // A new song joins at its place; a deleted one leaves.
    addSong("Gamma");
    EXPECT_EQ(entries(picker), QStringList({"Unassigned", "Alpha Two", "Beta", "Gamma", "Night Drive"}));
    store().deleteSongs({zed.id});
    EXPECT_EQ(entries(picker), QStringList({"Unassigned", "Beta", "Gamma", "Night Drive"}));
    EXPECT_EQ(picker.model()->rowOf(song.id), 3);
    EXPECT_EQ(picker.shownText(), "Beta");
    EXPECT_EQ(resets.count(), 0);

    // A change of the whole catalogue rebuilds it.
    store().reloadAll();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(entries(picker), QStringList({"Unassigned", "Beta", "Gamma", "Night Drive"}));
}

}  // namespace
