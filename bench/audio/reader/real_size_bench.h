#pragma once

#include "real_size_files.h"

// The two whole reader programs (read_tags_cadenzo and read_tags_taglib).
struct ReaderPrograms {
    const char* cadenzo;
    const char* taglib;
};

// Reads the real-size library with our reader and with TagLib in four ways: in this process
// through the library calls, one file after another and on the pool's threads, and as fresh
// processes the way a user starts one, one file after another and on all cores. Each way runs
// ours and TagLib's in alternating rounds (ours first in one round, TagLib first in the next).
// Prints each round, the medians of the wall times and of the CPU times, the ratios against the
// goal of 1.5× TagLib, and the load average before and after. Before that, both readers read
// every file once (which warms the cache); false when they did not find the same.
bool runRealSizeReads(const realsize::Library& library, int rounds, const ReaderPrograms& programs);
