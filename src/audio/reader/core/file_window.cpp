/*
 * Serves forward reads of a FileSource from one in-memory piece. cover() decides whether the piece
 * already holds the wanted range, should be continued with readOn(), or must be replaced by a
 * fresh read with readAhead bytes extra. read() and keep() then cut their result from the piece
 * through ByteReader.
 */
#include "audio/reader/core/file_window.h"

#include <limits>

#include "audio/reader/core/byte_reader.h"

bool FileWindow::cover(uint64_t offset, int64_t length) {
    if (length < 1 || offset >= file_.size()) return false;
    const uint64_t fileSize = file_.size();
    const uint64_t pieceEnd = pieceOffset_ + static_cast<uint64_t>(piece_.size());
    // The end of the wanted bytes inside the file, computed so that nothing can wrap.
    const uint64_t wantedEnd =
        static_cast<uint64_t>(length) < fileSize - offset ? offset + static_cast<uint64_t>(length) : fileSize;
    if (offset >= pieceOffset_ && wantedEnd <= pieceEnd && !piece_.isEmpty()) return true;

    // The read-ahead is cut so that length + ahead cannot overflow.
    const int64_t ahead = std::min<int64_t>(readAhead_, std::numeric_limits<int64_t>::max() - length);
    if (!piece_.isEmpty() && offset >= pieceOffset_ && offset <= pieceEnd) {
        const auto keptFrom = static_cast<int64_t>(offset - pieceOffset_);
        // The piece at 1000 holding 500 bytes and a read at 1400 of 200: 100 bytes are carried
        // over and the rest is read from 1500.
        piece_ = file_.readOn(ByteReader(piece_).view(keptFrom, piece_.size() - keptFrom), offset, length + ahead);
    } else {
        piece_ = file_.read(offset, length + ahead);
    }
    // After any fresh read or continuation, the piece starts at the requested offset.
    pieceOffset_ = offset;
    return !piece_.isEmpty();
}

QByteArray FileWindow::read(uint64_t offset, int64_t length) {
    if (!cover(offset, length)) return {};
    return ByteReader(piece_).view(static_cast<int64_t>(offset - pieceOffset_), length);
}

QByteArray FileWindow::keep(uint64_t offset, int64_t length) {
    if (!cover(offset, length)) return {};
    return ByteReader(piece_).keep(static_cast<int64_t>(offset - pieceOffset_), length);
}
