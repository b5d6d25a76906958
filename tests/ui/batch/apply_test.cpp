// Preview → apply → undo through the sheet on MP3 masters made at test time: independent
// readers see the change and the same audio, undo gives the bytes back; a file that cannot be
// written and a song edited after the batch are named in the log and in the notice. Also the
// history page and the log file's reveal, and a preview or an apply with no thread to be had.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "batch/batch_fixture.h"
#include "batch/batch_journal.h"
#include "batch/batch_log_text.h"
#include "model/fmt.h"
#include "store/catalog_store.h"
#include "store/health_cache.h"
#include "support/no_new_threads.h"
#include "support/temp_env.h"
#include "ui/batch/batch_history_page.h"
#include "ui/batch/batch_log_view.h"
#include "ui/batch/batch_preview_page.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/batch_sheet_text.h"
#include "ui/batch/job_gate.h"
#include "ui/batch/sheet_fixture.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/elided_note.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/ui_state.h"

namespace batchui {
namespace {

using Page = BatchEditSheet::Page;

class ApplyTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        media = testsupport::makeTempDir(QStringLiteral("media"));
    }

    // An MP3 master for a new song; skips the test without the tools.
    Song songWithMaster(const QString& title) {
        const QString path = batchtest::makeAudio(media, title + QStringLiteral(".mp3"), batchtest::Audio::mp3);
        if (path.isEmpty()) return {};
        return addSong(title, path);
    }

    size_t songsWithArtist(const QString& artist) {
        size_t count = 0;
        for (const Song& song : store().songs()) count += song.artist == artist ? 1 : 0;
        return count;
    }

    // Counts the turns of the event loop: a tick between two steps shows the window turned.
    struct TurnCounter {
        TurnCounter() {
            timer.setInterval(0);
            QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
            timer.start();
        }
        int ticks = 0;
        QTimer timer;
    };

    // Previews and applies the preset, waiting for the result.
    void applyPreset(BatchEditSheet& s, const BatchPreset& preset) {
        s.session().setPreset(preset);
        preview();
        s.session().apply();
        settle();
    }

    // A sheet showing the result of a batch of a new artist over `count` new songs, in the
    // catalogue only.
    BatchEditSheet& appliedToNewSongs(size_t count) {
        for (size_t i = 0; i < count; ++i) addSong(QStringLiteral("Song %1").arg(i));
        BatchEditSheet& s = open();
        BatchPreset preset = artistEverywhere("Batch Artist");
        preset.toFiles = false;
        applyPreset(s, preset);
        return s;
    }

    QString media;
};

