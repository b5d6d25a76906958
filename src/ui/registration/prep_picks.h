#pragma once

#include <QSet>
#include <QString>
#include <vector>

#include "model/record_list.h"
#include "model/song.h"

// Which songs the Copyright Prep screen picks: the choice made when the screen opens,
// the quick picks, and the song list's filter. Plain functions over the catalogue's
// songs; nothing here reads the store or the screen.
namespace PrepPicks {

// No SR number, no PA number and no case number (exactly empty: a blank counts as set).
bool isUnregistered(const Song& song);

// The pill of a song's row: "registered" with an SR or PA number, else "filed" with a
// case number, else empty.
QString registrationMark(const Song& song);

// The songs picked when the screen opens: the unregistered songs among `selected` when
// there are two or more of them, else every unregistered song of the catalogue.
QSet<QString> preselection(const RecordList<Song>& songs, const QSet<QString>& selected);

enum class QuickPick { allNotRegistered, unreleasedOnly, releasedOnly, librarySelection, none };

// The picked set a quick pick makes, over every song of the catalogue: the unregistered
// songs (all, only the unpublished or only the published ones), the library's
// selection as it is, or nothing.
QSet<QString> quickPick(QuickPick pick, const RecordList<Song>& songs, const QSet<QString>& selected);

// The filter as it applies: blanks and tabs trimmed at both ends (line breaks stay), in the
// search form (Text::searchForm).
QString effectiveFilter(const QString& typed);

// Whether a song is listed under an effective filter: always for an empty filter, else
// when its display title, or failing that its artist, holds the filter in any letter case
// and whether its letters are written composed or decomposed.
bool matches(const Song& song, const QString& filter);

// "3 of 120 songs picked."
QString pickedSubtitle(qsizetype picked, qsizetype songs);

}  // namespace PrepPicks
