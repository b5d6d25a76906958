#pragma once

#include <array>
#include <cstddef>

namespace kit {

// One symbol name of the interface and the SVG file that draws it.
struct IconEntry {
    const char* name;
    const char* file;  // file name under :/kit/icons/
};

inline constexpr std::size_t iconCount = 134;

// Every symbol name the program uses, in name order.
const std::array<IconEntry, iconCount>& iconTable();

}  // namespace kit
