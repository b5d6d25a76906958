#include "ui/library/library_row.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "model/fmt.h"
#include "model/music_key.h"
#include "model/song.h"

namespace {

// The wheel position of a Camelot code ("8A" → 16, "8B" → 17); unknown keys after all.
double camelotRank(const QString& code) {
    if (code.size() < 2) return 1000;
    bool ok = false;
    const int number = code.left(code.size() - 1).toInt(&ok);
    if (!ok) return 1000;
    return number * 2 + (code.endsWith(u'B') ? 1 : 0);
}

}  // namespace

QString LibraryRow::displayTitle() const { return title.isEmpty() ? QStringLiteral("Untitled") : title; }

QString LibraryRow::genreShown() const { return genre.isEmpty() ? Fmt::missing() : genre; }

QString LibraryRow::titleTooltip() const {
    QStringList parts{displayTitle()};
    if (!artistLine.isEmpty()) parts << artistLine;
    if (!version.isEmpty()) parts << version;
    parts << status;
    return parts.join(QStringLiteral(" · "));
}

const QString& LibraryRow::text(TextColumn column) const {
    switch (column) {
        case titleText:
            return title;
        case artistText:
            return artist;
        case versionText:
            return version;
        case genreText:
        case textColumnCount:
            break;
    }
    return genre;
}

void RowTexts::fill(LibraryRow& row, const Song& song, double earned, const QString& currency) {
    row.id = song.id;
    row.title = song.title;
    row.artist = song.artist;
    row.artistLine = song.featuring.isEmpty() ? song.artist : song.artistLine();
    row.version = song.version;
    row.status = song.status;
    row.genre = song.genre;
    row.artworkPath = song.artworkPath;
    row.bpm = song.bpm;
    row.duration = song.duration;
    row.earned = earned;
    row.energy = int(std::clamp<std::int64_t>(song.energy, -1000, 1000));
    row.favorite = song.favorite;
    row.explicitLyrics = song.advisory == QLatin1String("Explicit");

    auto bpm = bpm_.constFind(song.bpm);
    if (bpm == bpm_.cend()) bpm = bpm_.insert(song.bpm, Fmt::bpm(song.bpm));
    row.bpmText = *bpm;

    // Fmt::duration shows whole seconds; one text per shown length.
    const double seconds =
        std::isfinite(song.duration) && song.duration > 0 && song.duration < 1e15 ? std::round(song.duration) : -1;
    const auto secondsKey = qint64(seconds);
    auto time = time_.constFind(secondsKey);
    if (time == time_.cend()) time = time_.insert(secondsKey, Fmt::duration(seconds > 0 ? seconds : 0));
    row.timeText = *time;

    auto key = keys_.constFind(song.musicalKey);
    if (key == keys_.cend()) {
        const QString code = MusicKey::camelot(song.musicalKey).value_or(QString());
        key = keys_.insert(song.musicalKey, KeyTexts{code, MusicKey::pretty(song.musicalKey), camelotRank(code)});
    }
    row.camelot = key->camelot;
    row.keyTip = key->tip;
    row.keyRank = key->rank;

    row.earnedText = earned > 0 ? Fmt::compactMoney(earned, currency) : Fmt::missing();
}

void RowTexts::clear() {
    bpm_.clear();
    time_.clear();
    keys_.clear();
}
