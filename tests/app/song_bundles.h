#pragma once

#include <QString>

#include "store/deleted_bundle.h"

// Songs "Song 0" … with their records for tests of the whole window on a larger catalogue:
// each by one of 300 artists, in one of two genres, with one writer (100 %) and a master
// link to a missing file (so the health pass has something to say about every song); with
// `royalties`, one royalty line each as well.
inline DeletedBundle songsWithWriters(int songs, bool royalties = false) {
    DeletedBundle bundle;
    for (int i = 0; i < songs; ++i) {
        Song song;
        song.title = QStringLiteral("Song %1").arg(i);
        song.artist = QStringLiteral("Artist %1").arg(i % 300);
        song.genre = i % 3 ? QStringLiteral("House") : QStringLiteral("Techno");
        Credit writer;
        writer.songId = song.id;
        writer.name = QStringLiteral("Writer %1").arg(i % 500);
        writer.role = QStringLiteral("Writer");
        writer.split = 100;
        FileLink master;
        master.songId = song.id;
        master.path = QStringLiteral("/nonexistent/masters/%1.wav").arg(i);
        if (royalties) {
            RoyaltyEntry line;
            line.songId = song.id;
            line.amount = 12.5;
            bundle.royalties.push_back(std::move(line));
        }
        bundle.songs.push_back(std::move(song));
        bundle.credits.push_back(std::move(writer));
        bundle.files.push_back(std::move(master));
    }
    return bundle;
}
