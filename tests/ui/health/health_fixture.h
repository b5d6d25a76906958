#pragma once

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>

#include "app/core/app_state.h"
#include "app/core/toast_board.h"
#include "store/catalog_store.h"
#include "store/deleted_bundle.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"
#include "ui/health/health_runs.h"
#include "ui/health/health_screen.h"
#include "ui/health/tools_screen.h"

// A fresh application with the health and tools screens registered, and helpers that put
// songs and masters into its catalogue and show the screens.
class HealthTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        HealthUI::install(app());
    }

    Song addSong(const QString& title, const std::function<void(Song&)>& change = {}) {
        Song song;
        song.title = title;
        if (change) change(song);
        store().edit([&](StoreEdit& edit) { song = edit.save(song); });
        return song;
    }
    // Many songs in one insert.
    std::vector<Song> addSongs(int n, const std::function<void(Song&, int)>& change = {}) {
        DeletedBundle bundle;
        for (int i = 0; i < n; ++i) {
            Song song;
            song.title = QStringLiteral("Song %1").arg(i);
            if (change) change(song, i);
            bundle.songs.push_back(song);
        }
        store().bundles().insert(bundle);
        return bundle.songs;
    }
    void linkMaster(const QString& songId, const QString& path) {
        FileLink link;
        link.songId = songId;
        link.path = path;
        store().save(link);
    }
    AppState& state() { return app().state(); }
    HealthRuns& runs() { return HealthRuns::of(app()); }
    QString toast() { return toasts().toast() ? toasts().toast()->message : QString(); }
    bool toastIsError() { return toasts().toast() && toasts().toast()->isError; }

    // The health screen shown, once the catalogue's health is known.
    std::unique_ptr<HealthScreen> showHealth() {
        store().health().catalogScore();  // every song's results, made here rather than on the pool
        auto screen = std::make_unique<HealthScreen>(app());
        screen->resize(1300, 900);
        screen->show();
        settle(*screen);
        return screen;
    }
    void settle(HealthScreen& screen) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return store().health().ready(); }, 20000));
        screen.refreshNow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    std::unique_ptr<ToolsScreen> showTools() {
        auto screen = std::make_unique<ToolsScreen>(app());
        screen->resize(1300, 900);
        screen->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return screen;
    }
    // Waits until no check or fix runs.
    void waitForRuns() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !runs().busy(); }, 60000));
    }
};
