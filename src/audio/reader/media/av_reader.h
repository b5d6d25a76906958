#pragma once

struct FileMetadata;
struct MediaProbe;

namespace TagReader {

// Completes the record of an M4A or other file the program does not parse itself, from what
// the media framework reports: duration, the first audio track and the metadata items as
// read-only "MP4" fields and cover pictures. Never fails and adds no warnings.
void readAV(FileMetadata& meta);
// The same from a probe already made (meta.url, container and tech.fileSize set).
void readAV(FileMetadata& meta, const MediaProbe& probe);

}  // namespace TagReader
