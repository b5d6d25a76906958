#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "tagsync/master_tags.h"
#include "tagsync/song_tags.h"

namespace AudioScanner {

// The tags of one file through the audio file reader. Never fails: a file that cannot be
// read gives empty tags, so its title (and perhaps its artist) comes from its name. MP3,
// WAV, AIFF and FLAC files are read by their own readers, under the song-and-tag table's
// scan rules (SongTags::scan); others through the media framework's metadata items. Any
// thread.
AudioTags readTags(const QString& path);

// The same for a file that could be read: none when it cannot be opened (gone, no
// permission, not a regular file), holds no bytes, or is no audio the reader recognises
// (random bytes named ".flac": neither a sample rate nor a length could be read).
std::optional<AudioTags> readTagsOfReadable(const QString& path);

// The title in a file name without its extension: "Artist Name - Song Title.wav" gives
// "Song Title" (and "Artist Name" as artist when `artist` is empty); "my_song.mp3" gives
// "my song".
QString titleFromFileName(const QString& path, QString& artist);

// A version named at the end of a title (see there).
using SongTags::splitVersion;

}  // namespace AudioScanner
