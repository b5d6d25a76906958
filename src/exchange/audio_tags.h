#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "platform/date.h"

// The handful of tags a new song needs from its master file.
struct AudioTags {
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString isrc;
    QString key;
    double bpm = 0;  // 0 when unknown
    std::optional<Date> year;
    double duration = 0;  // seconds
    QString copyright;
    QString publisher;
    QString composer;
    QString lyrics;
};

namespace AudioScanner {

// The tags of one file through the audio file reader. Never fails: a file that cannot be
// read gives empty tags, so its title (and perhaps its artist) comes from its name. MP3,
// WAV, AIFF and FLAC files are read by their own readers; others through the media
// framework's metadata items (with the writer, copyright and lyrics items the reader maps).
// A WAV without a tempo tag gives its ACID tempo; a Broadcast WAV without a title gives its
// description when that is shorter than 80 characters. Any thread.
AudioTags readTags(const QString& path);

// The same for a file that could be read: none when it cannot be opened (gone, no
// permission, not a regular file) or holds no bytes.
std::optional<AudioTags> readTagsOfReadable(const QString& path);

// The title in a file name without its extension: "Artist Name - Song Title.wav" gives
// "Song Title" (and "Artist Name" as artist when `artist` is empty); "my_song.mp3" gives
// "my song".
QString titleFromFileName(const QString& path, QString& artist);

// A version named in parentheses at the end of a title: "Night Drive (Club Mix)" gives
// ("Night Drive", "Club Mix"), "(Club Remix)" gives "Remix"; anything else keeps the title
// and gives no version.
std::pair<QString, std::optional<QString>> splitVersion(const QString& title);

}  // namespace AudioScanner
