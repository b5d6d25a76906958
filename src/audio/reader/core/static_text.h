#pragma once

#include <QString>

// Text for the tables every reading thread shares (names of frames, items and genres). Its
// characters are made once and live for the whole run, and copies of it share them without a
// reference count: a counted text that many threads copy at once makes them all write to one
// count, and the reads on the pool slow each other down.
QString staticText(const char* latin1);
