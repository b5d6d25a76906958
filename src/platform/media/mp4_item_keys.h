#pragma once

// Internal to the media layer: FFmpeg's names for MP4 metadata atoms, mapped back to the atoms.

#include <QString>

namespace mp4_item_keys {

// The atom name ("©nam") for FFmpeg's key ("title"); the key itself when FFmpeg kept the
// name (freeform items such as "ISRC", and atoms it does not rename).
QString atomForKey(const QString& ffmpegKey);

// Keys FFmpeg makes up from the file's structure rather than from a metadata atom.
bool isStructuralKey(const QString& ffmpegKey);

}  // namespace mp4_item_keys
