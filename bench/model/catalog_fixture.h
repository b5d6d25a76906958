#pragma once

#include <vector>

#include "model/credit.h"
#include "model/song.h"

// A synthetic catalogue with filled-in fields, the same for every run.
namespace benchdata {

inline Song makeSong(int i) {
    Song s;
    s.title = QStringLiteral("Song number %1").arg(i);
    s.artist = QStringLiteral("Artist %1").arg(i % 250);
    s.featuring = i % 7 == 0 ? QStringLiteral("Guest %1").arg(i % 31) : QString();
    s.altTitles = {QStringLiteral("Alt %1").arg(i)};
    s.moodTags = {QStringLiteral("Dark"), QStringLiteral("Groovy")};
    s.genre = QStringLiteral("Tech House");
    s.musicalKey = QStringLiteral("A minor");
    s.bpm = 120 + i % 10;
    s.duration = 180 + i % 120;
    s.isrc = QStringLiteral("US-XYZ-26-%1").arg(i % 100000, 5, 10, QLatin1Char('0'));
    s.label = QStringLiteral("Label");
    s.copyrightLine = QStringLiteral("© 2026 Artist");
    s.phonogramLine = QStringLiteral("℗ 2026 Label");
    s.dateCreated = Date{1.6e9 + i};
    s.dateReleased = Date{1.7e9 + i};
    s.lufs = -9.5;
    s.audioSHA = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'));
    s.addedAt = Date{1.6e9 + i * 10.0};
    return s;
}

// Songs `first` to `first + count - 1`.
inline std::vector<Song> makeSongs(int count, int first = 0) {
    std::vector<Song> songs;
    songs.reserve(count);
    for (int i = first; i < first + count; ++i) songs.push_back(makeSong(i));
    return songs;
}

// Credits in the order the store holds them after loading: by sort index, so the
// credits of one song lie far apart.
inline std::vector<Credit> makeCredits(const std::vector<Song>& songs, int perSong) {
    std::vector<Credit> credits;
    credits.reserve(songs.size() * perSong);
    for (int k = 0; k < perSong; ++k) {
        for (const Song& s : songs) {
            Credit c;
            c.songId = s.id;
            c.name = QStringLiteral("Writer %1").arg(k);
            c.split = 100.0 / perSong;
            c.ipi = QStringLiteral("00052210041");
            c.sortIndex = k;
            credits.push_back(std::move(c));
        }
    }
    return credits;
}

}  // namespace benchdata
