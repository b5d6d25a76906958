#pragma once

struct FileMetadata;
struct MediaProbe;
class FileSource;

namespace TagReader {

// Completes the record of an M4A or other file the program does not parse itself, from what
// the media framework reports: duration, the first audio track and the metadata items as
// read-only "MP4" fields and cover pictures, and for M4A files the tempo item, which the
// framework leaves out, from the file's atoms. Never fails and adds no warnings.
void readAV(FileMetadata& meta, const FileSource& file);
// What the media framework reports, from a probe already made (meta.url, container and
// tech.fileSize set).
void readAV(FileMetadata& meta, const MediaProbe& probe);

}  // namespace TagReader
