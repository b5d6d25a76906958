#pragma once

#include <QString>

#include "audio/reader/core/metadata_parts.h"
#include "read_summary.h"

// Our reader's whole read of a file, with the title, artist, album, duration and pictures
// taken from the record as the program takes them; with PictureRead::sizeAndKind, as a check or
// scan reads it, the pictures' sizes without their bytes.
ReadSummary readWithCadenzo(const QString& path, PictureRead pictures = PictureRead::withBytes);