TEST_F(ApplyTest, PreviewApplyAndUndoGiveTheFileBack) {
    const Song song = songWithMaster("Night Drive");
    if (song.id.isEmpty()) GTEST_SKIP() << "sox or lame missing";
    const QString path = store().masterAudio(song.id)->path;
    const QString original = media + QStringLiteral("/original.mp3");
    ASSERT_TRUE(QFile::copy(path, original));
    const QString digest = batchtest::audioDigest(path);

    BatchEditSheet& s = open({song.id});
    s.session().setPreset(artistEverywhere("Neon Ghost"));
    preview();
    BatchPreviewPage* page = s.previewPage();
    EXPECT_EQ(page->tile(0)->value(), "1");
    EXPECT_EQ(page->tile(0)->detail(), "of 1 checked");
    EXPECT_EQ(page->tile(1)->value(), "1");
    EXPECT_EQ(page->tile(2)->value(), "1");
    EXPECT_EQ(page->tile(3)->value(), "0");
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_FALSE(s.session().rows()[0].tags.isEmpty());
    EXPECT_TRUE(batchtest::sameBytes(path, original)) << "previewing writes nothing";

    s.session().apply();
    settle();
    ASSERT_TRUE(s.session().result());
    EXPECT_EQ(toast(), "Batch “Batch edit” applied — 1 catalog record, 1 file. Undo any time.");
    EXPECT_EQ(batchtest::mutagenTags(path)["artist"], "Neon Ghost");
    EXPECT_EQ(batchtest::audioDigest(path), digest);
    EXPECT_EQ(store().song(song.id)->artist, "Neon Ghost");
    BatchResultPage* result = s.resultPage();
    EXPECT_TRUE(result->undoButton()->isVisible());
    EXPECT_FALSE(result->progressBar()->isVisible());
    EXPECT_TRUE(result->logView()->shownText().contains(QStringLiteral("✓ File")));

    // The log file is revealed in the file manager.
    s.session().revealLog(*s.session().result());
    ASSERT_EQ(services().reveals.size(), 1);
    EXPECT_TRUE(services().reveals[0].endsWith(s.session().result()->id + QStringLiteral(".txt")));

    services().expectConfirm("Undo “Batch edit”?", true);
    result->undoButton()->click();
    settle();
    EXPECT_EQ(services().alerts.last().informative,
              "1 catalog record goes back to its earlier values and 1 file gets its earlier tags back (the "
              "audio is checked first).");
    EXPECT_EQ(toast(), "Undid “Batch edit”.");
    EXPECT_TRUE(batchtest::sameBytes(path, original));
    EXPECT_EQ(store().song(song.id)->artist, "Someone");
    EXPECT_EQ(s.session().page(), Page::result);
    EXPECT_TRUE(result->undonePill()->isVisible());
    EXPECT_FALSE(result->undoButton()->isVisible());

    // The history lists it as undone, without an Undo button.
    s.historyButton()->click();
    ASSERT_EQ(s.historyPage()->cards().size(), 1);
    QWidget* card = s.historyPage()->cards()[0];
    EXPECT_FALSE(card->findChild<NeonButton*>(QStringLiteral("undo")));
    card->findChild<QPushButton*>(QStringLiteral("log"))->click();
    EXPECT_EQ(s.session().page(), Page::result);
}

TEST_F(ApplyTest, AFileThatCannotBeWrittenIsAnErrorNotASuccess) {
    const Song good = songWithMaster("Good");
    const Song bad = songWithMaster("Bad");
    if (good.id.isEmpty()) GTEST_SKIP() << "sox or lame missing";
    BatchEditSheet& s = open({good.id, bad.id});
    s.session().setPreset(artistEverywhere("Neon Ghost"));
    preview();
    ASSERT_EQ(s.session().changingCount(), 2u);
    // The file goes away between the preview and the apply (the tests run as any user,
    // so taking away write permission would not stop root).
    ASSERT_TRUE(QFile::remove(store().masterAudio(bad.id)->path));

    s.session().apply();
    settle();
    ASSERT_TRUE(s.session().result());
    EXPECT_EQ(s.session().result()->outline.failures, 1);
    EXPECT_TRUE(toast().contains(QStringLiteral("with 1 error — see the log"))) << toast().toStdString();
    EXPECT_FALSE(toast().contains(QStringLiteral("Undo any time")));
    EXPECT_EQ(batchtest::mutagenTags(store().masterAudio(good.id)->path)["artist"], "Neon Ghost");
}

TEST_F(ApplyTest, ACustomTagNameTheContainerCannotHoldIsAnErrorForThatFile) {
    const Song song = songWithMaster("Custom");
    if (song.id.isEmpty()) GTEST_SKIP() << "sox or lame missing";
    const QString path = store().masterAudio(song.id)->path;
    const QString original = media + QStringLiteral("/original.mp3");
    ASSERT_TRUE(QFile::copy(path, original));
    BatchEditSheet& s = open({song.id});
    BatchPreset preset = artistEverywhere("Neon Ghost");
    preset.toCatalog = false;
    preset.custom[QStringLiteral("BAD\u0001NAME")] = QStringLiteral("x");
    applyPreset(s, preset);
    ASSERT_TRUE(s.session().result());
    EXPECT_EQ(s.session().result()->outline.failures, 1);
    EXPECT_TRUE(s.session().result()->filesWritten.isEmpty());
    EXPECT_TRUE(batchtest::sameBytes(path, original)) << "nothing of the edit is written";
    EXPECT_TRUE(toast().endsWith(QStringLiteral("with 1 error — see the log."))) << toast().toStdString();
}

