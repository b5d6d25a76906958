#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/riff/iff_chunk.h"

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

// True for the ids of chunks that hold an ID3v2 tag.
bool isID3Chunk(const QString& id);
// Blocks writing where a rebuild would lose tags the reader could not take in: two ID3
// chunks, or a tag-carrying chunk too large to load. `textIDs` are the container's other
// tag-carrying chunk ids (the AIFF text chunks).
void checkTagChunks(FileMetadata& meta, const QList<IFFChunk>& list, const QStringList& textIDs);

}  // namespace RIFFChunks
