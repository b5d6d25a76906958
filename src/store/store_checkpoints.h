#pragma once

#include <QString>
#include <functional>
#include <string>

// Points inside a backup, a restore or an import at which a test steps in: to stop the
// process while a copy is being written, or to make the disk look full to the
// operation's connections. Production code passes none.
struct StoreCheckpoints {
    // A copy's file exists and is being written: a backup's hidden partial file (with
    // its first page written), or a restore's working copy (whole, not yet read).
    std::function<void(const QString& file)> copying;
    // Run on each connection that writes for the operation as it opens (a backup's
    // copy made page by page, the catalogue's connection of a restore or an import): a
    // test's "PRAGMA max_page_count = …" makes the disk look full to it.
    std::string onOpen;
    // The free space was checked and found enough, and nothing is written yet: a test
    // fills the disk here, as another program could meanwhile.
    std::function<void()> roomChecked;

    static void reachCopying(const StoreCheckpoints* checkpoints, const QString& file) {
        if (checkpoints && checkpoints->copying) checkpoints->copying(file);
    }
    static void reachRoomChecked(const StoreCheckpoints* checkpoints) {
        if (checkpoints && checkpoints->roomChecked) checkpoints->roomChecked();
    }
    // Runs onOpen on a connection (anything with exec(std::string), SQLiteDB).
    template <class Connection>
    static void opened(const StoreCheckpoints* checkpoints, Connection& connection) {
        if (checkpoints && !checkpoints->onOpen.empty()) connection.exec(checkpoints->onOpen);
    }
};