TEST_F(ApplyTest, UndoOfAnOlderBatchKeepsANewerEdit) {
    const Song song = addSong("Catalog only");
    BatchEditSheet& s = open({song.id});
    BatchPreset preset = artistEverywhere("Batch Artist");
    preset.values["genre"] = "Batch Genre";
    preset.toFiles = false;
    applyPreset(s, preset);
    ASSERT_TRUE(s.session().result());
    const BatchSummary applied = *s.session().result();

    // The user changes the artist afterwards; undo puts back only the genre.
    Song later = *store().song(song.id);
    later.artist = "Later Artist";
    store().save(later);
    services().expectConfirm("Undo “Batch edit”?", true);
    s.session().undo(applied);
    settle();
    EXPECT_EQ(store().song(song.id)->artist, "Later Artist");
    EXPECT_EQ(store().song(song.id)->genre, song.genre);
    EXPECT_EQ(toast(), "Undid “Batch edit” with 1 error — see the log.");
    EXPECT_TRUE(s.resultPage()->logView()->shownText().contains(QStringLiteral("✗ Catalog")));

    // A cancelled question changes nothing.
    services().expectConfirm("Undo “Batch edit”?", false);
    s.session().undo(*s.session().result());
    EXPECT_FALSE(s.session().working());
}

// The undo of a batch keeps the window turning: the catalogue's changes reach the main thread
// in several short steps with a timer's ticks between them. Stop, pressed as the first step
// lands, ends it there: the songs put back stay put back, the others keep the batch's values,
// the log and the notice say how far it got, and the next undo puts back the rest.
TEST_F(ApplyTest, AnUndoRunsInShortStepsAndStopsWhereTheUserSays) {
    constexpr size_t kSongs = 300;
    BatchEditSheet& s = appliedToNewSongs(kSongs);
    ASSERT_TRUE(s.session().result());
    BatchResultPage* result = s.resultPage();
    const auto songsBack = [&] { return songsWithArtist(QStringLiteral("Someone")); };
    TurnCounter turns;
    const int& ticks = turns.ticks;
    std::vector<int> ticksAtChange;
    bool stopAtChange = true;
    QObject::connect(&store(), &CatalogStore::changed, result, [&] {
        if (s.session().run() != BatchSession::Run::undoing) return;
        ticksAtChange.push_back(ticks);
        if (!std::exchange(stopAtChange, false)) return;
        ASSERT_TRUE(result->stopButton()->isVisible());
        QTest::mouseClick(result->stopButton(), Qt::LeftButton);
    });

    services().expectConfirm("Undo “Batch edit”?", true);
    QTest::mouseClick(result->undoButton(), Qt::LeftButton);
    settle();
    const size_t back = songsBack();
    ASSERT_GT(back, 0u);
    ASSERT_LT(back, kSongs) << "stopped before the last step";
    EXPECT_EQ(toast(), BatchSheetText::undoStoppedNotice("Batch edit", back, kSongs, 0, 0));
    EXPECT_TRUE(result->logView()->shownText().contains(BatchLogText::stopped(back, kSongs)));
    EXPECT_TRUE(result->undoButton()->isVisible());
    EXPECT_FALSE(result->undonePill()->isVisible());
    const std::optional<BatchRecord> stopped = s.session().batchLog().load(s.session().result()->id);
    ASSERT_TRUE(stopped && stopped->undoLeft);
    EXPECT_EQ(size_t(stopped->undoLeft->songIDs.size()), kSongs - back);

    // The next undo does the rest, turn by turn, and asks for only that.
    ticksAtChange.clear();
    services().expectConfirm("Undo “Batch edit”?", true);
    QTest::mouseClick(result->undoButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(services().alerts.last().informative,
              Fmt::number(std::int64_t(kSongs - back)) + " catalog records go back to their earlier values.");
    EXPECT_EQ(songsBack(), kSongs);
    EXPECT_EQ(toast(), "Undid “Batch edit”.");
    EXPECT_TRUE(result->undonePill()->isVisible());
    ASSERT_GE(ticksAtChange.size(), 2u) << "the songs came back in more than one step";
    for (size_t i = 1; i < ticksAtChange.size(); ++i)
        EXPECT_GT(ticksAtChange[i], ticksAtChange[i - 1]) << "the timer ticked between steps " << i - 1 << " and " << i;
}

// A step of an apply or an undo works out the health of the songs it changed itself, so that
// the step's size counts that work: the window, reading the health at any turn between two
// steps, finds none left to do (it would do it there, for a whole step's songs at once).
TEST_F(ApplyTest, EachStepWorksOutTheHealthOfTheSongsItChanged) {
    constexpr size_t kSongs = 1000;
    for (size_t i = 0; i < kSongs; ++i) addSong(QStringLiteral("Song %1").arg(i));
    std::atomic<size_t> judged = 0;  // the songs the rules looked at
    HealthCache::Rules rules;
    rules.issues = [&judged](const Song&, const CatalogReader&) {
        ++judged;
        return HealthIssues{};
    };
    store().health().setRules(rules);
    store().health().summaries();  // the whole catalogue's results at hand, as the window keeps them
    BatchEditSheet& s = open();
    size_t steps = 0;
    QObject::connect(&store(), &CatalogStore::changed, s.resultPage(), [&] { steps += s.session().working(); });
    size_t judgedBetweenSteps = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (!s.session().working()) return;
        const size_t before = judged;
        store().health().summaries();
        judgedBetweenSteps += judged - before;
    });
    turns.start();

    BatchPreset preset = artistEverywhere("Batch Artist");
    preset.toFiles = false;
    s.session().setPreset(preset);
    preview();
    const size_t beforeApply = judged;
    QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(songsWithArtist("Batch Artist"), kSongs);
    services().expectConfirm("Undo “Batch edit”?", true);
    QTest::mouseClick(s.resultPage()->undoButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(songsWithArtist("Someone"), kSongs);
    EXPECT_GE(steps, 4u) << "the apply and the undo changed the songs in several steps each";
    EXPECT_EQ(judgedBetweenSteps, 0u);
    EXPECT_GE(judged - beforeApply, 2 * kSongs) << "each song's health was worked out after the apply and the undo";
}

