#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "audio/reader/core/file_layout.h"
#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/reader/riff/iff_dialect.h"

// The readers of single chunk bodies, shared by the WAV and AIFF interpreters. Each takes a
// payload the walk has loaded and appends to the record; a body too short for its layout is
// passed over silently (the chunk stays listed).
namespace RIFFChunks {

// "fmt ": format code, channels, rate, bit depth, codec; the duration from `dataSize`
// (absent when the file has no data chunk).
void readFormat(FileMetadata& meta, const QByteArray& body, std::optional<uint64_t> dataSize);
// "LIST" of type INFO; `index` is the running INFO item count of the file.
void readInfoList(FileMetadata& meta, const QByteArray& body, int& index);
// "bext", the Broadcast WAV description.
void readBext(FileMetadata& meta, const QByteArray& body);
// "iXML": the document and the production elements.
void readIXML(FileMetadata& meta, const QByteArray& body);
// "acid": the loop tempo.
void readAcid(FileMetadata& meta, const QByteArray& body);
// "ID3 " / "id3 ": an embedded ID3v2 tag.
void readID3(FileMetadata& meta, const QByteArray& body);
// The same for a chunk whose body was not loaded (a size-and-kind read): the tag is read from
// `file` frame by frame, passing over the pictures' images.
void readID3LeavingImages(FileMetadata& meta, const FileSource& file, const IFFChunk& chunk);

// Blocks writing where a rebuild would lose tags the reader could not take in: two ID3
// chunks, or a tag-carrying chunk too large to load (an ID3 chunk or a text chunk of the dialect).
void checkTagChunks(FileMetadata& meta, const QList<IFFChunk>& list, const IFFDialect& dialect);

}  // namespace RIFFChunks
