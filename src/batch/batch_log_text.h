#pragma once

#include <QList>
#include <QString>

#include "audio/writer/tag_edit.h"
#include "platform/date.h"

// The wording of the batch log lines. A line starts with "✓" for a change made, "✗" for a
// failure and "–" (en dash) for something left alone. The lines of a file written or
// restored are the bridge's own (MasterFileText).
namespace BatchLogText {

// The date and time in the user's locale, medium styles ("Mar 1, 2026, 2:05:09 PM").
QString dateTime(const Date& date);

// "Batch “name” — <date and time> — n song(s)"
QString applyHeader(const QString& name, const Date& date, size_t songs);
// "Undo of “name” — <date and time>"
QString undoHeader(const QString& name, const Date& date);

// "✓ Catalog · title: Artist “old” → “new”; …"
QString catalogChanged(const QString& title, const QList<FieldChange>& changes);
// "✗ Catalog · title: <error>"
QString catalogFailed(const QString& title, const QString& error);
// "– Catalog · title: skipped (no longer in the catalog)"
QString catalogSongGone(const QString& title);
// "– File · title: skipped (note)"
QString fileSkipped(const QString& title, const QString& note);
// Lines of an undo:
// "✓ Catalog: n song(s) restored"
QString catalogRestored(size_t songs);
// "✗ Catalog · title: changed since the batch, left as it is (Artist, Genre)"
QString catalogChangedSince(const QString& title, const QStringList& fields);
// "✗ name: its tags changed since the batch, left as they are."
QString fileChangedSince(const QString& fileName);
// "Stopped after k of n file(s)."
QString undoStopped(size_t done, size_t total);
// The error of an undo asked for a batch already undone: "“name” was already undone; it
// can't be undone again."
QString alreadyUndone(const QString& name);

// "Stopped after k of n song(s)."
QString stopped(size_t done, size_t total);
// "Finished: s catalog record(s) and f file(s) changed."
QString finished(size_t songs, size_t files);

}  // namespace BatchLogText