// Stop, pressed as soon as an undo starts, ends it while it still reads the batch's record:
// nothing is put back, the record stays as it was, with no line of an undo and nothing left
// for a next one, and the notice says it stopped before the first song; the next undo puts
// everything back.
TEST_F(ApplyTest, AnUndoStoppedWhileItReadsTheRecordChangesNothing) {
    constexpr size_t kSongs = 300;
    BatchEditSheet& s = appliedToNewSongs(kSongs);
    ASSERT_TRUE(s.session().result());
    const QString id = s.session().result()->id;
    const std::optional<BatchRecord> applied = s.session().batchLog().load(id);
    ASSERT_TRUE(applied);
    BatchResultPage* result = s.resultPage();

    {
        // The undo's job is held before it reads the record, as a slow disk would hold it, so
        // Stop arrives while the record is still being read however busy the machine is.
        JobGate gate(app().jobs(), QStringLiteral("Undoing"));
        services().expectConfirm("Undo “Batch edit”?", true);
        QTest::mouseClick(result->undoButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.holding(); }, 10'000));
        ASSERT_TRUE(result->stopButton()->isVisible());
        QTest::mouseClick(result->stopButton(), Qt::LeftButton);
        gate.release();
        settle();
    }
    EXPECT_EQ(toast(), BatchSheetText::undoStoppedNotice("Batch edit", 0, kSongs, 0, 0));
    for (const Song& song : store().songs()) EXPECT_EQ(song.artist, "Batch Artist") << song.title.toStdString();
    EXPECT_EQ(s.session().batchLog().load(id), applied) << "the record is as the batch left it";
    EXPECT_TRUE(result->undoButton()->isVisible());

    services().expectConfirm("Undo “Batch edit”?", true);
    QTest::mouseClick(result->undoButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(toast(), "Undid “Batch edit”.");
    for (const Song& song : store().songs()) EXPECT_EQ(song.artist, "Someone") << song.title.toStdString();
}

// An undo shows how far it is from its start: while it reads the batch's record, with the
// number of songs, and the bar moves before the first song goes back.
TEST_F(ApplyTest, AnUndoShowsItsProgressBeforeTheFirstSongGoesBack) {
    constexpr size_t kSongs = 300;
    BatchEditSheet& s = appliedToNewSongs(kSongs);
    ASSERT_TRUE(s.session().result());
    BatchResultPage* result = s.resultPage();

    struct Shown {
        QString label;
        int bar;
    };
    std::vector<Shown> shown;
    QObject::connect(&s.session(), &BatchSession::progressChanged, result, [&] {
        if (s.session().run() == BatchSession::Run::undoing)
            shown.push_back({result->progressLabel()->fullText(), result->progressBar()->value()});
    });
    std::optional<size_t> shownBeforeTheFirstSong;
    QObject::connect(&store(), &CatalogStore::changed, result, [&] {
        if (s.session().run() == BatchSession::Run::undoing && !shownBeforeTheFirstSong)
            shownBeforeTheFirstSong = shown.size();
    });
    services().expectConfirm("Undo “Batch edit”?", true);
    QTest::mouseClick(result->undoButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(toast(), "Undid “Batch edit”.");
    ASSERT_TRUE(shownBeforeTheFirstSong);
    ASSERT_GE(*shownBeforeTheFirstSong, 2u);
    EXPECT_EQ(shown.front().label, "Undoing “Batch edit”: reading its log (300 songs)…");
    const Shown& last = shown[*shownBeforeTheFirstSong - 1];
    EXPECT_GT(last.bar, 0) << last.label.toStdString();
    EXPECT_EQ(last.label, "Undoing “Batch edit”: 0 of 300 songs");
}

// The apply of a large batch keeps the window turning, as the undo does: the songs change in
// several steps, each its own notice of the store with a timer's ticks between them, none
// holding as much as half of them, and the bar moves before the last. Stop, pressed as a step
// lands, ends it there, also in the middle of a group of rows: the songs changed stay changed,
// the others as they were, and the log and the record say how far it got; the next apply
// changes the rest.
//
// A step that takes longer than two frames halves the next; the first step is as large as the
// smallest group. So that Stop lands within a group, each step before it is made slow, and
// Stop is pressed in the first step smaller than the first: its group has rows left.
TEST_F(ApplyTest, AnApplyOfALargeBatchLetsTheWindowTurnAndStops) {
    constexpr size_t kSongs = 3000;
    for (size_t i = 0; i < kSongs; ++i) addSong(QStringLiteral("Song %1").arg(i));
    BatchEditSheet& s = open();
    BatchPreset preset = artistEverywhere("Batch Artist");
    preset.toFiles = false;
    BatchResultPage* result = s.resultPage();
    const auto songsChanged = [&] { return songsWithArtist(QStringLiteral("Batch Artist")); };
    TurnCounter turns;
    const int& ticks = turns.ticks;

    for (const bool stopWithinAGroup : {true, false}) {
        SCOPED_TRACE(stopWithinAGroup ? "stopped" : "whole");
        struct Step {
            int ticks;
            size_t songs;  // changed by then
            int bar;
        };
        std::vector<Step> steps;
        std::optional<size_t> stoppedIn;  // the step Stop was pressed in
        const size_t before = songsChanged();
        const size_t batch = kSongs - before;
        const QMetaObject::Connection noticed = QObject::connect(&store(), &CatalogStore::changed, result, [&] {
            if (s.session().run() != BatchSession::Run::applying) return;
            steps.push_back({ticks, songsChanged() - before, result->progressBar()->value()});
            if (!stopWithinAGroup || stoppedIn) return;
            const size_t last = steps.size() - 1;
            if (last > 0 && steps[last].songs - steps[last - 1].songs < steps.front().songs) {
                ASSERT_TRUE(result->stopButton()->isVisible());
                stoppedIn = last;
                QTest::mouseClick(result->stopButton(), Qt::LeftButton);
                return;
            }
            QThread::msleep(40);  // longer than two frames
        });
        s.session().setPreset(preset);
        preview();
        ASSERT_EQ(s.session().changingCount(), batch);
        QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
        settle();
        QObject::disconnect(noticed);
        ASSERT_TRUE(s.session().result());
        const size_t changed = songsChanged() - before;
        const std::optional<BatchRecord> record = s.session().batchLog().load(s.session().result()->id);
        ASSERT_TRUE(record);
        EXPECT_EQ(size_t(record->songsBefore.size()), changed);
        EXPECT_FALSE(QFileInfo::exists(s.session().batchLog().journalFile(record->id)));
        ASSERT_GE(steps.size(), 1u);
        EXPECT_EQ(steps.back().songs, changed);
        if (stopWithinAGroup) {
            ASSERT_TRUE(stoppedIn) << "no step was smaller than the first";
            EXPECT_EQ(steps.size(), *stoppedIn + 1) << "a step ran after the one Stop was pressed in";
            EXPECT_EQ(changed, steps[*stoppedIn].songs) << "Stop ends the apply with the step it was pressed in";
            ASSERT_GT(changed, 0u);
            ASSERT_LT(changed, batch) << "stopped before the last step";
            EXPECT_TRUE(result->logView()->shownText().contains(BatchLogText::stopped(changed, batch)));
            // The line under the title says so too, not "Done."
            EXPECT_EQ(s.subtitleLabel()->text(),
                      "Stopped after " + Fmt::number(std::int64_t(changed)) + " of " +
                          Fmt::number(std::int64_t(batch)) +
                          " songs. Every change it made is in the log, and the batch can be undone.");
            continue;
        }
        EXPECT_EQ(changed, batch);
        EXPECT_EQ(toast(), QString("Batch “Batch edit” applied — %1 catalog records, 0 files. Undo any time.")
                               .arg(Fmt::number(std::int64_t(batch))));
        ASSERT_GE(steps.size(), 3u) << "the songs changed in several steps";
        size_t largest = steps.front().songs;
        for (size_t i = 1; i < steps.size(); ++i) {
            EXPECT_GT(steps[i].ticks, steps[i - 1].ticks) << "the timer ticked between steps " << i - 1 << " and " << i;
            largest = std::max(largest, steps[i].songs - steps[i - 1].songs);
        }
        EXPECT_LT(largest, batch / 2) << "the largest step";
        EXPECT_GT(steps.back().bar, 0) << "the bar moved before the last step";
    }
}

TEST_F(ApplyTest, HistoryStartsEmptyAndLogFilesAreFoundOnlyByTheirId) {
    BatchEditSheet& s = open();
    s.session().showHistory();
    EXPECT_TRUE(s.historyPage()->emptyLine()->isVisible());
    EXPECT_TRUE(s.historyPage()->cards().isEmpty());
    EXPECT_EQ(s.session().page(), Page::history);
    EXPECT_TRUE(s.backButton()->isVisible());
    EXPECT_FALSE(s.primaryButton()->isVisible());

    BatchSummary forged;
    forged.id = QStringLiteral("../../etc/passwd");
    s.session().revealLog(forged);
    forged.id = QStringLiteral("batch-1700000000-ABCDEF");  // well formed, no file
    s.session().revealLog(forged);
    EXPECT_EQ(services().beeps, 2);
    EXPECT_TRUE(services().reveals.isEmpty());
}

// The log shows the record's lines, each in its colour; lines the user selects are copied
// whole, in order.
TEST_F(ApplyTest, TheLogShowsTheRecordsLinesAndCopiesTheSelectedOnes) {
    BatchEditSheet& s = open();
    BatchSummary record;
    record.id = QStringLiteral("batch-1700000000-ABCDEF");
    record.name = QStringLiteral("Colours");
    const QStringList lines = {QStringLiteral("Batch “Colours”"), QStringLiteral("✓ Catalog · A: Genre"),
                               QStringLiteral("✗ File · b.mp3: the file could not be read")};
    record.log = BatchLogLines(lines);
    s.session().showLog(record);
    QTest::qWait(0);
    BatchLogView* log = s.resultPage()->logView();
    ASSERT_TRUE(log->isVisible());
    EXPECT_EQ(log->shownText(), lines.join(QLatin1Char('\n')));
    const Theme& theme = UIState::shared().theme();
    const QAbstractItemModel& shown = *log->model();
    EXPECT_EQ(shown.data(shown.index(0, 0), Qt::ForegroundRole).value<QColor>(), theme.text2);
    EXPECT_EQ(shown.data(shown.index(1, 0), Qt::ForegroundRole).value<QColor>(), theme.text);
    EXPECT_EQ(shown.data(shown.index(2, 0), Qt::ForegroundRole).value<QColor>(), Theme::danger());

    QGuiApplication::clipboard()->clear();
    const auto centre = [&](int row) { return log->visualRect(shown.index(row, 0)).center(); };
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, centre(2));
    QTest::mouseClick(log->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(1));
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.mid(1).join(QLatin1Char('\n')));
}

