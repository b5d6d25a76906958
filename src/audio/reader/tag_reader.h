#pragma once

#include <QString>

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"

namespace TagReader {

// Everything the program learns from one audio file: the container, technical details, every
// tag block, pictures, chunks, warnings, why writing it would be unsafe, and the layout the
// writer rebuilds it from. Never fails: a file that cannot be read still gives a record, with
// a warning and a write block. Opens the file once. Stateless; may run on several threads at
// once, each on its own file.
//
// A caller that needs only each picture's size and kind (checks, scans, listings) asks for
// PictureRead::sizeAndKind: the pictures then hold no bytes (Picture::size() gives their
// size), the images of MP3 and FLAC pictures are not even read, and the record can't be
// written from where part of a frame or block was left unread.
FileMetadata read(const QString& path, PictureRead pictures = PictureRead::withBytes);

// The same through a file already open (or held in memory). `path` is the record's url; its
// extension decides where the content does not, and its writability is asked. A closed
// source reads as a file that can't be read.
FileMetadata read(const FileSource& file, const QString& path, PictureRead pictures = PictureRead::withBytes);

}  // namespace TagReader
