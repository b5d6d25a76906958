#pragma once

#include "audio/reader/core/metadata_parts.h"

struct FileMetadata;
class FileSource;

namespace TagReader {

// Completes the record of a file detected as MP3: the leading ID3v2 tag, the MPEG audio
// region and the trailing APEv2, Lyrics3v2 and ID3v1 blocks. Never fails; problems
// become warnings, notes or a write block. A size-and-kind read (PictureRead) passes over
// the pictures' images in the tag.
void readMP3(FileMetadata& meta, const FileSource& file, PictureRead pictures = PictureRead::withBytes);

}  // namespace TagReader
