// A random user on the whole program, from a seed: clicks, double and right clicks on the
// controls of the window in front (buttons, check boxes, cards, rows, tabs, combo box items,
// menu items), typing into fields, keys and shortcuts, wheel turns, drags, resizes and other
// windows, over each sidebar section about equally, with every question answered yes or no
// and every file panel answered with a real file (RandomFiles). It runs on the sample
// catalogue with real masters and on one of about a thousand songs.
//
// Nothing may crash or trip a sanitizer, no dialog may block the window, no action's jobs
// may hang, and no song may go that the user did not agree to lose: a song may only go after
// a yes to deleting it, to erasing the catalogue or to restoring a backup. At the end the
// catalogue on disk passes SQLite's integrity check and holds exactly the songs the program
// showed.
//
// The user does not always wait for what an action started: the work of imports, scans,
// batch edits and their undos, Copyright Prep's plans and folder, backups and restores is
// held while the user goes on (Stop, another section, the sheet closed, a zoom step, or
// anything at hand), and now and then the user takes up an errand (a batch edit applied and
// undone, Copyright Prep's folder exported, a sheet imported, a folder scanned, a backup
// made). Each case prints what it reached: the actions per section, the windows, the controls
// pressed, the jobs the program started and how many gestures went in while a job ran, of
// which there must be a quarter at least.
//
// A short run per case in the usual build, a long one per case in the sanitizer build (see
// the CMake file); CADENZO_RANDOM_ACTIONS sets another count. A failure, a crash
// or a hang prints the seed, how to repeat it and the last actions, the one under way last.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTest>
#include <iostream>
#include <memory>
#include <random>

#include "action_log.h"
#include "app/app_shell.h"
#include "app/commands.h"
#include "app/core/song_selection.h"
#include "app/main_window.h"
#include "program/program_interface.h"
#include "random_actor.h"
#include "random_files.h"
#include "random_services.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "store/statement.h"
#include "support/temp_env.h"
#include "ui/kit/audio_output.h"
#include "whole_window.h"

namespace {

enum class Catalogue { sample, thousand };

struct RandomCase {
    Catalogue catalogue;
    std::uint64_t seed;
};

std::string caseName(const ::testing::TestParamInfo<RandomCase>& info) {
    return (info.param.catalogue == Catalogue::sample ? "sample_seed" : "thousand_seed") +
           std::to_string(info.param.seed);
}

int actionsPerCase() {
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("CADENZO_RANDOM_ACTIONS", &ok);
    return ok && count > 0 ? count : CADENZO_RANDOM_ACTIONS_PER_CASE;
}

QSet<QString> songIds(const CatalogStore& store) {
    QSet<QString> ids;
    for (const Song& song : store.songs()) ids.insert(song.id);
    return ids;
}

class RandomActions : public ::testing::TestWithParam<RandomCase> {
protected:
    void SetUp() override {
        QSettings().clear();
        random_.seed(GetParam().seed);
        folder_ = testsupport::makeTempDir(QStringLiteral("random-actions"));
        auto services = std::make_unique<RandomServices>(random_);
        services_ = services.get();
        services->accepted = [this](const Alert& alert) { allowLosses(alert); };
        AppShell::Options options;
        options.services = std::move(services);
        options.dataFolder = folder_ + QStringLiteral("/data");
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock_);
        app_ = std::make_unique<AppShell>(std::move(options));
        ProgramInterface::install(*app_);
        if (GetParam().catalogue == Catalogue::sample)
            WholeWindow::addSampleCatalogueWithMasters(app_->store(), folder_ + QStringLiteral("/linked"));
        else
            RandomCatalogues::addThousandSongs(app_->store(), folder_ + QStringLiteral("/media"));
        files_ = std::make_unique<RandomFiles>(app_->store(), folder_ + QStringLiteral("/files"));
        services_->use(*files_);

        window_ = std::make_unique<MainWindow>(*app_);
        // Quitting would end the run, not test it.
        window_->commands().action(Commands::Id::quit)->setVisible(false);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    void TearDown() override {
        ActionLog::end();
        window_.reset();
        app_.reset();
    }

    // A yes to deleting the selection, to erasing everything or to restoring a backup lets
    // those songs go.
    void allowLosses(const Alert& alert) {
        if (alert.message == QLatin1String("Erase the entire catalog?") ||
            alert.message.startsWith(QStringLiteral("Restore “")))
            mayGo_ += songIds(app_->store());
        else if (window_ && alert.message == window_->deleteTitle())
            mayGo_ += app_->selection().ids();
    }

