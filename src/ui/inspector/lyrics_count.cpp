/*
 * Counts the words and lines of lyric text in a single pass over its grapheme clusters, then
 * formats both totals as one display string.
 */
#include "ui/inspector/lyrics_count.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include "model/fmt.h"

namespace {

// A CR LF pair forms one grapheme cluster, so it matches the third case and ends a line once, not
// twice.
bool isLineBreak(QStringView cluster) { return cluster == u"\n" || cluster == u"\r" || cluster == u"\r\n"; }

bool isWhiteSpace(QStringView cluster) {
    if (cluster.isEmpty()) return false;
    const QChar lead = cluster.front();
    // Decodes a surrogate pair into its code point so characters outside the basic plane are
    // classified correctly; a lone surrogate is tested as itself.
    const char32_t first = lead.isHighSurrogate() && cluster.size() > 1 && cluster[1].isLowSurrogate()
                               ? QChar::surrogateToUcs4(lead, cluster[1])
                               : lead.unicode();
    return QChar::isSpace(first);
}

}  // namespace

LyricsCount LyricsCount::of(const QString& text) {
    LyricsCount count;
    bool inWord = false;
    bool lineHasText = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        start = end;
        if (isLineBreak(cluster)) {
            // Any other cluster, spaces included, marks the line as having text. So "  \n" counts
            // one line and "\n\n" counts none.
            if (lineHasText) ++count.lines;
            lineHasText = false;
        } else {
            lineHasText = true;
        }
        if (isWhiteSpace(cluster)) {
            // Line breaks are white space too, so a word always ends at a break.
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count.words;
        }
    }
    // Counts a last line that has no trailing break. For example, "a b\n\nc" gives 3 words and 2
    // lines, and empty text gives 0 and 0.
    if (lineHasText) ++count.lines;
    return count;
}

QString LyricsCount::text() const {
    return Fmt::count(words, QStringLiteral("word"), QStringLiteral("words")) + QStringLiteral(" · ") +
           Fmt::count(lines, QStringLiteral("line"), QStringLiteral("lines"));
}
