/*
 * Turns the catalogue's songs and the library selection into sets of song ids, and formats the
 * filter and the picked count. Each set-building function goes through idsWhere, which keeps the
 * id of every song a predicate accepts. A song's registration state is read only from its SR, PA
 * and case numbers.
 */
#include "ui/registration/prep_picks.h"

#include "model/fmt.h"
#include "model/search_form.h"
#include "model/text.h"
#include "registration/registration_planner.h"

namespace PrepPicks {

bool isUnregistered(const Song& song) {
    return song.srNumber.isEmpty() && song.paNumber.isEmpty() && song.crCaseNumber.isEmpty();
}

QString registrationMark(const Song& song) {
    // An SR or PA number outranks a case number: a song with both a PA number and a case number
    // shows "registered".
    if (!song.srNumber.isEmpty() || !song.paNumber.isEmpty()) return QStringLiteral("registered");
    if (!song.crCaseNumber.isEmpty()) return QStringLiteral("filed");
    return {};
}

namespace {

template <class Keep>
QSet<QString> idsWhere(const RecordList<Song>& songs, Keep keep) {
    QSet<QString> ids;
    for (const Song& song : songs)
        if (keep(song)) ids.insert(song.id);
    return ids;
}

}  // namespace

QSet<QString> preselection(const RecordList<Song>& songs, const QSet<QString>& selected) {
    // With fewer than two songs selected, the selection is ignored. Example: three selected songs,
    // only one of them unregistered, gives a chosen set of 1, so every unregistered song of the
    // catalogue is picked instead.
    if (selected.size() >= 2) {
        const QSet<QString> chosen =
            idsWhere(songs, [&](const Song& s) { return selected.contains(s.id) && isUnregistered(s); });
        if (chosen.size() >= 2) return chosen;
    }
    return idsWhere(songs, isUnregistered);
}

QSet<QString> quickPick(QuickPick pick, const RecordList<Song>& songs, const QSet<QString>& selected) {
    switch (pick) {
        case QuickPick::allNotRegistered:
            return idsWhere(songs, isUnregistered);
        case QuickPick::unreleasedOnly:
            return idsWhere(songs,
                            [](const Song& s) { return isUnregistered(s) && !RegistrationPlanner::isPublished(s); });
        case QuickPick::releasedOnly:
            return idsWhere(songs,
                            [](const Song& s) { return isUnregistered(s) && RegistrationPlanner::isPublished(s); });
        case QuickPick::librarySelection:
            // The selection is returned unfiltered, including registered songs.
            return selected;
        case QuickPick::none:
            return {};
    }
    // This line is reached only for a value outside the enum's named members.
    return {};
}

QString effectiveFilter(const QString& typed) { return Text::searchForm(Text::trimSpacesTabs(typed)); }

bool matches(const Song& song, const QString& filter) {
    if (filter.isEmpty()) return true;
    return Text::holds(song.displayTitle(), filter) || Text::holds(song.artist, filter);
}

QString pickedSubtitle(qsizetype picked, qsizetype songs) {
    return Fmt::countOf(picked, songs, QStringLiteral("song"), QStringLiteral("songs")) + QStringLiteral(" picked.");
}

}  // namespace PrepPicks
