// The Catalog Tools screen on real widgets: the audio check as a job (progress, Stop, the
// closing toast, leaving and coming back mid-run), duplicates, the loudness report, the ISRC
// card and the exports.
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <cmath>
#include <cstdlib>

#include "checks/isrc/isrc_prefix.h"
#include "health_fixture.h"
#include "model/code_check.h"
#include "model/file_status.h"
#include "platform/media/media_test_support.h"
#include "ui/health/health_widgets.h"
#include "ui/health/tools_cards.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/form_fields.h"

namespace {

void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

QString yy() { return QStringLiteral("%1").arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0')); }

}  // namespace

class ToolsTest : public HealthTest {
protected:
    void SetUp() override {
        HealthTest::SetUp();
        FileStatus::shared().clear();
        masters = dataFolder() + "/Masters";
        QDir().mkpath(masters);
    }
    // A short stereo tone, different for every file.
    QString master(const QString& name, double frequency, double seconds = 0.3) {
        const QString path = masters + "/" + name;
        media_test::Planar audio(2, std::vector<float>(size_t(std::lround(seconds * 44100))));
        for (auto& channel : audio)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = float(0.3 * std::sin(2 * M_PI * frequency * double(i) / 44100));
        media_test::writeWav(path, audio, 44100, media_test::WavSample::Int16);
        return path;
    }
    // Runs the event loop until the check has ended.
    void waitForCheck() {
        if (!runs().checking()) return;
        QEventLoop loop;
        QObject::connect(&runs(), &HealthRuns::checkFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QString masters;
};

TEST_F(ToolsTest, AnEmptyCatalogChecksNothingAndFindsNoDuplicates) {
    auto screen = showTools();
    EXPECT_EQ(screen->cards().size(), 6);
    EXPECT_EQ(screen->fingerprintedTile()->value(), "0/0");
    EXPECT_EQ(screen->measuredTile()->value(), "0/0");
    EXPECT_FALSE(screen->noDuplicates()->isVisible());
    EXPECT_TRUE(screen->noMeasurements()->isVisible());
    click(screen->checkButton());
    waitForCheck();
    EXPECT_EQ(toast(), "Checked 0 masters.");
    EXPECT_TRUE(screen->dupesChecked());
    EXPECT_TRUE(screen->noDuplicates()->isVisible());
}

TEST_F(ToolsTest, TheCheckStoresFingerprintsAndCountsSongsWithoutAMaster) {
    const Song a = addSong("A");
    const Song b = addSong("B");
    const Song none = addSong("No master");
    const Song gone = addSong("Gone");
    linkMaster(a.id, master("a.wav", 440));
    linkMaster(b.id, master("b.wav", 550));
    linkMaster(gone.id, masters + "/missing.wav");
    auto screen = showTools();
    EXPECT_TRUE(screen->fingerprintHint()->isVisible());

    QSignalSpy progress(&runs(), &HealthRuns::progressChanged);
    // The loudness report follows the songs the check stores, row by row.
    QSignalSpy resets(screen->loudness()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(screen->loudness()->model(), &QAbstractItemModel::rowsInserted);
    click(screen->checkButton());
    EXPECT_TRUE(screen->stopButton()->isVisible());
    EXPECT_FALSE(screen->checkButton()->isVisible());
    EXPECT_TRUE(screen->progressLabel()->text().startsWith("1 of 4: "));
    waitForCheck();
    // Each number is worded for what it counts: "Gone" has a master linked that is not on
    // disk, "No master" has none linked.
    EXPECT_EQ(toast(), "Checked 2 masters · 1 song has no master linked · 1 song has no master file on disk.");
    EXPECT_FALSE(screen->stopButton()->isVisible());
    EXPECT_TRUE(screen->checkButton()->isVisible());
    EXPECT_FALSE(screen->progressBar()->isVisible());
    screen->refreshNow();
    // Out of the three songs with a master linked, not out of every song.
    EXPECT_EQ(screen->fingerprintedTile()->value(), "2/3");
    EXPECT_EQ(screen->measuredTile()->value(), "2/3");
    EXPECT_EQ(screen->fingerprintedTile()->detail(), "of the songs with a master");
    EXPECT_FALSE(store().song(a.id)->audioSHA.isEmpty());
    EXPECT_TRUE(store().song(none.id)->audioSHA.isEmpty());
    EXPECT_GE(progress.count(), 2);
    // The loudness report lists the two measured songs.
    EXPECT_TRUE(screen->loudness()->isVisible());
    EXPECT_EQ(screen->loudness()->model()->rowCount(), 2);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 2);
}

TEST_F(ToolsTest, TheProgressNamesTheSongBeingReadNotTheOneJustStored) {
    const Song a = addSong("Alpha");
    const Song b = addSong("Bravo");
    const Song c = addSong("Charlie");
    linkMaster(a.id, master("a.wav", 440));
    linkMaster(b.id, master("b.wav", 550));
    linkMaster(c.id, master("c.wav", 660));
    auto screen = showTools();
    click(screen->checkButton());
    EXPECT_EQ(screen->progressLabel()->text(), "1 of 3: Alpha");
    // As each result is stored, the next song's master is the one being read.
    QStringList whileStoring;
    QObject::connect(&store(), &CatalogStore::changed, screen.get(),
                     [&] { whileStoring << HealthRuns::progressLabel(runs().progress()); });
    waitForCheck();
    EXPECT_EQ(whileStoring, QStringList({"2 of 3: Bravo", "3 of 3: Charlie", "3 of 3: Done"}));
}

TEST_F(ToolsTest, TheAudioCheckSaysWhichSongsItWillRead) {
    const std::vector<Song> songs = addSongs(3);
    auto screen = showTools();
    QLabel* description = screen->audioCheckCard()->description();
    const auto opening = [&] {
        screen->refreshNow();
        return description->text().section(u':', 0, 0);
    };
    EXPECT_EQ(opening(), "Reads every linked master (never changes it)");
    state().setSelectedSongIDs({songs[1].id});
    EXPECT_EQ(opening(), "Reads the master of the 1 selected song (never changes it)");
    state().setSelectedSongIDs({songs[0].id, songs[2].id, "no-such-song"});
    EXPECT_EQ(opening(), "Reads the masters of the 2 selected songs (never changes them)");
    state().setSelectedSongIDs({});
    EXPECT_EQ(opening(), "Reads every linked master (never changes it)");
}

TEST_F(ToolsTest, TheCheckOptionsAreKeptBetweenVisits) {
    const Song done = addSong("Checked before", [](Song& song) {
        song.audioSHA = "ab";
        song.lufs = -14;
        song.audioCheckedAt = Date{1};
    });
    linkMaster(done.id, master("done.wav", 440));
    auto first = showTools();
    EXPECT_TRUE(first->loudnessBox()->isChecked());
    EXPECT_TRUE(first->onlyMissingBox()->isChecked());
    click(first->onlyMissingBox());
    ASSERT_FALSE(first->onlyMissingBox()->isChecked());
    first.reset();  // the user leaves the section and comes back

    auto again = showTools();
    EXPECT_FALSE(again->onlyMissingBox()->isChecked());
    EXPECT_TRUE(again->loudnessBox()->isChecked());
    // The song checked before is read again, as the box says.
    click(again->checkButton());
    waitForCheck();
    EXPECT_EQ(toast(), "Checked 1 master.");
}

TEST_F(ToolsTest, TheCheckButtonEndsItsRowAfterTheOptions) {
    const Song song = addSong("A");
    linkMaster(song.id, master("a.wav", 440));
    for (const int width : {1300, 520}) {
        SCOPED_TRACE(width);
        auto screen = showTools();
        screen->resize(width, 900);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* row = screen->checkButton()->parentWidget();
        EXPECT_EQ(screen->loudnessBox()->x(), 0);
        EXPECT_EQ(screen->checkButton()->geometry().right(), row->contentsRect().right());
        const QRect box = screen->onlyMissingBox()->geometry();
        const QRect button = screen->checkButton()->geometry();
        EXPECT_TRUE(button.top() > box.top() || button.left() > box.right());
    }
}

// The controls a card lines up (the check's options and its button, the registrant prefix's
// caption, field and button, the backups line and its button) differ in height; on a shared
// line they stand level on its middle. At the line's top the buttons, with room for their
// glow around them, stood lower than the fields and options beside them.
TEST_F(ToolsTest, ControlsSharingALineStandOnItsMiddle) {
    const Song song = addSong("A");
    linkMaster(song.id, master("a.wav", 440));
    for (const double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        auto screen = showTools();
        screen->resize(1300, 900);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        int rows = 0;
        for (QWidget* row : screen->findChildren<QWidget*>()) {
            auto* flow = qobject_cast<FlowLayout*>(row->layout());
            if (!flow || !row->isVisible()) continue;
            ++rows;
            QList<QWidget*> shown;
            for (int i = 0; i < flow->count(); ++i)
                if (QWidget* item = flow->itemAt(i)->widget(); item && item->isVisible()) shown << item;
            for (qsizetype i = 0; i < shown.size(); ++i)
                for (qsizetype j = i + 1; j < shown.size(); ++j) {
                    const QRect a = shown[i]->geometry(), b = shown[j]->geometry();
                    if (a.top() > b.bottom() || b.top() > a.bottom()) continue;  // on different lines
                    EXPECT_LE(std::abs(a.center().y() - b.center().y()), 1)
                        << shown[i]->metaObject()->className() << " and " << shown[j]->metaObject()->className()
                        << " at zoom " << zoom << ": middles at " << a.center().y() << " and " << b.center().y();
                }
        }
        EXPECT_GE(rows, 3) << "zoom " << zoom;
    }
}

// The report's rows are songs' slots, read whenever the table paints: a song that goes, or
// loses its measurement, leaves them as the store says so, before the screen's next turn.
TEST_F(ToolsTest, TheLoudnessReportLetsGoOfASongAtOnce) {
    std::vector<Song> songs;
    for (const double lufs : {-9.0, -12.0, -7.0, -14.0}) {
        songs.push_back(addSong(QStringLiteral("At %1").arg(lufs), [&](Song& song) {
            song.lufs = lufs;
            song.truePeak = -1;
            song.audioCheckedAt = Date{1.7e9};
        }));
        linkMaster(songs.back().id, masters + "/" + songs.back().title + ".wav");
    }
    auto screen = showTools();
    LoudnessModel& report = *screen->loudness()->model();
    const auto shown = [&] {
        screen->loudness()->findChild<QTableView*>()->viewport()->repaint();
        QStringList titles;
        for (int row = 0; row < report.rowCount(); ++row)
            titles << report.data(report.index(row, LoudnessModel::song), Qt::DisplayRole).toString();
        return titles;
    };
    EXPECT_EQ(shown(), QStringList({"At -7", "At -9", "At -12", "At -14"}));
    store().deleteSongs({songs[0].id});
    EXPECT_EQ(shown(), QStringList({"At -7", "At -12", "At -14"}));
    Song unmeasured = *store().song(songs[2].id);
    unmeasured.lufs = 0;
    store().save(unmeasured);
    EXPECT_EQ(shown(), QStringList({"At -12", "At -14"}));
}

TEST_F(ToolsTest, StopEndsTheRunWithTheSongsCheckedSoFar) {
    const std::vector<Song> songs = addSongs(40);
    for (size_t i = 0; i < songs.size(); ++i)
        linkMaster(songs[i].id, master(QStringLiteral("m%1.wav").arg(i), 200 + 10 * double(i), 1.0));
    auto screen = showTools();
    // Stop as soon as the first result is stored.
    QMetaObject::Connection stop = QObject::connect(&store(), &CatalogStore::changed, screen.get(), [&] {
        if (screen->stopButton()->isEnabled()) click(screen->stopButton());
    });
    click(screen->checkButton());
    waitForCheck();
    QObject::disconnect(stop);
    qsizetype fingerprinted = 0;
    for (const Song& song : store().songs()) fingerprinted += song.audioSHA.isEmpty() ? 0 : 1;
    // Whether the stop lands before the pool has read the last master is a race no test can
    // decide; what the run stored and what it says agree either way.
    EXPECT_GE(fingerprinted, 1);
    EXPECT_EQ(toast(), HealthRuns::checkMessage(int(fingerprinted)));
    // The duplicate search ran after the stop too.
    EXPECT_TRUE(screen->dupesChecked());
}

TEST_F(ToolsTest, AScreenBuiltAnewMidRunShowsTheRunAndCanStopIt) {
    const std::vector<Song> songs = addSongs(12);
    for (size_t i = 0; i < songs.size(); ++i)
        linkMaster(songs[i].id, master(QStringLiteral("m%1.wav").arg(i), 300 + 10 * double(i), 1.0));
    auto first = showTools();
    click(first->checkButton());
    ASSERT_TRUE(runs().checking());
    first.reset();  // the user leaves the section

    auto again = showTools();
    EXPECT_FALSE(again->checkButton()->isVisible());
    EXPECT_TRUE(again->stopButton()->isVisible());
    EXPECT_TRUE(again->progressBar()->isVisible());
    EXPECT_TRUE(again->progressLabel()->text().contains(" of 12: "));
    // A second start meanwhile does nothing.
    again->runCheck();
    click(again->stopButton());
    EXPECT_TRUE(runs().stopping());
    waitForCheck();
    EXPECT_TRUE(toast().startsWith("Checked "));
    EXPECT_TRUE(again->checkButton()->isVisible());
    EXPECT_FALSE(runs().busy());
}

TEST_F(ToolsTest, DuplicatesAreFoundOnDemandAndOpenOnlyExistingSongs) {
    const Song a = addSong("Same", [](Song& s) { s.audioSHA = QString(64, 'a'); });
    const Song b = addSong("Same Again", [](Song& s) { s.audioSHA = QString(64, 'a'); });
    auto screen = showTools();
    EXPECT_TRUE(screen->duplicateOpenButtons().isEmpty());
    EXPECT_FALSE(screen->noDuplicates()->isVisible());
    EXPECT_FALSE(screen->fingerprintHint()->isVisible());
    click(screen->findButton());
    ASSERT_EQ(screen->dupes().size(), 1u);
    EXPECT_EQ(screen->dupes()[0].reason, "Identical audio (same fingerprint, tags may differ)");
    const QList<LinkButton*> open = screen->duplicateOpenButtons();
    ASSERT_EQ(open.size(), 2);
    click(open[0]);
    EXPECT_EQ(state().section(), AppSection::library);
    EXPECT_EQ(state().detailTab(), DetailTab::tags);
    store().deleteSongs({b.id});
    state().setSection(AppSection::tools);
    click(open[1]);
    EXPECT_EQ(toast(), "That song no longer exists.");
    EXPECT_EQ(state().section(), AppSection::tools);
    Q_UNUSED(a);
}

TEST_F(ToolsTest, TheNextCodeFollowsThePrefixAsTyped) {
    addSong("One", [](Song& s) { s.isrc = QStringLiteral("US-ZK8-%1-00001").arg(yy()); });
    addSong("Seven", [](Song& s) { s.isrc = QStringLiteral("USZK8") + yy() + QStringLiteral("00007"); });
    addSong("Twin", [](Song& s) { s.isrc = QStringLiteral("usZK8") + yy() + QStringLiteral("00007"); });
    addSong("Bare");
    auto screen = showTools();
    EXPECT_EQ(screen->nextCodeTile()->value(), "—");
    EXPECT_EQ(screen->nextCodeTile()->detail(), "set your prefix");
    EXPECT_FALSE(screen->assignButton()->isEnabled());
    EXPECT_EQ(screen->missingIsrcTile()->value(), "1");
    EXPECT_EQ(screen->duplicatedTile()->value(), "1");

    QTest::keyClicks(screen->prefixField(), "us-zk8");
    EXPECT_EQ(screen->prefixField()->text(), "us-zk8");
    EXPECT_EQ(screen->nextCodeTile()->value(), QStringLiteral("US-ZK8-%1-00008").arg(yy()));
    EXPECT_EQ(screen->nextCodeTile()->detail(), "for this year");
    EXPECT_TRUE(screen->assignButton()->isEnabled());

    screen->prefixField()->clear();
    QTest::keyClicks(screen->prefixField(), "US-ZK");
    EXPECT_EQ(screen->nextCodeTile()->value(), "—");
    EXPECT_EQ(screen->nextCodeTile()->detail(), "for this year");
    // A prefix that is not five characters says so, not "Nothing to fill".
    services().expectConfirm(
        QStringLiteral("The ISRC prefix “US-ZK” must have 5 letters or digits: 2 for the country and 3 for the "
                       "registrant."),
        true);
    click(screen->assignButton());
    waitForRuns();
    services().verify();
}

TEST_F(ToolsTest, AssigningNumbersEachSongOnceAndADoublePressRunsOnce) {
    CatalogTools::setIsrcPrefix(QStringLiteral("USZK8"));
    addSong("A", [](Song& s) { s.dateReleased = Date::fromSeconds(1'740'000'000); });  // 2025
    addSong("B", [](Song& s) { s.dateReleased = Date::fromSeconds(1'741'000'000); });  // 2025
    addSong("Has one", [](Song& s) {
        s.isrc = QStringLiteral("USZK82500004");
        s.dateReleased = Date::fromSeconds(1'740'000'000);
    });
    auto screen = showTools();
    EXPECT_EQ(screen->assignButton()->text(), "Assign to All Songs Without One…");
    services().expectConfirm(QStringLiteral("Assign Next ISRCs for 2 songs?"), true);
    click(screen->assignButton());
    click(screen->assignButton());  // disabled while the first runs
    waitForRuns();
    services().verify();
    EXPECT_EQ(toast(), "Updated 2 songs. Undo it in Batch Edit ▸ History.");
    QStringList codes;
    for (const Song& song : store().songs()) codes << song.isrc;
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"US-ZK8-25-00005", "US-ZK8-25-00006", "USZK82500004"}));

    // Every song has one now: nothing to fill, no question.
    click(screen->assignButton());
    waitForRuns();
    EXPECT_EQ(toast(), "Nothing to fill: the files or tags don't have this information.");

    state().setSelectedSongIDs({store().songs().front().id});
    screen->refreshNow();
    EXPECT_EQ(screen->assignButton()->text(), "Assign to Selected Songs Without One…");
}

TEST_F(ToolsTest, ACodeTakenWhileTheQuestionWasOpenIsNotGivenTwice) {
    CatalogTools::setIsrcPrefix(QStringLiteral("USZK8"));
    const Song a = addSong("A", [](Song& s) { s.dateReleased = Date::fromSeconds(1'740'000'000); });
    const Song other = addSong("Other", [](Song& s) {
        s.isrc = QStringLiteral("USZK82500001");
        s.dateReleased = Date::fromSeconds(1'740'000'000);
    });
    auto screen = showTools();
    // While the question is open, another song takes the code the run planned.
    services().expectConfirm(QStringLiteral("Assign Next ISRCs for 1 song?"), true);
    Song taken = *store().song(other.id);
    click(screen->assignButton());
    taken.isrc = QStringLiteral("USZK82500002");
    store().save(taken);  // before the plan arrives: the plan was made from the older catalogue
    waitForRuns();
    services().verify();
    EXPECT_NE(CodeCheck::clean(store().song(a.id)->isrc), CodeCheck::clean(store().song(other.id)->isrc));
    EXPECT_FALSE(store().song(a.id)->isrc.isEmpty());
}

TEST_F(ToolsTest, ExportsCancelSaveAndReportAFailedWrite) {
    addSong("Night Drive");
    auto screen = showTools();
    const QList<NeonButton*> buttons = screen->exportButtons();
    ASSERT_EQ(buttons.size(), 7);
    EXPECT_EQ(buttons[2]->text(), "Loudness Report CSV…");
    const QString name = QStringLiteral("Cadenzo Loudness ") + app().actions().stamp() + ".csv";

    services().expectSave(name, std::nullopt);
    click(buttons[2]);
    EXPECT_TRUE(app().jobs().waitForAll());
    EXPECT_EQ(toast(), QString());
    EXPECT_TRUE(services().reveals.isEmpty());

    const QString renamed = dataFolder() + "/My loudness.csv";
    services().expectSave(name, renamed);
    click(buttons[2]);
    EXPECT_TRUE(app().jobs().waitForAll());
    EXPECT_EQ(toast(), "Saved My loudness.csv");
    EXPECT_EQ(services().reveals, QStringList{renamed});

    // A target that cannot be written (a folder stands at its name, which even the
    // superuser cannot replace with a file): an error toast, nothing revealed.
    const QString blocked = dataFolder() + "/Blocked.csv";
    QDir().mkpath(blocked + "/inside");
    services().expectSave(name, blocked);
    click(buttons[2]);
    EXPECT_TRUE(app().jobs().waitForAll());
    EXPECT_TRUE(toastIsError()) << toast().toStdString();
    EXPECT_EQ(services().reveals.size(), 1);
    EXPECT_TRUE(QFileInfo(blocked + "/inside").isDir());
}

TEST_F(ToolsTest, TagBackupsAreCountedOffTheMainThread) {
    auto screen = showTools();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->countingBackups(); }, 20000));
    EXPECT_TRUE(screen->backupLine()->text().startsWith("0 backups · "));
    click(screen->backupsFolderButton());
    ASSERT_EQ(services().urls.size(), 1);
    EXPECT_TRUE(services().urls[0].toLocalFile().endsWith("Tag Backups"));
}
