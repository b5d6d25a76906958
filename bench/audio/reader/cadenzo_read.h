#pragma once

#include <QString>

#include "read_summary.h"

// Our reader's whole read of a file, with the title, artist, album, duration and pictures
// taken from the record as the program takes them.
ReadSummary readWithCadenzo(const QString& path);
