#pragma once

#include <QString>
#include <map>
#include <random>

#include "model/record_list.h"
#include "model/song.h"

// Songs for the tests that check a catalogue's data through faults (the history of the
// catalogue's files, a batch with the power going): every field a song has, drawn at random so
// that each kind of value the catalogue stores is there (texts in several scripts, lists,
// numbers, dates, flags), lyrics from none to long enough to spread over overflow pages, and
// edits of a few fields at a time; and the comparison of what a catalogue holds with what it
// should, field by field.
namespace drawn_songs {

// A catalogue's songs by id.
using Songs = std::map<QString, Song>;

// The song numbered `number` (its title says it, so titles never repeat), every field drawn.
Song drawn(int number, std::mt19937& random);
// `song` with one to four of its fields drawn anew; its id and title stay.
Song edited(const Song& song, std::mt19937& random);

Songs songsOf(const RecordList<Song>& list);
// The songs in the catalogue file at `database`, read without writing anything (a backup);
// none with `readable` false when it cannot be read. `checked`: SQLite's full check passed too.
struct Read {
    Songs songs;
    bool readable = false;
    bool checked = false;
};
Read readFile(const QString& database);

// What differs between the songs a catalogue should hold and those it holds, a song and the
// names of its fields a line; empty when they are the same.
QString differences(const Songs& expected, const Songs& found);

}  // namespace drawn_songs
