#pragma once

#include <QString>

// The running count under the lyrics: words are runs of user-perceived characters that
// are not white space (a character made of several code points is white space when its
// first one is); lines are the non-empty pieces between line breaks, where a line feed,
// a carriage return and the pair of both each break once. Blank lines count nothing; a
// line of spaces counts.
struct LyricsCount {
    qsizetype words = 0;
    qsizetype lines = 0;

    static LyricsCount of(const QString& text);
    // "12 words · 3 lines"
    QString text() const;
};