    // The songs gone since `before` that no yes allowed to go.
    QStringList lostSince(const QSet<QString>& before, const QSet<QString>& now) const {
        QStringList lost;
        for (const QString& id : before)
            if (!now.contains(id) && !mayGo_.contains(id)) lost << id;
        return lost;
    }

    std::mt19937_64 random_;
    QString folder_;
    FakeClock clock_;
    RandomServices* services_ = nullptr;
    std::unique_ptr<AppShell> app_;
    std::unique_ptr<RandomFiles> files_;
    std::unique_ptr<MainWindow> window_;
    QSet<QString> mayGo_;
};

TEST_P(RandomActions, KeepEverySongTheUserDidNotLetGo) {
    const int count = actionsPerCase();
    const std::string name = caseName({GetParam(), 0});
    ActionLog::begin(QStringLiteral("RandomActions, ") + QString::fromStdString(name) + QStringLiteral(", ") +
                     QString::number(count) + QStringLiteral(" actions; repeat with: CADENZO_RANDOM_ACTIONS=") +
                     QString::number(count) + QStringLiteral(" ctest -R 'RandomActions/.*") +
                     QString::fromStdString(name) + QStringLiteral("$'"));
    RandomActor actor(*window_, *app_, random_, {.restlessSeed = GetParam().seed});
    QSet<QString> songs = songIds(app_->store());
    const auto record = [&actor] {
        return "actions per section: " + actor.visits().toStdString() + "\n" + ActionLog::recent().toStdString();
    };
    for (int action = 1; action <= count; ++action) {
        actor.act(action);
        // What a yes let go has gone once the action's jobs have ended; it may go later when
        // the next action did not wait for them.
        const QSet<QString> now = songIds(app_->store());
        const QStringList lost = lostSince(songs, now);
        ASSERT_TRUE(lost.isEmpty()) << "songs gone that the user did not let go: "
                                    << lost.join(QStringLiteral(", ")).toStdString() << "\n"
                                    << record();
        ASSERT_TRUE(actor.faults().isEmpty()) << actor.faults().join(QLatin1Char('\n')).toStdString() << "\n"
                                              << record();
        songs = now;
        if (actor.settled()) mayGo_.clear();
    }
    actor.settle();
    std::cout << "[ sections ] " << actor.visits().toStdString() << std::endl;
    for (const QString& line : actor.coverage().lines())
        std::cout << "[ reached  ] " << line.toStdString() << std::endl;
    // Every section had a fair share of the actions (at least half of an even share), and a
    // quarter of the gestures at least went in while a job ran.
    if (count >= 80) {
        EXPECT_GE(actor.coverage().shareWhileJobsRan(), 0.25) << record();
        for (const AppSection section : kAllAppSections) {
            EXPECT_GE(actor.visitsTo(section), count / int(kAllAppSections.size()) / 2)
                << appSectionTitle(section).toStdString() << "\n"
                << record();
        }
    }

    // Closing writes what the inspector still holds; then the catalogue is put away.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window_.get() && top->isVisible()) top->close();
    window_->close();
    app_->stopBackgroundWork();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QSet<QString> shown = songIds(app_->store());
    EXPECT_TRUE(lostSince(songs, shown).isEmpty()) << record();
    const QString dataFolder = app_->store().folder();
    window_.reset();
    app_.reset();

    {
        SQLiteDB db(dataFolder + QStringLiteral("/Cadenzo.sqlite"));
        Statement check = db.prepare("PRAGMA integrity_check;");
        ASSERT_EQ(check.step(), SQLITE_ROW);
        EXPECT_EQ(check.columnText(0), QStringLiteral("ok")) << record();
    }
    const CatalogStore reopened(dataFolder);
    EXPECT_FALSE(reopened.openingFailure().has_value()) << record();
    EXPECT_EQ(songIds(reopened), shown) << "the catalogue on disk is not the one the program showed\n" << record();
}

// Any seeds: each case takes a course of its own through the sections, sheets and errands.
// What a plan that shrinks as the zoom steps does to Copyright Prep's lists is checked on the
// screen itself (tests/ui/registration/plan_landing_test.cpp), not left to a seed.
INSTANTIATE_TEST_SUITE_P(RandomActions, RandomActions,
                         ::testing::Values(RandomCase{Catalogue::sample, 11}, RandomCase{Catalogue::sample, 22},
                                           RandomCase{Catalogue::sample, 23}, RandomCase{Catalogue::sample, 41},
                                           RandomCase{Catalogue::thousand, 16}, RandomCase{Catalogue::thousand, 20},
                                           RandomCase{Catalogue::thousand, 58}),
                         caseName);

}  // namespace
