#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "tagsync/master_tags.h"

namespace AudioScanner {

// The tags of one file through the audio file reader. Never fails: a file that cannot be
// read gives empty tags, so its title (and perhaps its artist) comes from its name. MP3,
// WAV, AIFF and FLAC files are read by their own readers, under the song-and-tag table's
// scan rules (SongTags::scan); others through the media framework's metadata items. Any
// thread.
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
