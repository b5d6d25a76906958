// New versions, bulk changes of the selection and its export: one transaction, one
// notice, and failures that leave nothing behind and say so.
#include "ui/library/song_commands.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QSignalSpy>

#include "app/core/toast_board.h"
#include "library_fixture.h"
#include "store/sqlite_db.h"
#include "store/store_change.h"
#include "support/menu_titles.h"
#include "support/temp_env.h"
#include "ui/library/song_context_menu.h"

namespace {

// Each test starts from the fixture's empty store, so counts such as "2 songs" cover only the
// songs the test adds itself.
class CommandsTest : public LibraryTest {
protected:
    // Installs an SQLite trigger that aborts every INSERT into the named table with 'injected
    // failure'; it stays for the rest of the test, and the name goes into the SQL as written.
    void failWrites(const std::string& table) {
        store().db().exec("CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table +
                          " BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    }
    // Each committed change reaches listeners as one CatalogStore::changed emission, so this count
    // is the number of transactions.
    int notices(const QSignalSpy& spy) const { return int(spy.count()); }
    // Returns an empty string when no toast is up, so a failed comparison prints instead of
    // following a null pointer.
    QString toast() { return toasts().toast() ? toasts().toast()->message : QString(); }
};

TEST_F(CommandsTest, ANewVersionCopiesTheSongAndItsCreditsInOneGo) {
    const struct {
        QString version, expected;
    } cases[] = {{"Original Mix", "Extended Mix"}, {"Extended Mix", "Original Mix"}, {"Radio Edit", "Original Mix"}};
    for (const auto& c : cases) {
        const Song source = addSong("Night Drive", [&](Song& s) {
            s.version = c.version;
            s.isrc = "US-ABC-24-00001";
            s.lyrics = "la la";
        });
        addCredit(source.id, "Jane Doe", "Writer", 60);
        addCredit(source.id, "Max Roe", "Producer");
        // A search that matches nothing, so the test can check that the command clears it and the
        // copy is shown.
        state().setSearch("nothing matches this");
        QSignalSpy changes(&store(), &CatalogStore::changed);

        const std::optional<QString> id = SongCommands::duplicate(app(), source.id);
        ASSERT_TRUE(id);
        // A single changed notice shows that the song and both of its credits were written in one
        // transaction.
        EXPECT_EQ(notices(changes), 1);
        const Song copy = stored(*id);
        EXPECT_EQ(copy.version, c.expected);
        // The ISRC is cleared while other fields such as lyrics are kept; credits keep their order
        // and split but get new ids.
        EXPECT_TRUE(copy.isrc.isEmpty());
        EXPECT_EQ(copy.lyrics, "la la");
        const QList<Credit> credits = store().creditsFor(*id);
        ASSERT_EQ(credits.size(), 2);
        EXPECT_EQ(credits[0].name, "Jane Doe");
        EXPECT_EQ(credits[0].split, 60);
        EXPECT_NE(credits[0].id, store().creditsFor(source.id)[0].id);
        // Shown in the inspector's Overview with the search and filters cleared.
        EXPECT_EQ(selection().ids(), QSet<QString>{*id});
        EXPECT_EQ(state().detailTab(), DetailTab::overview);
        EXPECT_TRUE(state().search().isEmpty());
        EXPECT_EQ(toast(), "Created a new version — remember to assign it its own ISRC.");
    }
}

TEST_F(CommandsTest, ANewVersionThatCannotBeWrittenLeavesNothing) {
    const Song source = addSong("Night Drive");
    addCredit(source.id, "Jane Doe");
    // With credit inserts failing, the song is written and then its credits abort, yet no notice
    // fires and the song count stays at 1: the copied song is rolled back with them.
    failWrites("credits");
    QSignalSpy changes(&store(), &CatalogStore::changed);
    EXPECT_FALSE(SongCommands::duplicate(app(), source.id));
    EXPECT_EQ(notices(changes), 0);
    EXPECT_EQ(store().songs().size(), 1u);
    ASSERT_TRUE(toasts().toast());
    EXPECT_TRUE(toasts().toast()->isError);
    EXPECT_TRUE(toast().startsWith("Couldn't create the new version"));
    // On failure the selection is left empty.
    EXPECT_TRUE(selection().isEmpty());
}

TEST_F(CommandsTest, BulkChangesAreOneTransactionAndReportHonestly) {
    const Song a = addSong("A"), b = addSong("B"), c = addSong("C");
    // An id with no song is skipped: the notice counts the two real songs, and c, outside the set,
    // keeps the default "Idea".
    const QSet<QString> ids{a.id, b.id, "not-a-song"};
    QSignalSpy changes(&store(), &CatalogStore::changed);

    EXPECT_TRUE(SongCommands::setStatus(app(), ids, "Mastered"));
    EXPECT_EQ(notices(changes), 1);
    EXPECT_EQ(toast(), "Updated status for 2 songs");
    EXPECT_EQ(stored(a.id).status, "Mastered");
    EXPECT_EQ(stored(c.id).status, "Idea");

    // Clearing first means the check below sees only addToFavorites, which raises no toast.
    toasts().clear();
    EXPECT_TRUE(SongCommands::addToFavorites(app(), ids));
    EXPECT_TRUE(stored(b.id).favorite);
    EXPECT_FALSE(toasts().toast());  // no notice

    // An empty genre returns false before anything is written.
    EXPECT_FALSE(SongCommands::setGenre(app(), ids, ""));  // nothing chosen

    // setGenre fails under an INSERT trigger even though the songs already exist, so saving an
    // existing song goes through an INSERT on songs.
    failWrites("songs");
    changes.clear();
    EXPECT_FALSE(SongCommands::setGenre(app(), ids, "Techno"));
    EXPECT_EQ(notices(changes), 0);
    EXPECT_TRUE(toasts().toast()->isError);
    EXPECT_TRUE(toast().startsWith("Couldn't update the genre"));
    // No song keeps the new genre, and a still has none: the batch failed as a whole.
    EXPECT_TRUE(stored(a.id).genre.isEmpty());
}

TEST_F(CommandsTest, ExportingTheSelection) {
    const Song a = addSong("A"), b = addSong("B");
    const QString folder = testsupport::makeTempDir("export");
    // expectSave scripts the save dialog with its suggested name and the path it returns; nullopt
    // acts as a cancel, which writes nothing and shows no toast.
    services().expectSave("Cadenzo Selection.csv", std::nullopt);  // cancelled: nothing happens
    SongCommands::exportSelection(app(), {a.id, b.id});
    EXPECT_FALSE(toasts().toast());

    services().expectSave("Cadenzo Selection.csv", folder + "/out.csv");
    SongCommands::exportSelection(app(), {a.id, b.id});
    EXPECT_EQ(toast(), "Exported 2 songs");
    QFile file(folder + "/out.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Three newlines: the heading line and one line per song, each ending in a newline.
    EXPECT_EQ(file.readAll().count('\n'), 3);  // heading and two songs

    // A path inside a folder that does not exist makes the write fail, which is reported as an
    // error toast.
    services().expectSave("Cadenzo Selection.csv", folder + "/missing/folder/out.csv");
    SongCommands::exportSelection(app(), {a.id});
    ASSERT_TRUE(toasts().toast());
    EXPECT_TRUE(toasts().toast()->isError);
}

TEST_F(CommandsTest, ContextMenuItems) {
    const Song a = addSong("A"), b = addSong("B");
    // Separators are listed as "-" so the list shows the menu's grouping.
    const auto texts = [&](const QSet<QString>& ids) {
        std::unique_ptr<QMenu> menu(SongContextMenu::create(app(), ids, nullptr));
        QStringList out;
        for (QAction* action : menu->actions()) out << (action->isSeparator() ? "-" : action->text());
        return out;
    };
    EXPECT_EQ(texts({a.id}), QStringList({"Add to Favorites", "Create Split Sheet PDF…", "-", "Add to Release",
                                          "Duplicate as New Version", "-", "Delete Song…"}));
    // Several songs offer only the plural delete, an id with no song offers only delete, and no
    // ids give an empty menu.
    EXPECT_EQ(texts({a.id, b.id}), QStringList({"Delete 2 Songs…"}));
    EXPECT_EQ(texts({"gone"}), QStringList({"Delete Song…"}));
    EXPECT_TRUE(texts({}).isEmpty());

    std::unique_ptr<QMenu> menu(SongContextMenu::create(app(), {a.id}, nullptr));
    // Index 3 counts the separator at 2, so it is "Add to Release"; with no releases its submenu
    // holds one disabled placeholder.
    QMenu* releases = menu->actions()[3]->menu();
    ASSERT_TRUE(releases);
    EXPECT_EQ(releases->actions().front()->text(), "No releases yet");
    EXPECT_FALSE(releases->actions().front()->isEnabled());

    // Deleting from the menu selects exactly its songs, then asks.
    selection().setIds({b.id});
    std::unique_ptr<QMenu> one(SongContextMenu::create(app(), {a.id}, nullptr));
    // The last action is "Delete Song…": triggering it replaces the earlier selection of b with
    // the menu's own songs and sets the confirmation flag instead of deleting.
    one->actions().back()->trigger();
    EXPECT_EQ(selection().ids(), QSet<QString>{a.id});
    EXPECT_TRUE(state().confirmDeleteSongs());
}

// A release whose title holds "&" is listed with it, not with an access key in its place.
TEST_F(CommandsTest, TheReleasesMenuShowsATitlesAmpersand) {
    const Song song = addSong("A");
    Release release = *store().newRelease();
    release.title = "Salt & Pepper";
    store().save(release);
    std::unique_ptr<QMenu> menu(SongContextMenu::create(app(), {song.id}, nullptr));
    // On failure the message lists every title the menu shows, joined by " | ".
    EXPECT_TRUE(testsupport::shownTitles(*menu).contains("Salt & Pepper"))
        << testsupport::shownTitles(*menu).join(" | ").toStdString();
}

TEST_F(CommandsTest, AddingToAReleaseAndToggleTheFavourite) {
    const Song song = addSong("A");
    const std::optional<Release> release = store().newRelease();
    ASSERT_TRUE(release);
    SongCommands::addToRelease(app(), song.id, release->id);
    EXPECT_EQ(store().releasesContaining(song.id).size(), 1);
    // The notice names the release by the title a new release starts with.
    EXPECT_EQ(toast(), "Added to “New Release”");
    // Adding the song to the same release again leaves it with one track.
    SongCommands::addToRelease(app(), song.id, release->id);  // already on it: nothing added, same notice
    EXPECT_EQ(store().tracksFor(release->id).size(), 1);

    // A favourite toggled while an edit waits keeps the edit.
    selection().setIds({song.id});
    // The title edit is still waiting for autosave when the favourite is toggled; once autosave
    // runs, both changes must be stored.
    draft().edit([](Song& s) { s.title = "Edited"; });
    SongCommands::toggleFavorite(app(), song.id);
    waitForAutosave();
    EXPECT_EQ(stored(song.id).title, "Edited");
    EXPECT_TRUE(stored(song.id).favorite);
}

}  // namespace
