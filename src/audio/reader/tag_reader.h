#pragma once

#include <QString>

#include "audio/reader/core/file_metadata.h"

namespace TagReader {

// Everything the program learns from one audio file: the container, technical details, every
// tag block, pictures, chunks, warnings and why writing it would be unsafe. Never fails: a
// file that cannot be read still gives a record, with a warning and a write block.
// Stateless; may run on several threads at once, each on its own file.
FileMetadata read(const QString& path);

}  // namespace TagReader