// A batch cut short (its record has no finishing line, and no batch runs it) is shown as
// interrupted: in its history card and over its log.
TEST_F(ApplyTest, ABatchCutShortShowsAsInterrupted) {
    const Song song = addSong("Cut");
    BatchRecord cut;
    cut.date = Date::now();
    cut.id = BatchRecords::makeBatchID(cut.date);
    cut.name = QStringLiteral("Cut short");
    cut.songsBefore = {song};
    cut.log = {QStringLiteral("Batch “Cut short” — today — 2 songs"), QStringLiteral("✓ Catalog · Cut: Artist")};
    BatchEditSheet& s = open();
    ASSERT_TRUE(s.session().batchLog().save(cut));

    QTest::mouseClick(s.historyButton(), Qt::LeftButton);
    ASSERT_EQ(s.historyPage()->cards().size(), 1);
    QWidget* card = s.historyPage()->cards().front();
    const QList<ElidedNote*> notes = card->findChildren<ElidedNote*>();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes[1]->fullText().endsWith(" · 1 catalog record · 0 files · interrupted"))
        << notes[1]->fullText().toStdString();

    auto* logButton = card->findChild<QPushButton*>(QStringLiteral("log"));
    ASSERT_TRUE(logButton);
    QTest::mouseClick(logButton, Qt::LeftButton);
    EXPECT_EQ(s.session().page(), Page::result);
    EXPECT_EQ(s.subtitleLabel()->text(),
              "Interrupted. The batch was cut short; the log shows what it changed, and that can be undone.");
    EXPECT_TRUE(s.resultPage()->logView()->shownText().contains("✗ Interrupted: the batch was cut short"));
    EXPECT_TRUE(s.resultPage()->undoButton()->isVisible());
}

