// The releases screen following the store release by release: random changes end where a
// full recompute does without a reset, the chosen release survives changes around it, and
// the editor's children outlive nothing they point to.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QListView>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <memory>

#include "support/screens_fixture.h"
#include "ui/kit/buttons.h"
#include "ui/releases/releases_cards.h"
#include "ui/releases/releases_editor.h"
#include "ui/releases/releases_list.h"
#include "ui/releases/releases_picker.h"
#include "ui/releases/releases_screen.h"
#include "ui/releases/releases_tracklist.h"

namespace {

Date dayNumber(int d) { return Date{1.7e9 + d * 86400.0}; }

class ReleasesFollowTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ReleasesUI::install(app());
    }
    std::unique_ptr<ReleasesScreen> shown() {
        auto screen = std::make_unique<ReleasesScreen>(app());
        screen->resize(1400, 900);
        screen->show();
        settle();
        return screen;
    }
    // The list as a fresh read of the catalogue gives it, for this search.
    QStringList recomputed(const QString& search) {
        ReleaseRows rows;
        rows.setSearch(search);
        rows.rebuild(store());
        return rows.shownIds();
    }
};

TEST_F(ReleasesFollowTest, RandomChangesEndWhereAFullRecomputeDoesWithoutAReset) {
    QRandomGenerator random(44);
    std::vector<Song> songs;
    for (int i = 0; i < 8; ++i) songs.push_back(addSong(QStringLiteral("Song %1").arg(i)));
    const QStringList titles{QStringLiteral("Night"), QStringLiteral("Day"), QString(), QStringLiteral("night owl")};
    const auto someRelease = [&]() -> std::optional<Release> {
        const RecordList<Release>& releases = store().releases();
        if (releases.empty()) return std::nullopt;
        return releases[size_t(random.bounded(int(releases.size())))];
    };
    for (int i = 0; i < 6; ++i)
        addRelease(titles[i % titles.size()], [&](Release& r) {
            if (i % 3) r.releaseDate = dayNumber(i % 2);
        });
    for (const QString& search : {QString(), QStringLiteral("night")}) {
        state().setSearch(search);
        auto screen = shown();
        ReleaseCardsModel& cards = *screen->cards();
        QAbstractItemModelTester tester(&cards, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy resets(&cards, &QAbstractItemModel::modelReset);
        for (int step = 0; step < 120; ++step) {
            const std::optional<Release> release = someRelease();
            switch (random.bounded(6)) {
                case 0:
                    store().newRelease();
                    break;
                case 1:
                    if (release && store().releases().size() > 3) store().deleteRelease(*release);
                    break;
                case 2:
                    if (release) {
                        Release changed = *release;
                        changed.title = titles[random.bounded(int(titles.size()))];
                        if (random.bounded(2))
                            changed.releaseDate = dayNumber(random.bounded(3));
                        else
                            changed.releaseDate = std::nullopt;
                        store().save(changed);
                    }
                    break;
                case 3:
                    if (release) store().addTrack(songs[size_t(random.bounded(int(songs.size())))].id, release->id);
                    break;
                case 4:
                    if (release)
                        if (const QList<ReleaseTrack> tracks = store().tracksFor(release->id); !tracks.isEmpty())
                            store().moveTrack(tracks[random.bounded(int(tracks.size()))], random.bounded(2) ? 1 : -1);
                    break;
                case 5:
                    if (release)
                        if (const QList<ReleaseTrack> tracks = store().tracksFor(release->id); !tracks.isEmpty())
                            store().removeTrack(tracks.back());
                    break;
            }
            // Some turns of the event loop see several notices at once.
            if (random.bounded(3) == 0) screen->flush();
        }
        screen->flush();
        EXPECT_EQ(screen->rows().shownIds(), recomputed(search)) << search.toStdString();
        EXPECT_EQ(resets.count(), 0) << search.toStdString();
        // The cards kept for painting are those a fresh read makes.
        for (int row = 0; row < cards.rowCount(); ++row)
            EXPECT_EQ(cards.card(row), ReleasesList::card(store(), *store().release(cards.idAt(row))));
    }
    state().setSearch({});
}

// New, deleted and retitled releases around the chosen one keep it chosen and shown in
// its editor, and the list on the catalogue (a read of a freed row fails under
// AddressSanitizer, `make sanitize`).
TEST_F(ReleasesFollowTest, NewDeletedAndRetitledReleasesKeepTheChosenOne) {
    const Release a = addRelease(QStringLiteral("A"), [](Release& r) { r.releaseDate = dayNumber(1); });
    const Release b = addRelease(QStringLiteral("B"), [](Release& r) { r.releaseDate = dayNumber(2); });
    auto screen = shown();
    state().setSelectedReleaseID(a.id);
    ASSERT_EQ(screen->editor()->releaseId(), a.id);
    QSignalSpy resets(screen->cards(), &QAbstractItemModel::modelReset);

    const std::optional<Release> added = store().newRelease();  // undated: first
    Release redated = *store().release(a.id);
    redated.releaseDate = dayNumber(3);  // now newest of the dated ones
    redated.title = QStringLiteral("A2");
    store().save(redated);
    store().deleteRelease(*store().release(b.id));
    screen->flush();
    EXPECT_EQ(screen->rows().shownIds(), (QStringList{added->id, a.id}));
    EXPECT_EQ(state().selectedReleaseID(), a.id);
    EXPECT_EQ(screen->editor()->releaseId(), a.id);
    EXPECT_EQ(screen->cards()->card(1).title, QStringLiteral("A2"));
    EXPECT_EQ(resets.count(), 0);

    // The chosen release deleted elsewhere: the editor goes, the list follows.
    store().deleteRelease(*store().release(a.id));
    screen->flush();
    EXPECT_EQ(screen->rows().shownIds(), QStringList{added->id});
    EXPECT_EQ(screen->showing(), QStringLiteral("select"));
}

// A track's own remove button takes its row out; the row goes once its click is over.
TEST_F(ReleasesFollowTest, RemovingTheLastTrackByItsOwnButton) {
    const Song a = addSong(QStringLiteral("A"));
    const Song b = addSong(QStringLiteral("B"));
    const Release release = addRelease(QStringLiteral("R"));
    addTrack(release.id, a.id, 1);
    addTrack(release.id, b.id, 2);
    ReleaseEditor editor(app(), release.id);
    editor.resize(900, 900);
    editor.show();
    settle();
    services().expectConfirm(QStringLiteral("Remove “B” from the tracklist?"), true);
    QTest::mouseClick(editor.tracks()->rows().back()->removeButton(), Qt::LeftButton);
    ASSERT_EQ(editor.tracks()->rows().size(), 1u);
    EXPECT_EQ(editor.tracks()->rows().front()->titleText(), QStringLiteral("A"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editor.tracks()->findChildren<ReleaseTrackRow*>().size(), 1);
}

// The editor goes while its song picker is open (another release chosen, say): the picker
// goes with it, and nothing it leaves behind points into the editor.
TEST_F(ReleasesFollowTest, AnEditorClosedWithItsPickerOpen) {
    addSong(QStringLiteral("A"));
    const Release release = addRelease(QStringLiteral("R"));
    auto editor = std::make_unique<ReleaseEditor>(app(), release.id);
    editor->show();
    editor->openPicker();
    QPointer<SongPickerSheet> picker = editor->picker();
    ASSERT_TRUE(picker);
    editor.reset();
    settle();
    EXPECT_FALSE(picker);
}

}  // namespace
