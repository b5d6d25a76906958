/*
 * Cleans the ISRC prefix the user typed, gathers the codes already in use, and hands out new codes
 * one at a time. The constructor checks the prefix, and only when it is usable does it collect the
 * clean ISRC of every song plus the `skipping` codes. next() builds the stem (prefix plus
 * two-digit year) and, on the first request for that stem, finds the highest designation in use.
 * It then caches the next number to try and adds each code it hands out to the used set. nextISRC
 * runs a one-off numbering with the saved prefix.
 */
#include "checks/isrc/isrc_numbering.h"

#include "model/code_check.h"
#include "model/text.h"

namespace {

constexpr int kLastDesignation = 99999;
constexpr qsizetype kPrefixLength = 5;
constexpr qsizetype kCodeLength = 12;

bool isAsciiLetterOrDigit(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Zero-padded decimal: digits(7, 5) gives "00007", digits(24, 2) gives "24".
QString digits(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// The typed prefix as a message quotes it: a prefix is a few characters, so anything longer
// is cut, lest a pasted page fill the message.
QString quoted(const QString& typed) {
    constexpr qsizetype kShown = 12;
    const QStringList characters = Text::graphemes(typed.trimmed());
    // Counts graphemes, so a combined character counts as one; a short prefix is quoted whole,
    // trimmed.
    if (characters.size() <= kShown) return u'\u201C' + typed.trimmed() + u'\u201D';
    return u'\u201C' + characters.mid(0, kShown).join(QString()) + QStringLiteral("\u2026\u201D");
}

// The letters and digits of the typed prefix, upper-cased. Sets `problem` when they are not
// five characters of A–Z and 0–9 of which the first two, the country code, are letters.
QString cleanPrefix(const QString& typed, QString& problem) {
    QString kept;
    bool foreign = false;
    for (const char32_t c : typed.toUcs4()) {
        // Spaces, dashes and punctuation are dropped silently, so "us-ab1" keeps "USAB1".
        if (!QChar::isLetter(c) && !QChar::isNumber(c)) continue;
        if (isAsciiLetterOrDigit(c))
            kept.append(QChar(char16_t(c)).toUpper());
        else
            foreign = true;
    }
    // Only the first failing check is reported: empty, then non-ASCII letters or digits, then
    // length, then the country letters.
    if (typed.trimmed().isEmpty())
        problem = QStringLiteral(
            "Set your ISRC prefix first: the 2-letter country code and your 3-character registrant code.");
    else if (foreign)
        problem = QStringLiteral("The ISRC prefix %1 can only use the letters A\u2013Z and the digits 0\u20139.")
                      .arg(quoted(typed));
    else if (kept.size() != kPrefixLength)
        problem = QStringLiteral(
                      "The ISRC prefix %1 must have 5 letters or digits: 2 for the country and 3 for the registrant.")
                      .arg(quoted(typed));
    else if (!kept[0].isLetter() || !kept[1].isLetter())
        problem = QStringLiteral(
                      "The ISRC prefix %1 must begin with the 2-letter country code (such as US or GB), then the "
                      "3-character registrant code.")
                      .arg(quoted(typed));
    return kept;
}

// The designation of a clean code of the stem, 0 when its last five characters are no number.
int designation(const QString& code) {
    int value = 0;
    // Reads indices 7 to 11, so the code must have 12 characters; next() checks the size before
    // calling.
    for (qsizetype i = kCodeLength - 5; i < kCodeLength; ++i) {
        const char16_t c = code[i].unicode();
        if (c < u'0' || c > u'9') return 0;
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

namespace CatalogTools {

IsrcNumbering::IsrcNumbering(const CatalogReader& catalog, const QString& prefix, const QSet<QString>& skipping)
    : inUse_(skipping) {
    prefix_ = cleanPrefix(prefix, prefixProblem_);
    // With an unusable prefix the used set holds only `skipping`, and next() returns the problem
    // before reading it.
    if (!prefixProblem_.isEmpty()) return;
    const RecordList<Song>& songs = catalog.songs();
    inUse_.reserve(qsizetype(songs.size()) + skipping.size());
    // Cleaned so the catalogue codes compare with stems built from the cleaned prefix.
    for (const Song& song : songs) inUse_.insert(CodeCheck::clean(song.isrc));
}

IsrcNumbering::Assignment IsrcNumbering::next(int year) {
    if (!prefixProblem_.isEmpty()) return {std::nullopt, prefixProblem_};
    // The double modulo keeps negative years in 0–99: 2024 gives "24", -1 gives "99"; with prefix
    // "USAB1" the stem is "USAB124".
    const QString stem = prefix_ + digits((year % 100 + 100) % 100, 2);
    auto it = nextFor_.find(stem);
    if (it == nextFor_.end()) {
        int highest = 0;
        // The scan runs once per stem; later calls resume from the cached number, which is why
        // gaps below the highest are never filled.
        for (const QString& code : std::as_const(inUse_))
            if (code.size() == kCodeLength && code.startsWith(stem)) highest = std::max(highest, designation(code));
        it = nextFor_.insert(stem, highest + 1);
    }
    int candidate = *it;
    while (candidate <= kLastDesignation && inUse_.contains(stem + digits(candidate, 5))) ++candidate;
    if (candidate > kLastDesignation) {
        *it = candidate;
        return {std::nullopt, QStringLiteral("No ISRC is left for %1 under %2-%3: every number up to 99999 is taken.")
                                  .arg(QString::number(year), prefix_.left(2), prefix_.mid(2))};
    }
    const QString code = stem + digits(candidate, 5);
    inUse_.insert(code);
    *it = candidate + 1;
    // The used set keeps the clean form while the caller gets the display form.
    return {CodeCheck::formatISRC(code), {}};
}

std::optional<QString> nextISRC(int year, const CatalogReader& catalog, const QSet<QString>& skipping) {
    // A fresh numbering per call rereads the catalogue and the setting, so two calls with the same
    // `skipping` return the same code.
    return IsrcNumbering(catalog, isrcPrefix(), skipping).next(year).code;
}

}  // namespace CatalogTools
