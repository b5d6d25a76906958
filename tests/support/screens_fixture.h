/*
 * A test base on AppTest that gives a fresh application and builders that put records straight
 * into its catalogue. Each builder fills in the fields it is given, lets an optional callback
 * change the record, saves it and returns it. Songs and tracks are saved inside store().edit and
 * take back the value that edit.save returns. Credits, samples and releases go through
 * store().save and are returned as they were built. settle() runs queued layout requests before
 * the other pending events.
 */
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <functional>

#include "app/core/app_state.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"

// A fresh application with helpers that put records straight into its catalogue.
class ScreensTest : public AppTest {
protected:
    Song addSong(const QString& title, const std::function<void(Song&)>& change = {}) {
        Song song;
        song.title = title;
        if (change) change(song);
        // The copy that edit.save hands back replaces the local one, so a test gets the song as
        // the store saved it, not as it was built.
        store().edit([&](StoreEdit& edit) { song = edit.save(song); });
        return song;
    }
    Credit addCredit(const QString& songId, const QString& name, double split = 0,
                     const std::function<void(Credit&)>& change = {}) {
        Credit credit;
        credit.songId = songId;
        credit.name = name;
        credit.split = split;
        // The next index is the number of credits already stored for the song, so credits added in
        // turn get 0, 1, 2. The change callback runs afterwards and can override it.
        credit.sortIndex = store().creditsFor(songId).size();
        if (change) change(credit);
        // Unlike addSong, this returns the value as built, not anything store().save might have
        // set on it.
        store().save(credit);
        return credit;
    }
    SampleClearance addSample(const QString& songId, const QString& status) {
        SampleClearance sample;
        sample.songId = songId;
        sample.status = status;
        store().save(sample);
        return sample;
    }
    Release addRelease(const QString& title, const std::function<void(Release&)>& change = {}) {
        Release release;
        release.title = title;
        if (change) change(release);
        store().save(release);
        return release;
    }
    ReleaseTrack addTrack(const QString& releaseId, const QString& songId, int number, int disc = 1) {
        ReleaseTrack track;
        track.releaseId = releaseId;
        track.songId = songId;
        track.trackNumber = number;
        track.disc = disc;
        store().edit([&](StoreEdit& edit) { track = edit.save(track); });
        return track;
    }
    AppState& state() { return app().state(); }
    // Posted LayoutRequest events go out first, so layouts are in place before the other queued
    // events are handled.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
};
