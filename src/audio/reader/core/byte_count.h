#pragma once

#include <QString>
#include <cstdint>

namespace ByteCount {

// A byte count in the style of file sizes, decimal units: "812 bytes", "34 kB", "12.3 MB", "1.25 GB".
QString fileStyle(uint64_t bytes);

}  // namespace ByteCount
