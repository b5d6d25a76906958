/*
 * Turns a song record into the compact row the library table sorts, filters and paints, and makes
 * each cell's text from that row only when it is asked for. RowTexts::fill copies a song's fields
 * into a row and points the row at key texts shared by every song in the same stored key, caching
 * them in a hash. The deque keeps each entry at a fixed address as it grows, so a row's pointer
 * stays valid until clear() drops them all.
 */
#include "ui/library/library_row.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "model/fmt.h"
#include "model/music_key.h"
#include "model/song.h"

namespace {

// The wheel position of a Camelot code ("8A" → 16, "8B" → 17); unknown keys after all.
std::int32_t camelotRank(const QString& code) {
    // Codes shorter than two characters, and codes whose part before the last character is not a
    // number, get 1000. An unrecognised key leaves the code empty, so it lands here too.
    if (code.size() < 2) return 1000;
    bool ok = false;
    const int number = code.left(code.size() - 1).toInt(&ok);
    if (!ok) return 1000;
    // Any last character other than 'B' counts as 0. For example "12B" gives 12 * 2 + 1 = 25.
    return number * 2 + (code.endsWith(u'B') ? 1 : 0);
}

const LibraryRow::KeyTexts& noKeyTexts() {
    // Rows with no key point here, with the same rank 1000 that camelotRank gives unknown codes,
    // so both sort together.
    static const LibraryRow::KeyTexts none{{}, {}, 1000};
    return none;
}

}  // namespace

QString LibraryRow::displayTitle() const { return title.isEmpty() ? QStringLiteral("Untitled") : title.toQString(); }

QString LibraryRow::artistLine() const {
    return featuring.isEmpty() ? artist.toQString() : artist + QStringLiteral(" feat. ") + featuring;
}

QString LibraryRow::genreShown() const { return genre.isEmpty() ? Fmt::missing() : genre.toQString(); }

QString LibraryRow::bpmText() const { return Fmt::bpm(bpm); }

QString LibraryRow::timeText() const {
    // Whole seconds, as the length is shown.
    const double seconds = std::isfinite(duration) && duration > 0 && duration < 1e15 ? std::round(duration) : -1;
    return Fmt::duration(seconds > 0 ? seconds : 0);
}

QString LibraryRow::earnedText(const QString& currency) const {
    return earned > 0 ? Fmt::compactMoney(earned, currency) : Fmt::missing();
}

const QString& LibraryRow::camelot() const { return (key ? *key : noKeyTexts()).camelot; }

const QString& LibraryRow::keyTip() const { return (key ? *key : noKeyTexts()).tip; }

QString LibraryRow::titleTooltip() const {
    QStringList parts{displayTitle()};
    const QString line = artistLine();
    if (!line.isEmpty()) parts << line;
    if (!version.isEmpty()) parts << version.toQString();
    parts << status.toQString();
    return parts.join(QStringLiteral(" · "));
}

const CompactText& LibraryRow::text(TextColumn column) const {
    switch (column) {
        case titleText:
            return title;
        case artistText:
            return artist;
        case versionText:
            return version;
        case genreText:
        // genreText, and the textColumnCount bound, fall through to the genre below.
        case textColumnCount:
            break;
    }
    return genre;
}

void RowTexts::fill(LibraryRow& row, const Song& song, double earned) {
    row.id = song.id;
    row.title = song.title;
    row.artist = song.artist;
    row.featuring = song.featuring;
    row.version = song.version;
    row.status = song.status;
    row.genre = song.genre;
    row.artworkPath = song.artworkPath;
    row.bpm = song.bpm;
    row.duration = song.duration;
    row.earned = earned;
    // The energy is clamped to −1000…1000 before narrowing, so it fits the 16-bit field.
    row.energy = std::int16_t(std::clamp<std::int64_t>(song.energy, -1000, 1000));
    row.favorite = song.favorite;
    // Only the exact text "Explicit" sets the flag.
    row.explicitLyrics = song.advisory == QLatin1String("Explicit");

    auto key = keys_.constFind(song.musicalKey);
    // The first song in a key builds its texts. Every later song in that key reuses the pointer
    // cached in keys_.
    if (key == keys_.cend()) {
        const QString stored = song.musicalKey;
        const QString code = MusicKey::camelot(stored).value_or(QString());
        keyTexts_.push_back(LibraryRow::KeyTexts{code, MusicKey::pretty(stored), camelotRank(code)});
        key = keys_.insert(song.musicalKey, &keyTexts_.back());
    }
    row.key = *key;
}

void RowTexts::clear() {
    keys_.clear();
    keyTexts_.clear();
}
