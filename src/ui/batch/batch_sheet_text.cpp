/*
 * Builds every piece of text the batch sheet shows, from page subtitles and close refusals to
 * progress labels, notices after an apply or undo, history lines, undo confirmations, toggle
 * captions and the refusal of a standard tag name. Each function is a pure mapping from its
 * arguments (page, run, counts, BatchSummary) to a string and keeps no state. Counts go through
 * Fmt so singular and plural follow the number, and batch and preset names are set in curly quotes
 * by one helper.
 */
#include "ui/batch/batch_sheet_text.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "batch/batch_log_text.h"
#include "batch/batch_tokens.h"
#include "model/fmt.h"

namespace BatchSheetText {

namespace {

// Curly quotes around a name; every notice that names a batch, preset or tag goes through here, so
// they all quote alike.
QString quoted(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

// Fmt::count picks the singular or plural noun from n, as files() does below.
QString records(qsizetype n) {
    return Fmt::count(n, QStringLiteral("catalog record"), QStringLiteral("catalog records"));
}
QString files(qsizetype n) { return Fmt::count(n, QStringLiteral("file"), QStringLiteral("files")); }

}  // namespace

// Outside the edit page a run under way outranks the page, so a result page during an apply shows
// the applying line and not the previous batch's outcome. On the result page the checks go undone,
// undo left, interrupted, stopped, done, and the first that matches wins.
QString subtitle(Page page, Run run, const BatchSummary* shown) {
    if (page != Page::edit && run == Run::preparing)
        return QStringLiteral("Preparing the batch. Its record is saved before anything changes.");
    if (page != Page::edit && run == Run::applying)
        return QStringLiteral("Applying the batch. Every change goes into the log as it is made.");
    if (page != Page::edit && run == Run::undoing)
        return QStringLiteral("Undoing the batch. Catalog values and file tags go back as they were.");
    switch (page) {
        case Page::edit:
            return QStringLiteral("1 · Choose songs and fields  ·  2 · Preview  ·  3 · Apply (undoable)");
        case Page::preview:
            return QStringLiteral("Check every change below. Nothing has been written yet.");
        case Page::result:
            if (shown && shown->undoneAt)
                return QStringLiteral("Undone. Catalog values and file tags are back as they were before the batch.");
            if (shown && shown->undoLeft) {
                // An undo that left every song and file (stopped before the first, or each changed
                // since) undid none of the batch.
                const BatchUndoLeft& left = *shown->undoLeft;
                // Nothing undone when what was left covers at least every song and file the batch
                // touched. For example, a batch of 12 songs and 3 files whose undo left 12 song
                // ids and 3 files reads "Not undone yet"; one that left 5 songs reads "Partly
                // undone".
                if (size_t(left.songIDs.size()) >= shown->songs && left.files.size() >= shown->filesWritten.size())
                    return QStringLiteral("Not undone yet. The log says why; Undo This Batch tries it again.");
                return QStringLiteral(
                    "Partly undone. The log names what was left as it is; Undo This Batch tries it again.");
            }
            if (shown && shown->outline.interrupted)
                return QStringLiteral(
                    "Interrupted. The batch was cut short; the log shows what it changed, and that can be undone.");
            if (shown && shown->outline.stoppedLine)
                return *shown->outline.stoppedLine +
                       QStringLiteral(" Every change it made is in the log, and the batch can be undone.");
            return QStringLiteral("Done. Every change is in the log, and the whole batch can be undone.");
        case Page::history:
            return QStringLiteral("Earlier batches and health fixes. Undo puts catalog values and file tags back.");
    }
    // Reached only for a page value outside the enum, giving an empty subtitle.
    return {};
}

// Waiting for the catalogue changes the reason only for applying and undoing; planning and
// preparing fall to their own lines, and Run::none gives an empty refusal.
QString closeRefusal(Run run, bool waiting) {
    if (waiting && (run == Run::applying || run == Run::undoing))
        return QStringLiteral("The sheet stays open while the ") +
               (run == Run::applying ? QStringLiteral("batch") : QStringLiteral("undo")) +
               QStringLiteral(
                   " waits for another program to finish with the catalog. Stop ends it there, changing nothing "
                   "more; then Close.");
    switch (run) {
        case Run::applying:
            return QStringLiteral(
                "The sheet stays open while the batch writes files. Stop ends it after the files being written; "
                "then Close.");
        case Run::undoing:
            return QStringLiteral(
                "The sheet stays open while the undo puts files back. Stop ends it after the file being restored; "
                "then Close.");
        case Run::planning:
            return QStringLiteral("The sheet stays open while the preview is planned; it can be closed once it shows.");
        case Run::preparing:
            return QStringLiteral(
                "The sheet stays open while the batch is prepared. Stop ends it before anything changes; then Close.");
        case Run::none:
            break;
    }
    return {};
}

// The noun follows the count, so one change and several changes read differently.
QString applyTitle(size_t changing) {
    return QStringLiteral("Apply ") +
           Fmt::count(qsizetype(changing), QStringLiteral("Change"), QStringLiteral("Changes"));
}

// done counts rows finished, so the label names the row now under way as done + 1, capped at total
// so a last report with done == total does not overshoot. For example, done 2 of 12 with text
// "Title" gives "Applying 3 of 12: Title", and done 12 of 12 still gives "12 of 12".
QString progressLabel(const QString& verb, size_t done, size_t total, const QString& text) {
    QString label = verb + QLatin1Char(' ') + Fmt::number(qsizetype(std::min(total, done + 1))) +
                    QStringLiteral(" of ") + Fmt::number(qsizetype(total));
    // Without text the label ends at the count, with no dangling colon.
    if (!text.isEmpty()) label += QStringLiteral(": ") + text;
    return label;
}

QString preparingLabel() { return QStringLiteral("Checking the room on the disks and saving the batch's record…"); }

QString stoppedBeforeStart() { return QStringLiteral("The batch was stopped before it changed anything."); }

// Every undo line starts "Undoing “name”: ". The step chooses the noun counted, and waiting for
// the catalogue borrows the log's own wording.
QString undoProgress(const QString& name, size_t songs, const BatchUndo::Progress& progress) {
    using Step = BatchUndo::Progress::Step;
    const QString start = QStringLiteral("Undoing ") + quoted(name) + QStringLiteral(": ");
    const auto of = [&](const QString& singular, const QString& plural) {
        return start + Fmt::countOf(qsizetype(progress.done), qsizetype(progress.total), singular, plural);
    };
    switch (progress.step) {
        case Step::reading:
            // With no song count known the reading line shows no number at all.
            if (songs == 0) return start + QStringLiteral("reading its log…");
            // The count of songs read moves as the reading goes, so that a long one shows it goes.
            return start + QStringLiteral("reading its log (") +
                   (progress.done > 0 ? Fmt::countOf(qsizetype(std::min(progress.done, songs)), qsizetype(songs),
                                                     QStringLiteral("song"), QStringLiteral("songs"))
                                      : Fmt::count(qsizetype(songs), QStringLiteral("song"), QStringLiteral("songs"))) +
                   QStringLiteral(")…");
        case Step::songs:
            return of(QStringLiteral("song"), QStringLiteral("songs"));
        case Step::credits:
            return of(QStringLiteral("writer credit"), QStringLiteral("writer credits"));
        case Step::files:
            return of(QStringLiteral("file"), QStringLiteral("files"));
        case Step::waitingForCatalog:
            return start + BatchLogText::waitingForCatalog();
    }
    // Reached only for a step outside the enum, leaving just the prefix.
    return start;
}

// A preset still called "Untitled" gives the batch the generic name instead.
QString batchName(const QString& presetName) {
    return presetName == QLatin1String("Untitled") ? QStringLiteral("Batch edit") : presetName;
}

// Zero or a negative count adds nothing, so callers can append it unconditionally.
QString errorsSuffix(int failed) {
    if (failed <= 0) return {};
    return QStringLiteral(" with ") + Fmt::count(failed, QStringLiteral("error"), QStringLiteral("errors")) +
           QStringLiteral(" — see the log");
}

// With failures the errors suffix takes the place of the undo reminder; without any, the notice
// ends by saying it can be undone.
QString appliedNotice(const BatchSummary& record, int failed) {
    const QString text = QStringLiteral("Batch ") + quoted(record.name) + QStringLiteral(" applied — ") +
                         records(qsizetype(record.songs)) + QStringLiteral(", ") + files(record.filesWritten.size());
    if (failed > 0) return text + errorsSuffix(failed) + QLatin1Char('.');
    return text + QStringLiteral(". Undo any time.");
}

QString undidNotice(const QString& name, int failed) {
    return QStringLiteral("Undid ") + quoted(name) + errorsSuffix(failed) + QLatin1Char('.');
}

// When neither a record nor a file went back, the notice says nothing changed rather than
// reporting zero of each.
QString undoStoppedNotice(const QString& name, size_t songs, size_t ofSongs, size_t files, size_t ofFiles) {
    if (songs == 0 && files == 0)
        return QStringLiteral("Stopped undoing ") + quoted(name) +
               QStringLiteral(" before it put anything back: nothing was changed. Undo This Batch tries it again.");
    return QStringLiteral("Stopped undoing ") + quoted(name) + QStringLiteral(" after ") +
           Fmt::countOf(qsizetype(songs), qsizetype(ofSongs), QStringLiteral("catalog record"),
                        QStringLiteral("catalog records")) +
           QStringLiteral(" and ") +
           Fmt::countOf(qsizetype(files), qsizetype(ofFiles), QStringLiteral("file"), QStringLiteral("files")) +
           QStringLiteral(". The log says what went back; Undo This Batch puts back the rest.");
}

// Exactly one batch gets the singular sentence; any other count is spelled out with
// QString::number.
QString recoveredNotice(int batches) {
    if (batches == 1)
        return QStringLiteral(
            "A batch was cut short when Cadenzo last ran. Its log in Batch Edit ▸ History & Undo shows what it "
            "changed, and it can be undone.");
    return QString::number(batches) +
           QStringLiteral(
               " batches were cut short when Cadenzo last ran. Their logs in Batch Edit ▸ History & Undo show what "
               "they changed, and they can be undone.");
}

QString undoQuestion(const BatchSummary& record) {
    return QStringLiteral("Undo ") + quoted(record.name) + QLatin1Char('?');
}

// After an earlier undo that left things behind, the counts are what it left (songs plus writer
// credits); otherwise the whole batch's songs and files.
QString undoDetails(const BatchSummary& record) {
    const std::optional<BatchUndoLeft>& left = record.undoLeft;
    const auto recordCount = left ? left->songIDs.size() + left->creditIDs.size() : qsizetype(record.songs);
    // An undo of an earlier version left the backups of its files only.
    const auto fileCount = left ? std::max(left->files.size(), left->backupIDs.size()) : record.filesWritten.size();
    QString text = records(recordCount) + (recordCount == 1 ? QStringLiteral(" goes back to its earlier values")
                                                            : QStringLiteral(" go back to their earlier values"));
    // With no files the sentence ends after the records, with no mention of tags or audio.
    if (fileCount == 0) return text + QLatin1Char('.');
    return text + QStringLiteral(" and ") + files(fileCount) +
           (fileCount == 1 ? QStringLiteral(" gets its earlier tags back")
                           : QStringLiteral(" get their earlier tags back")) +
           QStringLiteral(" (the audio is checked first).");
}

// The date is shown in local time in the user's locale. An unreadable record stops after it,
// because its song and file counts cannot be trusted to mean anything.
QString historyDetail(const BatchSummary& record) {
    const QLocale locale;
    const QDateTime at = record.date.toQDateTime().toLocalTime();
    QString text;
    text = locale.toString(at.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
           locale.toString(at.time(), QLocale::ShortFormat);
    if (!record.unreadable.isEmpty()) return text + QStringLiteral(" · can't be read, so it can't be undone");
    text += QStringLiteral(" · ") + records(qsizetype(record.songs)) + QStringLiteral(" · ") +
            files(record.filesWritten.size());
    // Undone and interrupted marks are appended independently, so a batch can carry both.
    if (record.undoneAt) text += QStringLiteral(" · undone");
    if (record.outline.interrupted) text += QStringLiteral(" · interrupted");
    return text;
}

QString historyName(const BatchSummary& record) {
    // A name is kept whenever present, and a readable record with an empty name also shows empty;
    // only an unreadable nameless record falls back to its id.
    if (!record.name.isEmpty() || record.unreadable.isEmpty()) return record.name;
    return QStringLiteral("Batch record ") + quoted(record.id);
}

QString savedPreset(const QString& name) { return QStringLiteral("Saved preset ") + quoted(name) + QLatin1Char('.'); }

// The tokens the engine accepts are listed after the hint, separated by spaces.
QString fieldsHint() {
    return QStringLiteral("Fill only the fields you want to change. Empty fields are left alone. Tokens: ") +
           BatchEngine::tokens().join(QLatin1Char(' '));
}

QString toggleText(Toggle toggle) {
    switch (toggle) {
        case Toggle::toCatalog:
            return QStringLiteral("Update the catalog (Cadenzo's database)");
        case Toggle::toFiles:
            return QStringLiteral(
                "Write tags into each song's master audio file (backed up first, audio never re-encoded)");
        case Toggle::addWriter:
            return QStringLiteral("Add the composer as a 100% writer on songs that have no writers yet");
        case Toggle::syncCodes:
            return QStringLiteral(
                "Also write each song's own title, ISRC, BPM, key and UPC from the catalog into its file");
    }
    // Reached only for a toggle outside the enum.
    return {};
}

// The refusal points first to the batch field that writes the tag, then to the sync toggle, whose
// caption is quoted exactly as shown; if neither applies it says a batch does not write that tag.
QString standardTagRefusal(const QString& name, const StandardTag& tag) {
    const QString start = quoted(name) + QStringLiteral(" is the standard ") + TagKeys::label(tag.key) +
                          QStringLiteral(" tag, not a custom one: ");
    if (tag.batchField)
        return start + QStringLiteral("fill in ") + quoted(BatchFields::label(*tag.batchField)) +
               QStringLiteral(" above.");
    if (tag.syncCode)
        return start + QStringLiteral("tick ") + quoted(toggleText(Toggle::syncCodes)) + QStringLiteral(" below.");
    return start + QStringLiteral("a batch does not write it.");
}

}  // namespace BatchSheetText
