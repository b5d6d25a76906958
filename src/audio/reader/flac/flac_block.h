#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// One FLAC metadata block as the block walk finds it; the FLAC tag writer rebuilds the
// metadata from the same list.
struct FLACBlock {
    uint8_t type = 0;     // the header's first byte without the last-block flag: 0 to 127
    uint64_t offset = 0;  // file offset of the 4-byte block header
    QByteArray data;      // the block body

    bool operator==(const FLACBlock&) const = default;
};

// What the block walk finds.
struct FLACBlockWalk {
    uint64_t prefix = 0;  // bytes before the "fLaC" marker (a leading ID3v2 tag), else 0
    QList<FLACBlock> blocks;
    uint64_t audioStart = 0;  // just after the last metadata block walked
};
