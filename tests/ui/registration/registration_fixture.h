#pragma once

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>

#include "app/core/app_state.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/registration_screen.h"

// A fresh application with the Copyright Prep screen registered, a clock pinned before
// the new fees, and helpers that put songs, writers and masters into its catalogue.
class RegistrationTest : public AppTest {
protected:
    // 2026-10-23 18:00 UTC; the new fees start 2026-11-11 05:00 UTC.
    static Date beforeNewFees() { return Date::fromSeconds(1'792'778'400); }
    static Date newFeesStart() { return Date::fromSeconds(1'794'373'200); }

    void SetUp() override {
        AppTest::SetUp();
        RegistrationUI::install(app());
        services().setNow(beforeNewFees());
    }

    Song addSong(const QString& title, const std::function<void(Song&)>& change = {}) {
        Song song;
        song.title = title;
        if (change) change(song);
        store().edit([&](StoreEdit& edit) { song = edit.save(song); });
        return song;
    }
    void addWriter(const QString& songId, const QString& name) {
        Credit credit;
        credit.songId = songId;
        credit.name = name;
        store().save(credit);
    }
    void linkMaster(const QString& songId, const QString& path) {
        FileLink link;
        link.songId = songId;
        link.path = path;
        store().save(link);
    }
    // A released song whose only writer is the claimant: one Single Application.
    Song addSingle(const QString& title) {
        const Song song = addSong(title, [](Song& s) { s.status = QStringLiteral("Released"); });
        addWriter(song.id, QStringLiteral("Ardenholt"));
        return song;
    }

    // The screen shown (so it preselects) with its first plan made.
    std::unique_ptr<RegistrationScreen> showScreen() {
        auto screen = std::make_unique<RegistrationScreen>(app());
        screen->resize(1100, 900);
        screen->show();
        waitForPlan(*screen);
        return screen;
    }
    static void waitForPlan(RegistrationScreen& screen) {
        screen.session().flushPlan();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.session().planning(); }, 20000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    AppState& state() { return app().state(); }
};
