#pragma once

#include <QString>
#include <QStringList>

#include "batch/batch_record.h"
#include "batch/batch_undo.h"
#include "batch/standard_tag.h"

// The batch sheet's own sentences: the line under its title per page, its button titles,
// progress labels, notices and the undo question.
namespace BatchSheetText {

enum class Page { edit, preview, result, history };
// What the sheet is doing: nothing, planning the preview, preparing a batch (the room on the
// disks checked and its record saved, before anything changes), applying or undoing one.
enum class Run { none, planning, preparing, applying, undoing };

// The line under the title: the page's, or while a batch is applied or undone, what is
// happening. On the result page it says what became of the batch `shown`: done, stopped (how
// far it got, as its log says), undone, partly undone or interrupted.
QString subtitle(Page page, Run run = Run::none, const BatchSummary* shown = nullptr);
// Why the sheet stays open when it is asked to close while it works, and what to do, naming
// the buttons the sheet shows then; `waiting`: an apply or undo waits for another program to
// let go of the catalogue.
QString closeRefusal(Run run, bool waiting = false);
// "Apply n Changes", the singular for exactly one.
QString applyTitle(size_t changing);
// "Planning i of n", "Applying i of n: title", "Undoing i of n": the item being worked on,
// counted from 1 and never past the total.
QString progressLabel(const QString& verb, size_t done, size_t total, const QString& text = {});
// The progress label while a batch is prepared.
QString preparingLabel();
// The notice of an apply stopped while it was prepared, before it changed anything.
QString stoppedBeforeStart();
// The progress of an undo of the batch `name` over `songs` songs: "Undoing “name”: reading its
// log (100000 songs)…", then "…: reading its log (23000 of 100000 songs)…", "…: 4000 of 100000 songs", "…: 3 of 12
// writer credits", "…: 2 of 40 files", or "…: Waiting for another program to finish with the catalog…"; counts as
// Fmt::count writes them, as the batch's other counts.
QString undoProgress(const QString& name, size_t songs, const BatchUndo::Progress& progress);
// The batch's name: the preset's, except that "Untitled" names it "Batch edit".
QString batchName(const QString& presetName);

// " with K errors — see the log" for K failures (" with 1 error …"); empty for none.
QString errorsSuffix(int failed);
// "Batch “name” applied — s catalog records, f files. Undo any time.", or with the
// errors named in place of "Undo any time." when the log has ✗ lines.
QString appliedNotice(const BatchSummary& record, int failed);
// "Undid “name”.", or "Undid “name” with K errors — see the log."
QString undidNotice(const QString& name, int failed);
// "Stopped undoing “name” after 3 of 10 catalog records and 0 of 4 files. The log says what
// went back; Undo This Batch puts back the rest."; with neither a record nor a file tried, that
// nothing was changed.
QString undoStoppedNotice(const QString& name, size_t songs, size_t ofSongs, size_t files, size_t ofFiles);

// The notice of batches found cut short at start: "A batch was cut short when Cadenzo last
// ran. Its log in Batch Edit ▸ History & Undo shows what it changed, and it can be undone."
// ("n batches were …", "Their logs …" for several).
QString recoveredNotice(int batches);

// The undo question: "Undo “name”?" and what it will do: "s catalog records go back to their
// earlier values and f files get their earlier tags back (the audio is checked first)." (or
// "1 catalog record goes back to its earlier values", "1 file gets its earlier tags back");
// after an undo that left something, of what it left (songs and created credits, files).
QString undoQuestion(const BatchSummary& record);
QString undoDetails(const BatchSummary& record);

// "Mar 1, 2026, 2:05 PM · s catalog records · f files[ · undone][ · interrupted]"; of a
// record that cannot be read, "Mar 1, 2026, 2:05 PM · can't be read, so it can't be undone".
QString historyDetail(const BatchSummary& record);
// The name a history row shows: the batch's, or for a record that cannot be read and whose name
// is not known, "Batch record “id”".
QString historyName(const BatchSummary& record);

// "Saved preset “name”."
QString savedPreset(const QString& name);
// "Fill only the fields you want to change. … Tokens: {title} …"
QString fieldsHint();
// The switches of "Where to apply", in the order shown.
enum class Toggle { toCatalog, toFiles, addWriter, syncCodes };
QString toggleText(Toggle toggle);
// Why a custom tag may not have the name of a standard tag, and which field to use.
QString standardTagRefusal(const QString& name, const StandardTag& tag);

}  // namespace BatchSheetText
