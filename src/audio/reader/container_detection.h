#pragma once

#include <QString>

#include "audio/reader/core/audio_container.h"
#include "audio/reader/core/file_source.h"

namespace AudioContainers {

// The container of the file from its first 12 bytes and, where they do not decide, its
// file-name extension. The content wins over the extension. Reads at most 12 bytes.
AudioContainer detect(const QString& path);
// The same for a file already open; `path` gives the extension.
AudioContainer detect(const FileSource& file, const QString& path);

}  // namespace AudioContainers
