#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <utility>
#include <vector>

#include "app/core/app_context.h"
#include "app/core/job_runner.h"
#include "store/catalog_store.h"
#include "store/store_change.h"

// A list of the rights section read from the catalogue, with the notices that come while
// it is read in the background.
struct RightsListRead {
    bool reading = false;
    std::vector<StoreChange> missed;

    // Hands a notice on to `next`, or keeps it while the list is read.
    void follow(const StoreChange& change, const std::function<void(const StoreChange&)>& next);
    // After the read is in: hands on what was kept, in order.
    void caughtUp(const std::function<void(const StoreChange&)>& next);

    // Reads the list: at once for a catalogue of fewer than `backgroundFrom` songs, else on
    // the pool from a snapshot, the notices of the meantime kept. `adopt` takes in what
    // `read` made, on this thread, unless `context` is gone by then.
    template <class Read, class Adopt>
    void start(AppContext& app, QObject* context, const QString& key, qsizetype backgroundFrom, Read read,
               Adopt adopt) {
        CatalogStore& store = app.store();
        missed.clear();
        if (qsizetype(store.songs().size()) < backgroundFrom) {
            adopt(read(store));
            return;
        }
        // What shows stays until the new read is in; the notices of the meantime wait.
        reading = true;
        const CatalogSnapshotPtr snapshot = store.snapshot();
        app.jobs().run(
            {QStringLiteral("Reading rights…"), key, context},
            [snapshot, read](const JobContext&) { return read(*snapshot); },
            [adopt](auto result) { adopt(std::move(result)); },
            // Without a thread to be had (a read fails on nothing else), read here, as a
            // small catalogue is.
            [&store, read, adopt](const QString&) { adopt(read(store)); });
    }
};
