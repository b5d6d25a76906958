// The song's derived values that need the key and formatting helpers.
#include "model/fmt.h"
#include "model/music_key.h"
#include "model/song.h"

QString Song::camelot() const { return MusicKey::camelot(musicalKey).value_or(QString()); }

QString Song::keySort() const { return MusicKey::sortKey(musicalKey); }

QString Song::durationText() const { return Fmt::duration(duration); }
