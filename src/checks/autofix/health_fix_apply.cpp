/*
 * Runs a health auto-fix from the button to the saved batch. run() handles the drive recheck at
 * once; for any other fix it takes the exclusive-run token, plans the fix, and stops on a plan
 * alert or an empty plan. Otherwise it asks for confirmation and hands the plan to applyFix.
 * applyFix puts each planned change onto the song as it is stored now and, for ISRCs, renumbers
 * codes another song took meanwhile. It writes the undo record to the batch log before any save,
 * then saves each song on its own and writes the record again with only the saves that worked.
 */
#include <QDate>
#include <QFile>
#include <algorithm>
#include <cmath>

#include "checks/autofix/health_fix.h"
#include "checks/autofix/health_fix_fields.h"
#include "checks/isrc/isrc_numbering.h"
#include "checks/isrc/isrc_prefix.h"
#include "model/catalog_index.h"
#include "model/code_check.h"
#include "model/fmt.h"
#include "platform/error.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"

namespace HealthGuide {

namespace {

// The confirmation lists at most this many changes: with 9 changes it shows 6 lines and then "…
// and 3 more".
constexpr int kListedChanges = 6;

// Passes both word forms to Fmt::count with n, for every song count the user sees.
QString songs(size_t n) { return Fmt::count(std::int64_t(n), QStringLiteral("song"), QStringLiteral("songs")); }

// "fix-" and the time in whole seconds; a later second when a record of that second exists,
// so that two runs in one second never share a record.
QString fixID(const BatchLog& log, const Date& at) {
    // The fraction is dropped, so 100.7 seconds gives "fix-100"; if a record file for that exists,
    // the loop tries "fix-101", and so on until no file exists.
    auto seconds = static_cast<qint64>(std::floor(at.secondsSince1970));
    while (QFile::exists(log.recordFile(QStringLiteral("fix-") + QString::number(seconds)))) ++seconds;
    return QStringLiteral("fix-") + QString::number(seconds);
}

// The ISRCs a run is about to save, checked against the catalogue as it is now: a code that
// another song took since the run was planned (typed in the inspector, or given by a run that
// finished meanwhile) is replaced by the next free one of the song's year, or dropped when
// the year has none left. Codes of the run itself count as taken.
void renumberTaken(const CatalogReader& catalog, std::vector<Song>& songs) {
    // Every code of the run, cleaned and upper-cased, so the numbering treats them as used and
    // never hands one out again.
    QSet<QString> planned;
    for (const Song& song : songs) planned.insert(CodeCheck::clean(song.isrc).toUpper());
    // Built only when the first taken code turns up, so a run with no clash never builds a
    // numbering.
    std::optional<CatalogTools::IsrcNumbering> numbering;
    QSet<QString> given;
    for (Song& song : songs) {
        const QString code = CodeCheck::clean(song.isrc).toUpper();
        // Every record the index lists for this code; the song itself among them does not make the
        // code taken.
        const QList<RecordId> owners = catalog.index().isrcOwners.value(code);
        // Taken when an earlier song of this run already holds the code, or when any other record
        // owns it.
        const bool taken = given.contains(code) || std::any_of(owners.cbegin(), owners.cend(),
                                                               [&](const RecordId& id) { return id != song.id; });
        if (taken) {
            if (!numbering) numbering.emplace(catalog, CatalogTools::isrcPrefix(), planned);
            // A song with no release year is numbered in the current year.
            const int year = song.releaseYear().value_or(QDate::currentDate().year());
            const auto next = numbering->next(year);
            // An empty code means the year has no codes left; applyFix then drops this song from
            // the run.
            song.isrc = next.code.value_or(QString());
        }
        // Only the code the song ends with counts as given, so later songs in the list are checked
        // against replacements too.
        if (!song.isrc.isEmpty()) given.insert(CodeCheck::clean(song.isrc).toUpper());
    }
}

}  // namespace

QString nothingToFill() { return QStringLiteral("Nothing to fill: the files or tags don't have this information."); }

// Builds the question and its details: the button title without its ellipsis, for example "Assign
// Next ISRCs for 3 songs?", then up to six "title: summary" lines, the planning problems and the
// undo note.
FixAlert confirmation(const FixPlan& plan) {
    const size_t n = plan.changes.size();
    const QString message =
        healthAutoFixButton(plan.fix).remove(QChar(u'…')) + QStringLiteral(" for ") + songs(n) + QLatin1Char('?');
    QStringList lines;
    for (size_t i = 0; i < n && i < size_t(kListedChanges); ++i)
        lines.append(QStringLiteral("• ") + plan.changes[i].before.displayTitle() + QStringLiteral(": ") +
                     plan.changes[i].summary);
    QString informative = lines.join(QLatin1Char('\n'));
    if (n > size_t(kListedChanges))
        informative += QStringLiteral("\n… and ") + QString::number(n - kListedChanges) + QStringLiteral(" more");
    // Problems the planning met, such as a year with no ISRCs left, follow after a blank line.
    if (!plan.problems.isEmpty()) informative += QStringLiteral("\n\n") + plan.problems.join(QLatin1Char('\n'));
    informative +=
        QStringLiteral("\n\nOnly the catalog changes (not your audio files). You can undo it in Batch Edit ▸ History.");
    return {message, informative};
}

// The token is taken only as a sign that an exclusive run is held. Returns the saved record, or
// nullopt when nothing was left to save after rebasing.
std::optional<BatchRecord> applyFix(const CatalogTools::ExclusiveRun&, CatalogStore& store, ToastSink& toasts,
                                    const BatchLog& log, const FixPlan& plan) {
    // Each change onto the song as stored now.
    struct Save {
        Song before;
        Song after;
    };
    std::vector<Save> saves;
    for (const FixChange& change : plan.changes) {
        // Each change is read again from the store, since the song may have been edited or deleted
        // after planning.
        const std::optional<Song> stored = store.song(change.before.id);
        if (!stored) continue;  // deleted meanwhile: stays deleted
        // onStored carries over only the fix's own fields, so edits made since planning to other
        // fields survive.
        Song after = HealthFixFields::onStored(plan.fix, change.before, change.after, *stored);
        // A song whose stored state already equals the result is left out, so it is neither saved
        // nor recorded.
        if (HealthFixFields::differs(*stored, after)) saves.push_back({*stored, std::move(after)});
    }
    // ISRCs are checked once more against the catalogue as it is now, because a code may have been
    // taken since the plan was made.
    if (plan.fix == HealthAutoFix::assignISRC) {
        std::vector<Song> afters;
        for (const Save& save : saves) afters.push_back(save.after);
        renumberTaken(store, afters);
        std::vector<Save> kept;
        // renumberTaken keeps the order and number of songs, so afters[i] belongs to saves[i]; a
        // song left with an empty code is dropped.
        for (size_t i = 0; i < saves.size(); ++i)
            if (!afters[i].isrc.isEmpty()) kept.push_back({saves[i].before, std::move(afters[i])});
        saves = std::move(kept);
    }
    // Every change fell away: nothing is recorded and the user is told there was nothing to fill.
    if (saves.empty()) {
        toasts.notify(nothingToFill());
        return std::nullopt;
    }

    BatchRecord record;
    record.date = Date::now();
    // The id comes from the record's own date and is made unique within the log.
    record.id = fixID(log, record.date);
    record.name = QStringLiteral("Health fix: ") + healthAutoFixButton(plan.fix);
    for (const Save& save : saves) {
        record.songsBefore.push_back(save.before);
        record.log.append(QStringLiteral("✓ ") + save.before.displayTitle() + QStringLiteral(": ") +
                          summary(plan.fix, save.after));
    }
    // Recorded before any song changes, so that whatever is saved can be undone.
    log.save(record);

    // The record is rebuilt from the saves that succeed and saved again under the same id.
    record.songsBefore.clear();
    record.log.clear();
    size_t failed = 0;
    QString firstError;
    for (const Save& save : saves) {
        try {
            // Each song is saved in its own edit, so a failure leaves the earlier saves in place
            // and the loop goes on.
            store.edit([&](StoreEdit& edit) { edit.save(save.after); });
            record.songsBefore.push_back(save.before);
            record.log.append(QStringLiteral("✓ ") + save.before.displayTitle() + QStringLiteral(": ") +
                              summary(plan.fix, save.after));
        } catch (const std::exception& error) {
            // Only the first error's text goes into the toast; the log gets a "✗" line for each
            // failure.
            if (failed++ == 0) firstError = errorText(error);
            record.log.append(QStringLiteral("✗ ") + save.before.displayTitle() + QStringLiteral(": ") +
                              errorText(error));
        }
    }
    log.save(record);

    const QString updated = QStringLiteral("Updated ") + songs(record.songsBefore.size()) +
                            QStringLiteral(". Undo it in Batch Edit ▸ History.");
    // With 5 saved and 2 failed, the error reads "Updated" with the 5-song count and the undo
    // hint, then the 2-song count, "could not be saved:" and the first error.
    if (failed == 0)
        toasts.notify(updated);
    else
        toasts.showError(updated + u' ' + songs(failed) + QStringLiteral(" could not be saved: ") + firstError);
    return record;
}

// Needs no plan, token or batch record: it only refreshes the file status and says so.
void recheckFiles(CatalogStore& store, ToastSink& toasts) {
    store.refreshFileStatus();
    toasts.notify(QStringLiteral("Checked linked files again."));
}

void run(HealthAutoFix fix, const std::vector<Song>& songs, CatalogStore& store, ToastSink& toasts, const BatchLog& log,
         const std::function<bool(const FixAlert&)>& confirm, const std::function<void(const FixAlert&)>& alert) {
    // Handled before the token is taken, so a recheck can run while another exclusive run holds
    // it.
    if (fix == HealthAutoFix::recheckFiles) return recheckFiles(store, toasts);
    const auto token = CatalogTools::ExclusiveRun::tryStart(QStringLiteral("A health fix"));
    // Another exclusive run is active: the user gets the busy message and nothing is planned.
    if (!token) return toasts.notify(CatalogTools::ExclusiveRun::busyMessage());
    // Only the ISRC fix reads the prefix; planFix stops with an alert when it is empty.
    const QString prefix = fix == HealthAutoFix::assignISRC ? CatalogTools::isrcPrefix() : QString();
    const FixPlan plan = planFix(fix, songs, store, prefix);
    // A stop alert, such as a missing or faulty prefix, is shown instead of a confirmation.
    if (plan.stop) return alert(*plan.stop);
    if (plan.changes.empty())
        return toasts.notify(plan.problems.isEmpty() ? nothingToFill() : plan.problems.join(u' '));
    // A declined confirmation ends the run with nothing saved.
    if (!confirm(confirmation(plan))) return;
    applyFix(*token, store, toasts, log, plan);
}

}  // namespace HealthGuide
