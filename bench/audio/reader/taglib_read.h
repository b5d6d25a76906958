#pragma once

#include "read_summary.h"

// TagLib doing what our reader does for a file: every tag block read (TagLib parses all of a
// tag's frames when it opens the file), the title, artist, album and length asked for, and
// the pictures' type, MIME type and bytes taken.
ReadSummary readWithTagLib(const char* path);
