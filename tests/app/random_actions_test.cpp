// Random clicks, keys, wheel turns, drags and resizes on the whole window over the sample
// catalogue with real masters, from a seed. Nothing may crash or trip a sanitizer, no
// dialog may block the window, and no song may go that the actions did not delete: a song
// may only go after the user said yes to deleting it (or to erasing the catalogue). At the
// end the catalogue on disk passes SQLite's integrity check and holds exactly the songs
// the program showed.
//
// A short run per seed in the usual build, thousands per seed in the sanitizer build (see
// the CMake file); CADENZO_RANDOM_ACTIONS sets another count. A failure prints the seed, how
// to repeat it and the last actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTest>
#include <memory>
#include <random>

#include "action_log.h"
#include "app/app_shell.h"
#include "app/commands.h"
#include "app/core/app_state.h"
#include "app/core/song_selection.h"
#include "app/main_window.h"
#include "program/program_interface.h"
#include "random_actor.h"
#include "random_services.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "store/statement.h"
#include "support/temp_env.h"
#include "ui/kit/audio_output.h"
#include "whole_window.h"

namespace {

int actionsPerSeed() {
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("CADENZO_RANDOM_ACTIONS", &ok);
    return ok && count > 0 ? count : CADENZO_RANDOM_ACTIONS_PER_SEED;
}

QSet<QString> songIds(const CatalogStore& store) {
    QSet<QString> ids;
    for (const Song& song : store.songs()) ids.insert(song.id);
    return ids;
}

class RandomActions : public ::testing::TestWithParam<std::uint64_t> {
protected:
    void SetUp() override {
        QSettings().clear();
        random_.seed(GetParam());
        folder_ = testsupport::makeTempDir(QStringLiteral("random-actions"));
        auto services = std::make_unique<RandomServices>(random_, folder_);
        services->accepted = [this](const Alert& alert) { allowDeletes(alert); };
        AppShell::Options options;
        options.services = std::move(services);
        options.dataFolder = folder_ + QStringLiteral("/data");
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock_);
        app_ = std::make_unique<AppShell>(std::move(options));
        ProgramInterface::install(*app_);
        WholeWindow::addSampleCatalogueWithMasters(app_->store(), folder_ + QStringLiteral("/masters"));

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

    // A yes to deleting the selection, or to erasing everything, lets those songs go.
    void allowDeletes(const Alert& alert) {
        if (alert.message == QLatin1String("Erase the entire catalog?"))
            mayGo_ += songIds(app_->store());
        else if (window_ && alert.message == window_->deleteTitle())
            mayGo_ += app_->selection().ids();
    }

    // The songs gone since `before` that no yes allowed to go.
    QStringList lostSince(const QSet<QString>& before, const QSet<QString>& now) {
        QStringList lost;
        for (const QString& id : before)
            if (!now.contains(id) && !mayGo_.remove(id)) lost << id;
        return lost;
    }

    QString section() const { return appSectionTitle(app_->state().section()); }

    std::mt19937_64 random_;
    QString folder_;
    FakeClock clock_;
    std::unique_ptr<AppShell> app_;
    std::unique_ptr<MainWindow> window_;
    QSet<QString> mayGo_;
};

TEST_P(RandomActions, KeepEverySongTheyDidNotDelete) {
    const int count = actionsPerSeed();
    const QString seed = QString::number(GetParam());
    ActionLog::begin(QStringLiteral("RandomActions, seed ") + seed + QStringLiteral(", ") + QString::number(count) +
                     QStringLiteral(" actions; repeat with: CADENZO_RANDOM_ACTIONS=") + QString::number(count) +
                     QStringLiteral(" ctest -R 'RandomActions/.*seed") + seed + QStringLiteral("$'"));
    RandomActor actor(*window_, random_);
    QSet<QString> songs = songIds(app_->store());
    const auto record = [] { return ActionLog::recent().toStdString(); };
    for (int action = 1; action <= count; ++action) {
        const QString before = section();
        ActionLog::note(QStringLiteral("#") + QString::number(action) + QStringLiteral(" in ") + before +
                        QStringLiteral(": ") + actor.act());
        const QSet<QString> now = songIds(app_->store());
        const QStringList lost = lostSince(songs, now);
        ASSERT_TRUE(lost.isEmpty()) << "songs gone that no action deleted: "
                                    << lost.join(QStringLiteral(", ")).toStdString() << "\n"
                                    << record();
        ASSERT_TRUE(actor.faults().isEmpty()) << actor.faults().join(QLatin1Char('\n')).toStdString() << "\n"
                                              << record();
        songs = now;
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

INSTANTIATE_TEST_SUITE_P(RandomActions, RandomActions, ::testing::Values(11, 23, 37, 41),
                         [](const ::testing::TestParamInfo<std::uint64_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

}  // namespace
