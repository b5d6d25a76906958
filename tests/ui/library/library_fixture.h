#pragma once

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <functional>

#include "app/core/app_state.h"
#include "app/core/inspector_draft.h"
#include "app/core/song_selection.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/library/library_screen.h"

// A fresh application with the library's screen and the inspector registered, and helpers that
// put songs and credits straight into its catalogue.
class LibraryTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        services().mutableTiming().autosave = autosave();
        LibraryUI::install(app());
        InspectorUI::install(app());
        store().setClock([] { return Date{1'780'000'000}; });
    }

    // The draft's pause before saving; tests of the real timing ask for 350 ms.
    virtual std::chrono::milliseconds autosave() const { return std::chrono::milliseconds(40); }
    // Waits for the draft's waiting save, if any, to have run; then a while longer, so a
    // save that should not come would show.
    void waitForAutosave() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !draft().savePending(); }));
        QTest::qWait(int(autosave().count()) * 3 + 20);
    }

    Song addSong(const QString& title, const std::function<void(Song&)>& change = {}) {
        Song song;
        song.title = title;
        if (change) change(song);
        store().edit([&](StoreEdit& edit) { song = edit.save(song); });
        return song;
    }
    Credit addCredit(const QString& songId, const QString& name, const QString& role = QStringLiteral("Writer"),
                     double split = 0) {
        Credit credit;
        credit.songId = songId;
        credit.name = name;
        credit.role = role;
        credit.split = split;
        credit.sortIndex = store().creditsFor(songId).size();
        store().save(credit);
        return credit;
    }
    Song stored(const QString& id) { return *store().song(id); }
    AppState& state() { return app().state(); }
    SongSelection& selection() { return app().selection(); }
    InspectorDraft& draft() { return app().draft(); }
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
};