// A record that cannot be read (a damaged line in its later changes) has its card in the
// history, saying so and why, with neither a log nor an undo; the records beside it are shown
// as ever.
TEST_F(ApplyTest, ARecordThatCannotBeReadIsNamedInTheHistory) {
    BatchEditSheet& s = open();
    const BatchLog& log = s.session().batchLog();
    BatchRecord damaged;
    damaged.date = Date::now();
    damaged.id = BatchRecords::makeBatchID(damaged.date);
    damaged.name = QStringLiteral("Damaged");
    ASSERT_TRUE(log.save(damaged));
    {
        QFile parts(log.partsFile(damaged.id));
        ASSERT_TRUE(parts.open(QIODevice::WriteOnly));
        parts.write("{\"songs\": 7}\n");
    }
    BatchRecord fine = damaged;
    fine.id = BatchRecords::makeBatchID(Date{damaged.date.secondsSince1970 - 60});
    fine.date = Date{damaged.date.secondsSince1970 - 60};
    fine.name = QStringLiteral("Fine");
    ASSERT_TRUE(log.save(fine));

    QTest::mouseClick(s.historyButton(), Qt::LeftButton);
    ASSERT_EQ(s.historyPage()->cards().size(), 2);
    EXPECT_FALSE(s.historyPage()->emptyLine()->isVisible());
    QWidget* card = s.historyPage()->cards().front();
    EXPECT_EQ(card->objectName(), damaged.id);
    const QList<ElidedNote*> notes = card->findChildren<ElidedNote*>();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0]->fullText(), "Damaged");
    EXPECT_TRUE(notes[1]->fullText().endsWith(" · can't be read, so it can't be undone"))
        << notes[1]->fullText().toStdString();
    auto* why = card->findChild<NoteLabel*>(QStringLiteral("unreadable"));
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text(), BatchLogText::partDamaged(1));
    EXPECT_FALSE(card->findChild<QAbstractButton*>(QStringLiteral("log")));
    EXPECT_FALSE(card->findChild<QAbstractButton*>(QStringLiteral("undo")));
    EXPECT_TRUE(s.historyPage()->cards()[1]->findChild<QAbstractButton*>(QStringLiteral("undo")));
}

