#pragma once

#include "real_size_files.h"

// Reads the real-size library with our reader and with TagLib, one file after another and on
// the pool's threads, in alternating rounds (ours first in one round, TagLib first in the
// next), and prints each round, the medians, the ratios against the goal of 1.5× TagLib and
// the load average before and after. False when the two readers did not find the same.
bool runRealSizeReads(const realsize::Library& library, int rounds);
