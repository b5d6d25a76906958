#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "audio/writer/tag_edit.h"
#include "batch/batch_record.h"
#include "platform/date.h"

// The wording of the batch log lines. A line starts with "✓" for a change made, "✗" for a
// failure and "–" (en dash) for something left alone. The lines of a file written or
// restored are the bridge's own (MasterFileText). A log holds one line per entry: a record
// keeps its lines through oneLine(), so that no name (a file's, a song's) splits one.
namespace BatchLogText {

// The line with every character that would break it (line feed, carriage return, vertical
// tab, form feed, next line, line and paragraph separators) written as an escape: "\n",
// "\r", "\v", "\f", "\u0085", "\u2028", "\u2029". The record's other members keep the
// real names.
QString oneLine(const QString& line);

// The date and time in the user's locale, medium styles ("Mar 1, 2026, 2:05:09 PM").
QString dateTime(const Date& date);

// "Batch “name” — <date and time> — n songs" (counts as Fmt::count writes them)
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
// "✓ Catalog: n songs restored"
QString catalogRestored(size_t songs);
// "✗ Catalog · title: changed since the batch, left as it is (Artist, Genre)"
QString catalogChangedSince(const QString& title, const QStringList& fields);
// "✗ name: its tags changed since the batch, left as they are."
QString fileChangedSince(const QString& fileName);
// "✗ name: its tag backup is missing or damaged, left as it is."
QString fileBackupMissing(const QString& fileName);
// "Stopped after k of n files."
QString undoStopped(size_t done, size_t total);
// The error of an undo asked for a batch already undone: "“name” was already undone; it
// can't be undone again."
QString alreadyUndone(const QString& name);
// The error of an undo whose record cannot be read: "The record of “name” can't be read, so it
// can't be undone. Nothing was changed."
QString recordUnreadable(const QString& name);
// Why a saved record can't be read, as a sentence for the history:
// "Its record file can't be opened. <cause>"
QString recordFileUnopened(int systemError);
// "Its record file is damaged: it doesn't hold a whole batch record."
QString recordFileDamaged();
// "Its record file holds the record of another batch."
QString recordFileOfAnother();
// "Its file of later changes can't be opened. <cause>"
QString partsFileUnopened(int systemError);
// "Its record file is missing, and its journal names n file(s) the batch replaced or was about
// to replace."
QString recordFileMissing(size_t files);
// "Line n of its file of later changes is damaged, so what the batch did from there on isn't known."
QString partDamaged(size_t line);

// "Stopped after k of n songs."
QString stopped(size_t done, size_t total);
// The line stopped() wrote into an apply's log, when it was stopped; none for a batch that ran
// to its end, or that has no finishing line.
std::optional<QString> stoppedLine(const BatchLogLines& log);
// "Finished: s catalog records and f files changed."
QString finished(size_t songs, size_t files);

// A batch stopped because its record (or journal) could not be saved: why, "The batch
// stopped before changing more files: its record couldn't be saved. <error>"; its line, that
// after "✗ "; and the errors of the files and songs it then left alone.
QString stoppedForRecord(const QString& error);
QString recordFailed(const QString& error);
QString notWrittenForRecord();
QString notChangedForRecord();
// A song a batch stopped while another program held the catalogue could not save.
QString notChangedWhileLocked();
// The progress while a batch waits for another program to let go of the catalogue.
QString waitingForCatalog();

// Lines of a batch read back after it was cut short (by a kill, a crash, a power cut):
// "✓ File · name: written (the batch was cut short before it logged the change)", for a file
// its journal names and its log does not, then
// "✗ Interrupted: the batch was cut short before its end, after s catalog records and f
// files were changed. Undo puts back what it changed."
QString fileWrittenUnlogged(const QString& fileName);
QString interrupted(size_t songs, size_t files);
// Whether the record is of a batch (not a health fix or a tag import) whose log has neither
// its finishing line nor the line saying it was interrupted: one under way, or one cut short
// and not read back as such yet.
bool cutShort(const BatchRecord& record);
// Whether a batch's log says it was interrupted.
bool wasInterrupted(const QStringList& log);
bool wasInterrupted(const BatchLogLines& log);
// How many lines from `from` on tell of a failure ("✗").
qsizetype failures(const BatchLogLines& log, qsizetype from = 0);
// The last undo's header (undoHeader()), or -1.
qsizetype lastUndoHeader(const BatchLogLines& log);

}  // namespace BatchLogText