// At start, a batch whose journal outlived it (killed while it wrote) is recorded with the
// files its journal names and marked interrupted, its journal goes, and a notice says so.
TEST_F(ApplyTest, AtStartABatchCutShortIsRecordedWithItsJournal) {
    const Song song = songWithMaster("Killed");
    if (song.id.isEmpty()) GTEST_SKIP() << "sox or lame missing";
    const QString path = store().masterAudio(song.id)->path;
    const BatchLog log = BatchLog::inDataFolder(store().folder());
    BatchRecord cut;
    cut.date = Date::now();
    cut.id = BatchRecords::makeBatchID(cut.date);
    cut.name = QStringLiteral("Killed");
    cut.log = {QStringLiteral("Batch “Killed” — today — 1 song")};
    ASSERT_TRUE(log.save(cut));
    BatchJournal(log.journalFile(cut.id)).append({{QStringLiteral("backup-1"), path}});

    BatchEditUI::install(app());
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast().startsWith("A batch was cut short"); }, 30000))
        << toast().toStdString();
    EXPECT_FALSE(QFileInfo::exists(log.journalFile(cut.id)));
    const auto record = log.loadAsSaved(cut.id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->filesWritten, QStringList{path});
    EXPECT_TRUE(BatchLogText::wasInterrupted(record->log));
}

