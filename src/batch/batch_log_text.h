#pragma once

#include <QList>
#include <QString>

#include "audio/writer/tag_edit.h"
#include "platform/date.h"

// The wording of the batch log lines. A line starts with "✓" for a change made, "✗" for a
// failure and "–" (en dash) for something left alone.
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
// "✓ File · name: Artist → “new”; … (audio verified identical)"
QString fileWritten(const QString& fileName, const QList<FieldChange>& changes);
// "✗ File · name: <error>"
QString fileFailed(const QString& fileName, const QString& error);
// "– File · title: skipped (note)"
QString fileSkipped(const QString& title, const QString& note);
// "Stopped after k of n song(s)."
QString stopped(size_t done, size_t total);
// "Finished: s catalog record(s) and f file(s) changed."
QString finished(size_t songs, size_t files);

}  // namespace BatchLogText
