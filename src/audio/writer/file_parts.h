#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// One piece of a file being rebuilt: new bytes written verbatim, or a stretch copied
// from the file being rewritten. A rebuilt file is its pieces concatenated in order.
struct FilePiece {
    enum class Kind { Bytes, Range };

    Kind kind = Kind::Bytes;
    QByteArray data;           // Bytes
    std::uint64_t offset = 0;  // Range
    std::uint64_t length = 0;  // Range

    static FilePiece bytes(QByteArray data) { return FilePiece{Kind::Bytes, std::move(data), 0, 0}; }
    static FilePiece range(std::uint64_t offset, std::uint64_t length) {
        return FilePiece{Kind::Range, {}, offset, length};
    }

    // Number of bytes this piece contributes to the new file.
    std::uint64_t size() const { return kind == Kind::Bytes ? static_cast<std::uint64_t>(data.size()) : length; }

    friend bool operator==(const FilePiece& a, const FilePiece& b) {
        if (a.kind != b.kind) return false;
        return a.kind == Kind::Bytes ? a.data == b.data : (a.offset == b.offset && a.length == b.length);
    }
};

using FilePieces = std::vector<FilePiece>;