// The sheet on a machine out of threads: a preview or an apply that cannot start leaves the
// sheet as the user had it (the choices, the preview's rows) and says what did not start and why.
constexpr char kNoThreadWhy[] = ": the system let Cadenzo start no more threads, so it changed nothing.";

TEST_F(ApplyTest, WithNoThreadToBeHadPreviewAndApplyKeepTheSheetAsItWasAndSayWhy) {
    const Song song = addSong(QStringLiteral("Night Drive"));
    BatchEditSheet& s = open({song.id});
    BatchPreset preset = artistEverywhere("Neon Ghost");
    preset.toFiles = false;
    s.session().setPreset(preset);

    {
        app().jobs().waitForAll();
        const testsupport::NoNewThreads none;
        QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(s.session().page(), Page::edit);
        EXPECT_EQ(s.session().preset().values.at("artist"), "Neon Ghost");
        EXPECT_TRUE(toastIsError());
        EXPECT_TRUE(toast().startsWith(QStringLiteral("Couldn't start planning the batch") + kNoThreadWhy))
            << toast().toStdString();
        EXPECT_TRUE(s.primaryButton()->isEnabled());
    }

    QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(s.session().page(), Page::preview);
    ASSERT_EQ(s.session().changingCount(), 1u);

    {
        app().jobs().waitForAll();
        const testsupport::NoNewThreads none;
        services().expectConfirm("The batch wasn't applied.", true);
        QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
        settle();
        services().verify();
        ASSERT_FALSE(services().alerts.isEmpty());
        EXPECT_TRUE(services().alerts.last().informative.startsWith(
            QStringLiteral("Couldn't start applying “Batch edit”") + kNoThreadWhy))
            << services().alerts.last().informative.toStdString();
        EXPECT_EQ(s.session().page(), Page::preview);
        EXPECT_EQ(s.session().changingCount(), 1u) << "the preview's rows came back";
        EXPECT_EQ(s.previewPage()->model()->rowCount(), 1);
        EXPECT_EQ(store().song(song.id)->artist, "Someone");
        EXPECT_TRUE(s.primaryButton()->isEnabled());
    }

    // The preview kept is the one applied once threads can be had again.
    QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store().song(song.id)->artist, "Neon Ghost");
}

}  // namespace
}  // namespace batchui
