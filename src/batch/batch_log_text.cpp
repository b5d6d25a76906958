/*
 * Builds every log line from fixed wording, curly-quoted names, locale dates and counted nouns,
 * and reads logs back by the starts of those same lines. The start texts in the unnamed namespace
 * are shared by the writers (finished, stopped, undoStopped, interrupted, undoHeader) and by the
 * readers (cutShort, wasInterrupted, failures, lastUndoHeader, stoppedLine), so a change to one
 * wording also changes which saved logs the readers recognise. The readers over BatchLogLines
 * search its UTF-8 bytes without making texts; the QStringList overload of wasInterrupted reads
 * the texts themselves.
 */
#include "batch/batch_log_text.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <algorithm>

#include "model/fmt.h"
#include "platform/system_error_text.h"

namespace BatchLogText {

namespace {

// An empty text gives just the two quote marks.
QString inQuotes(const QString& text) { return u'“' + text + u'”'; }

// The locale's time with seconds and without a time zone.
QString mediumTime(const QDateTime& local) {
    const QLocale locale = QLocale::system();
    // English takes a fixed twelve-hour pattern with seconds; other languages take their long time
    // format.
    if (locale.language() == QLocale::English) return locale.toString(local.time(), QStringLiteral("h:mm:ss AP"));
    QString pattern = locale.timeFormat(QLocale::LongFormat);
    // In a Qt time pattern 't' is the time zone: removing it and trimming drops the zone and its
    // space, so "HH:mm:ss t" becomes "HH:mm:ss".
    pattern.remove(QLatin1Char('t'));
    return locale.toString(local.time(), pattern.trimmed());
}

// The size_t count is cast to int64 for Fmt::count, which picks between the singular and plural
// words.
QString songCount(size_t n) { return Fmt::count(std::int64_t(n), QStringLiteral("song"), QStringLiteral("songs")); }

// "3 catalog records and 1 file"
QString recordsAndFiles(size_t songs, size_t files) {
    // Both counts are worded apart, each with its own singular or plural noun.
    return Fmt::count(std::int64_t(songs), QStringLiteral("catalog record"), QStringLiteral("catalog records")) +
           QStringLiteral(" and ") + Fmt::count(std::int64_t(files), QStringLiteral("file"), QStringLiteral("files"));
}

// Each line these starts are searched by is also built from them, so the writers and readers stay
// in step.
const QString kFinishedStart = QStringLiteral("Finished: ");
const QString kStoppedStart = QStringLiteral("Stopped after ");
const QString kInterruptedStart = QStringLiteral("✗ Interrupted: ");
// Also the start of kInterruptedStart, so failures() counts an interrupted line among the
// failures.
const QString kFailureStart = QStringLiteral("✗");
const QString kUndoHeaderStart = QStringLiteral("Undo of ");

}  // namespace

QString oneLine(const QString& line) {
    const auto breaks = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    // Most lines hold no break and come back as they are, without building a new text.
    if (std::none_of(line.cbegin(), line.cend(), breaks)) return line;
    QString out;
    // Room for a few escapes; a line with more of them grows as it goes.
    out.reserve(line.size() + 8);
    for (const QChar c : line) {
        switch (c.unicode()) {
            case 0x0A:
                out += QStringLiteral("\\n");
                break;
            case 0x0B:
                out += QStringLiteral("\\v");
                break;
            case 0x0C:
                out += QStringLiteral("\\f");
                break;
            case 0x0D:
                out += QStringLiteral("\\r");
                break;
            case 0x85:
            case 0x2028:
            case 0x2029:
                out += QStringLiteral("\\u") + QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
                break;
            default:
                out += c;
        }
    }
    return out;
}

QString dateTime(const Date& date) {
    const QString day = Fmt::date(date);
    const QDateTime local = date.toQDateTime();
    // A date with no valid local date and time is given as the day alone, without the time.
    if (!local.isValid()) return day;
    return day + QStringLiteral(", ") + mediumTime(local);
}

QString applyHeader(const QString& name, const Date& date, size_t songs) {
    return QStringLiteral("Batch ") + inQuotes(name) + QStringLiteral(" — ") + dateTime(date) + QStringLiteral(" — ") +
           songCount(songs);
}

QString undoHeader(const QString& name, const Date& date) {
    // Starts with kUndoHeaderStart, which lastUndoHeader() looks for to split off the failures of
    // the last undo.
    return kUndoHeaderStart + inQuotes(name) + QStringLiteral(" — ") + dateTime(date);
}

QString catalogChanged(const QString& title, const QList<FieldChange>& changes) {
    QStringList parts;
    for (const FieldChange& c : changes)
        parts.append(c.label + u' ' + inQuotes(c.before) + QStringLiteral(" → ") + inQuotes(c.after));
    // Each change reads "label “before” → “after”", joined by "; "; with no changes the line ends
    // after the title's colon.
    return QStringLiteral("✓ Catalog · ") + title + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

QString catalogFailed(const QString& title, const QString& error) {
    return QStringLiteral("✗ Catalog · ") + title + QStringLiteral(": ") + error;
}

QString catalogSongGone(const QString& title) {
    // Starts with an en dash, not "✗", so failures() does not count a skipped song.
    return QStringLiteral("– Catalog · ") + title + QStringLiteral(": skipped (no longer in the catalog)");
}

QString fileSkipped(const QString& title, const QString& note) {
    return QStringLiteral("– File · ") + title + QStringLiteral(": skipped (") + note + u')';
}

QString catalogRestored(size_t songs) {
    return QStringLiteral("✓ Catalog: ") + songCount(songs) + QStringLiteral(" restored");
}

QString catalogChangedSince(const QString& title, const QStringList& fields) {
    // Starts with "✗", so a field left alone by an undo counts as a failure.
    return QStringLiteral("✗ Catalog · ") + title + QStringLiteral(": changed since the batch, left as it is (") +
           fields.join(QStringLiteral(", ")) + u')';
}

QString fileChangedSince(const QString& fileName) {
    return QStringLiteral("✗ ") + fileName + QStringLiteral(": its tags changed since the batch, left as they are.");
}

QString fileBackupMissing(const QString& fileName) {
    return QStringLiteral("✗ ") + fileName + QStringLiteral(": its tag backup is missing or damaged, left as it is.");
}

QString undoStopped(size_t done, size_t total) {
    // Shares kStoppedStart with stopped(), so stoppedLine() would take either if it sat just
    // before a finishing line.
    return kStoppedStart +
           Fmt::countOf(std::int64_t(done), std::int64_t(total), QStringLiteral("file"), QStringLiteral("files")) +
           u'.';
}

QString alreadyUndone(const QString& name) {
    return inQuotes(name) + QStringLiteral(" was already undone; it can't be undone again.");
}

QString recordUnreadable(const QString& name) {
    return QStringLiteral("The record of ") + inQuotes(name) +
           QStringLiteral(" can't be read, so it can't be undone. Nothing was changed.");
}

QString recordFileUnopened(int systemError) {
    // The system error number is turned into words by SystemErrorText; the sentence before it
    // stays the same.
    return QStringLiteral("Its record file can't be opened. ") + SystemErrorText::causeOrDescription(systemError);
}

QString recordFileDamaged() {
    return QStringLiteral("Its record file is damaged: it doesn't hold a whole batch record.");
}

QString recordFileOfAnother() { return QStringLiteral("Its record file holds the record of another batch."); }

QString partsFileUnopened(int systemError) {
    return QStringLiteral("Its file of later changes can't be opened. ") +
           SystemErrorText::causeOrDescription(systemError);
}

QString recordFileMissing(size_t files) {
    return QStringLiteral("Its record file is missing, and its journal names ") +
           Fmt::count(std::int64_t(files), QStringLiteral("file"), QStringLiteral("files")) +
           QStringLiteral(" the batch replaced or was about to replace.");
}

QString partDamaged(size_t line) {
    // The line number is written as given, with no offset added.
    return QStringLiteral("Line ") + QString::number(line) +
           QStringLiteral(" of its file of later changes is damaged, so what the batch did from there on isn't known.");
}

QString stopped(size_t done, size_t total) {
    return kStoppedStart +
           Fmt::countOf(std::int64_t(done), std::int64_t(total), QStringLiteral("song"), QStringLiteral("songs")) +
           u'.';
}

QString finished(size_t songs, size_t files) {
    // Starts with kFinishedStart, which cutShort() and stoppedLine() look for.
    return kFinishedStart + recordsAndFiles(songs, files) + QStringLiteral(" changed.");
}

QString stoppedForRecord(const QString& error) {
    return QStringLiteral("The batch stopped before changing more files: its record couldn't be saved. ") + error;
}

// The same sentence behind "✗ ", so the log counts it as a failure while the bare text serves as
// the error.
QString recordFailed(const QString& error) { return QStringLiteral("✗ ") + stoppedForRecord(error); }

QString notWrittenForRecord() {
    return QStringLiteral("Not written: the batch stopped, because its record couldn't be saved.");
}

QString notChangedForRecord() {
    return QStringLiteral("Not changed: the batch stopped, because its record couldn't be saved.");
}

QString notChangedWhileLocked() {
    return QStringLiteral("Not changed: the batch was stopped while another program was using the catalog.");
}

QString waitingForCatalog() { return QStringLiteral("Waiting for another program to finish with the catalog…"); }

QString fileWrittenUnlogged(const QString& fileName) {
    // The whole line goes through oneLine(), so a file name holding a line break cannot split it
    // into two log entries.
    return oneLine(QStringLiteral("✓ File · ") + fileName +
                   QStringLiteral(": written (the batch was cut short before it logged the change)"));
}

QString interrupted(size_t songs, size_t files) {
    // Starts with kInterruptedStart, the line wasInterrupted() and cutShort() look for.
    return kInterruptedStart + QStringLiteral("the batch was cut short before its end, after ") +
           recordsAndFiles(songs, files) + QStringLiteral(" were changed. Undo puts back what it changed.");
}

bool cutShort(const BatchRecord& record) {
    // Records whose id does not start with "batch-" are never cut short, whatever their log holds.
    if (!record.id.startsWith(QStringLiteral("batch-"))) return false;
    // A batch record with an empty log has neither line, so it counts as cut short.
    return std::none_of(record.log.cbegin(), record.log.cend(), [](const QString& line) {
        return line.startsWith(kFinishedStart) || line.startsWith(kInterruptedStart);
    });
}

bool wasInterrupted(const QStringList& log) {
    return std::any_of(log.cbegin(), log.cend(),
                       [](const QString& line) { return line.startsWith(kInterruptedStart); });
}

// lastStartingWith() searches from the end, and any match at all means interrupted.
bool wasInterrupted(const BatchLogLines& log) { return log.lastStartingWith(kInterruptedStart) >= 0; }

qsizetype failures(const BatchLogLines& log, qsizetype from) { return log.countStartingWith(kFailureStart, from); }

qsizetype lastUndoHeader(const BatchLogLines& log) { return log.lastStartingWith(kUndoHeaderStart); }

std::optional<QString> stoppedLine(const BatchLogLines& log) {
    // finish() writes the line just before its finishing line; an undo's own lines come after.
    const qsizetype finishing = log.lastStartingWith(kFinishedStart);
    // Below 1 covers a log with no finishing line (-1) and one whose finishing line is first, with
    // nothing before it.
    if (finishing < 1) return std::nullopt;
    QString line = log.at(finishing - 1);
    // For lines […, "Stopped after 3 of 10 songs.", "Finished: …"] the stopped line is given; any
    // other line just before the finishing line means the batch ran to its end.
    if (!line.startsWith(kStoppedStart)) return std::nullopt;
    return line;
}

}  // namespace BatchLogText
