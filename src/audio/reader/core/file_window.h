#pragma once

#include <QByteArray>
#include <cstdint>
#include <utility>

#include "audio/reader/core/file_source.h"

// Forward reads of a file through one piece of it held in memory, for readers that walk
// headers and bodies one after another: the file is read in a few pieces instead of once per
// field, and no byte is read twice. A read the piece covers is served from it; one that starts
// inside the piece and runs past its end continues the piece (what is held is copied over,
// only the rest is read); any other starts a new piece. Every read from the file takes
// `readAhead` bytes more than was asked, for the headers and bodies that follow.
//
// What comes back shares the piece's memory (see ByteReader::view), which lives on as long as
// anything holds a part of it. Nothing here fails: a read the file can't give comes back short
// or empty, as FileSource::read does.
class FileWindow {
public:
    FileWindow(const FileSource& file, int64_t readAhead) : file_(file), readAhead_(readAhead) {}
    // The same, starting from bytes the caller already read from the file at `offset`.
    FileWindow(const FileSource& file, int64_t readAhead, uint64_t offset, QByteArray held)
        : file_(file), readAhead_(readAhead), pieceOffset_(offset), piece_(std::move(held)) {}

    // Up to `length` bytes from `offset`: fewer when the file ends first, empty when length is
    // below 1, the offset lies at or past the end, or the read fails.
    QByteArray read(uint64_t offset, int64_t length);
    // The same bytes as a record keeps them (ByteReader::keep): large ones as a view of the
    // piece, small ones as a copy of their own, which does not keep the piece.
    QByteArray keep(uint64_t offset, int64_t length);

private:
    // Makes the piece hold [offset, offset + length) as far as the file does; false when the
    // file holds nothing there.
    bool cover(uint64_t offset, int64_t length);

    const FileSource& file_;
    int64_t readAhead_;
    uint64_t pieceOffset_ = 0;
    QByteArray piece_;
};
