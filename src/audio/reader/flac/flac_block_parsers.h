#pragma once

#include <QByteArray>

#include "audio/reader/core/file_metadata.h"

// Readers of single FLAC metadata block bodies. A body too short for its layout is passed
// over silently (the block stays listed).
namespace FLACBlocks {

// STREAMINFO: rate, channels, bit depth, duration and the encoder's MD5 of the audio.
void readStreamInfo(FileMetadata& meta, const QByteArray& body);
// VORBIS_COMMENT: the vendor text and the comments; `index` runs across all comment blocks.
void readVorbisComments(FileMetadata& meta, const QByteArray& body, int& index);
// PICTURE: one embedded picture.
void readPicture(FileMetadata& meta, const QByteArray& body);

}  // namespace FLACBlocks
