#pragma once

#include <cstdint>

// What one reader found in one file, or added up over many: the benchmarks check that our
// reader and TagLib found the same before they time them.
struct ReadSummary {
    int64_t titled = 0;    // files read with a title and a duration
    int64_t pictures = 0;  // with a MIME type
    int64_t frontCovers = 0;
    int64_t pictureBytes = 0;

    ReadSummary& operator+=(const ReadSummary& other) {
        titled += other.titled;
        pictures += other.pictures;
        frontCovers += other.frontCovers;
        pictureBytes += other.pictureBytes;
        return *this;
    }
    bool operator==(const ReadSummary&) const = default;
};
