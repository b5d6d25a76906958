#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "audio/reader/core/file_metadata.h"

// Readers of single FLAC metadata block bodies. A body too short for its layout is passed
// over silently (the block stays listed).
namespace FLACBlocks {

// STREAMINFO: rate, channels, bit depth, duration and the encoder's MD5 of the audio.
void readStreamInfo(FileMetadata& meta, const QByteArray& body);
// VORBIS_COMMENT: the vendor text and the comments; `index` runs across all comment blocks.
void readVorbisComments(FileMetadata& meta, const QByteArray& body, int& index);
// PICTURE: one embedded picture. `unreadBytes` counts the bytes at the end of the body a
// size-and-kind read left unread; the picture then has a size and no bytes.
void readPicture(FileMetadata& meta, const QByteArray& body, uint64_t unreadBytes = 0);
// Where the image starts in a PICTURE body; absent when the body ends before it.
std::optional<int64_t> pictureImageOffset(const QByteArray& body);

}  // namespace FLACBlocks
