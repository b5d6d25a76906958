// The catalogue commands that read or write the user's files: the four imports and the
// six exports. Files are read, planned, built and written in jobs on a snapshot of the
// catalogue; the catalogue changes on the main thread.
#include <QFileInfo>
#include <QLocale>

#include "app/actions.h"
#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/toast_board.h"
#include "exchange/audio_scanner.h"
#include "exchange/catalog_json.h"
#include "exchange/csv_exports.h"
#include "exchange/exchange_files.h"
#include "exchange/import_writer.h"
#include "exchange/pdf/reports.h"
#include "exchange/royalty_import.h"
#include "exchange/songs_import.h"
#include "model/fmt.h"
#include "platform/error.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"

namespace {

QString shownFileName(const QString& path) { return QFileInfo(path).fileName(); }
QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

const FileType kCsv{QStringLiteral("CSV"), {QStringLiteral("csv")}};
const FileType kCsvOrText{QStringLiteral("CSV or plain text"), {QStringLiteral("csv"), QStringLiteral("txt")}};
const FileType kJson{QStringLiteral("JSON"), {QStringLiteral("json")}};
const FileType kPdf{QStringLiteral("PDF"), {QStringLiteral("pdf")}};

// An import's file, refused above the size limit before anything is read.
void checkImportSize(const QString& path) {
    // A path that is not a regular file (missing, or a folder) passes this check, and the read
    // after it reports the problem. A file of exactly 512'000'000 bytes passes, one byte more is
    // refused, and the message then says "over 512 MB" by whole division.
    const QFileInfo info(path);
    if (info.isFile() && info.size() > Actions::importSizeLimit)
        throw AppError(AppError::Domain::file, QStringLiteral("%1 is too large to import (over %2 MB).")
                                                   .arg(quoted(info.fileName()))
                                                   .arg(Actions::importSizeLimit / 1'000'000));
}

// The sheet read a block at a time as it is planned, never whole (strict UTF-8).
CSVSheet openImportSheet(const QString& path) {
    // The size is checked before the sheet opens the file, so an oversized file fails the planning
    // job with this error instead of being read in blocks.
    checkImportSize(path);
    return CSVSheet(ExchangeFiles::TextFile(path));
}

QByteArray readImportBytes(const QString& path) {
    checkImportSize(path);
    return ExchangeFiles::read(path);
}

// Plain QString::number with no locale grouping, so 1200 files show as "1200", not "1,200".
QString count(qint64 n) { return QString::number(n); }

}  // namespace

// ---- Imports ----

struct Actions::ImportSpec {
    // The file types the open panel offers; the CSV imports also take .txt files.
    QList<FileType> types;
    QString message;  // the open panel's
    QString reading;  // the overlay's
    // Reads the file and plans the import against a snapshot, off the main thread;
    // returns what then changes the catalogue, on the main thread.
    std::function<std::function<void()>(const QString& path, const CatalogReader& catalog, const JobContext& job)> plan;
};

// Both opening checks are in begin(): it beeps and stops while another operation runs, and
// otherwise writes the inspector's waiting edit before the panel opens.
void Actions::runImport(ImportSpec spec) {
    if (!begin()) return;
    const std::optional<QString> path = app_.services().openFile(OpenSpec{spec.types, false, spec.message, {}});
    if (!path) return;
    // The open panel may have let a late edit through, so the draft is written again before the
    // snapshot is taken.
    app_.flushDraft();
    // The snapshot is taken on the main thread after the flush, so the plan is made against the
    // catalogue with its last edit. The job reads only this snapshot, never the live store.
    const CatalogSnapshotPtr snapshot = app_.store().snapshot();
    // The reading and planning job may be cancelled. Once the plan is applied, the write it starts
    // through writeImport() waits for a lock and can be cancelled only during that wait.
    runLong(
        spec.reading, true,
        [path = *path, snapshot = snapshot, plan = std::move(spec.plan)](const JobContext& job) mutable {
            // Let go of the catalogue as planned: lists a snapshot holds are copied when they change.
            const CatalogSnapshotPtr catalog = std::exchange(snapshot, nullptr);
            // The plan returns a closure, which runLong's apply calls on the main thread after
            // settle(). It usually starts writeImport(), a second long operation, which can start
            // then because running_ is already back to 0.
            return plan(path, *catalog, job);
        },
        [](const std::function<void()>& apply) { apply(); });
}

void Actions::writeImport(DeletedBundle&& bundle, const QString& message, std::function<void()> done) {
    // A shared_ptr lets the lambda below be copied into a std::function while the ticket itself is
    // moved out only once, by ImportWriter::run.
    std::shared_ptr<ImportWriter::Ticket> ticket;
    try {
        // The ticket is prepared on the main thread from the live store. If that throws, the error
        // is reported, and no job or overlay is started.
        ticket = std::make_shared<ImportWriter::Ticket>(ImportWriter::prepare(app_.store(), std::move(bundle)));
    } catch (const std::exception& error) {
        app_.toasts().report(error);
        return;
    }
    runWaitingForLock(message, [this, ticket, done = std::move(done)](const WriteLockWait::Wait& wait) {
        // The Wait lives only while runWaitingForLock's job calls this write, so the ticket may
        // use it during ImportWriter::run and not after.
        ticket->import.lockWait = &wait;
        auto written = std::make_shared<ImportWriter::Written>(ImportWriter::run(std::move(*ticket)));
        return std::function<void()>([this, written, done] {
            QString setAside;
            try {
                // leftToCaller hands back the words of what the backup's prune set aside instead
                // of showing them, so they can be joined to the import's own message below.
                setAside = ImportWriter::finish(app_.store(), std::move(*written), CatalogBackups::SetAside::leftToCaller);
            } catch (const std::exception& error) {
                app_.toasts().report(error);
                return;
            }
            // done() shows the import's own toast first, which the lines below then read back.
            done();
            // What the backup's prune set aside is said with the import's own words, which would
            // otherwise take its place.
            if (setAside.isEmpty()) return;
            const std::optional<Toast>& shown = app_.toasts().toast();
            // If the toast now shown is the import's notice, the set-aside words are added to it
            // and the whole is shown as an error. Otherwise the set-aside words are shown alone,
            // as an error.
            showError(shown && !shown->isError ? CatalogBackups::withSetAside(shown->message, setAside) : setAside);
        });
    });
}

void Actions::importSongsCSV() {
    // The options are read on the main thread when the command runs, and copied into the planning
    // job by value.
    const Importer::SongsOptions options = Importer::SongsOptions::current();
    runImport({{kCsvOrText},
               QStringLiteral("Choose a CSV file of songs"),
               QStringLiteral("Reading the songs…"),
               [this, options](const QString& path, const CatalogReader& catalog, const JobContext& job) {
                   // The plan is shared so that the write can take its bundle while done() still
                   // reads its summary after the write has finished.
                   auto plan = std::make_shared<Importer::SongsPlan>(
                       Importer::planSongs(openImportSheet(path), catalog, options, job));
                   return std::function<void()>([this, plan] {
                       // The overlay of the write reuses the words of the reading, so the overlay
                       // text stays the same across the two jobs.
                       writeImport(std::move(plan->bundle), QStringLiteral("Reading the songs…"),
                                   [this, plan] { notify(QStringLiteral("CSV import: ") + plan->summary.text()); });
                   });
               }});
}

void Actions::importRoyaltiesCSV() {
    const Importer::RoyaltyOptions options = Importer::RoyaltyOptions::current();
    runImport(
        {{kCsvOrText},
         QStringLiteral("Choose a royalty statement CSV (columns such as Title/ISRC, Source, Payer, Period, Amount)"),
         QStringLiteral("Reading the statement…"),
         [this, options](const QString& path, const CatalogReader& catalog, const JobContext& job) {
             auto plan = std::make_shared<Importer::RoyaltyPlan>(
                 Importer::planRoyalties(openImportSheet(path), catalog, options, job));
             return std::function<void()>([this, plan] {
                 writeImport(std::move(plan->bundle), QStringLiteral("Reading the statement…"),
                             [this, plan] { royaltiesImported(plan->result); });
             });
         }});
}

void Actions::royaltiesImported(const Importer::RoyaltyResult& result) {
    notify(result.text());
    // After the counts are told, the royalties section is shown, where the imported lines are
    // seen.
    app_.state().setSection(AppSection::royalties);
}

void Actions::importCatalogJSON() {
    runImport({{kJson},
               QStringLiteral("Choose a Cadenzo JSON catalog export"),
               QStringLiteral("Reading the catalog…"),
               [this](const QString& path, const CatalogReader& catalog, const JobContext& job) {
                   auto plan = std::make_shared<Importer::CatalogPlan>(
                       Importer::planCatalogJSON(readImportBytes(path), catalog, job));
                   // The name is taken in the job, from the path already known, and carried to the
                   // main thread for the toast.
                   const QString name = shownFileName(path);
                   return std::function<void()>([this, plan, name] {
                       writeImport(std::move(plan->bundle), QStringLiteral("Reading the catalog…"), [this, plan, name] {
                           notify(QStringLiteral("Merged ") +
                                  Fmt::count(plan->songCount, QStringLiteral("song"), QStringLiteral("songs")) +
                                  QStringLiteral(" from ") + name);
                       });
                   });
               }});
}

// A folder panel (the true in OpenSpec) and a progress message per file are why this import does
// not go through runImport().
void Actions::importAudioFolder() {
    if (!begin()) return;
    const std::optional<QString> folder = app_.services().openFile(
        OpenSpec{{}, true, QStringLiteral("Choose a folder of audio files to add to your catalog"), {}});
    if (!folder) return;
    app_.flushDraft();
    const CatalogSnapshotPtr snapshot = app_.store().snapshot();
    const AudioScanner::ScanOptions options = AudioScanner::ScanOptions::current();
    // The number of files, known once the folder is listed, for "Reading tags 3 of 12…".
    auto total = std::make_shared<qsizetype>(0);
    runLong(
        QStringLiteral("Scanning audio files…"), true,
        [folder = *folder, snapshot, options, total](const JobContext& job) {
            const AudioScanner::Listing listing = AudioScanner::audioFiles(folder);
            job.post([total, files = listing.files.size()] { *total = files; });
            // Paths already known in the snapshot are counted as skipped, not added again.
            return AudioScanner::scan(listing, AudioScanner::knownPaths(*snapshot), options, job);
        },
        [this, name = shownFileName(*folder)](AudioScanner::ScanPlan plan) {
            auto scanned = std::make_shared<AudioScanner::ScanPlan>(std::move(plan));
            auto report = [this, name, scanned] { folderScanned(*scanned, name); };
            // A scan that added nothing writes nothing: no backup, no second overlay, just the
            // report.
            if (scanned->added > 0)
                writeImport(std::move(scanned->bundle), QStringLiteral("Scanning audio files…"), report);
            else
                report();
        },
        [total](double fraction) -> std::optional<QString> {
            // Until the count has arrived, the overlay keeps "Scanning audio files…".
            if (*total <= 0) return std::nullopt;
            // With 12 files, a fraction of 0.25 rounds to 3 and reads "Reading tags 3 of 12…". A
            // fraction of 0 is raised to 1, and a fraction of 1 gives 12 of 12.
            const qsizetype at = std::clamp<qsizetype>(qsizetype(std::llround(fraction * double(*total))), 1, *total);
            return QStringLiteral("Reading tags %1 of %2…").arg(count(at), count(*total));
        });
}

void Actions::folderScanned(const AudioScanner::ScanPlan& plan, const QString& name) {
    QString text;
    // Nothing added, skipped or unreadable means the folder held no audio files. Otherwise, with 1
    // added, 2 skipped and 1 unreadable, the text is "Added 1 song from “Name” (2 already in
    // catalog) — 1 couldn't be read".
    if (plan.added == 0 && plan.skipped == 0 && plan.unreadable.isEmpty()) {
        text = QStringLiteral("No audio files found in ") + quoted(name) + QLatin1Char('.');
    } else {
        text = QStringLiteral("Added ") + count(plan.added) +
               (plan.added == 1 ? QStringLiteral(" song") : QStringLiteral(" songs")) + QStringLiteral(" from ") +
               quoted(name);
        if (plan.skipped > 0)
            text += QStringLiteral(" (") + count(plan.skipped) + QStringLiteral(" already in catalog)");
    }
    if (!plan.unreadable.isEmpty()) text += QStringLiteral(" — %1 couldn't be read").arg(count(plan.unreadable.size()));
    notify(text);
    app_.state().setSection(AppSection::library);
}

// ---- Exports ----

struct Actions::ExportSpec {
    QString preparing;  // the overlay's
    // Builds the file's bytes from a snapshot, off the main thread; may throw.
    std::function<QByteArray(const CatalogReader& catalog, const JobContext& job)> build;
    QString name;  // suggested
    FileType type;
    // Turns the saved file's name into the toast's text.
    std::function<QString(const QString& fileName)> toast;
};

// The bytes are built first, in a cancellable job on a snapshot. Only then is the save panel asked
// for, and the file is written in a second job that cannot be cancelled. The second runLong can
// start because the first one's apply runs after settle().
void Actions::runExport(ExportSpec spec) {
    if (!begin()) return;
    const CatalogSnapshotPtr snapshot = app_.store().snapshot();
    auto shared = std::make_shared<ExportSpec>(std::move(spec));
    runLong(
        shared->preparing, true, [snapshot, shared](const JobContext& job) { return shared->build(*snapshot, job); },
        [this, shared](QByteArray bytes) {
            // A cancelled save panel drops the built bytes with no toast.
            const std::optional<QString> path = app_.services().saveFile(SaveSpec{shared->name, {shared->type}});
            if (!path) return;
            runLong(
                QStringLiteral("Saving ") + quoted(shownFileName(*path)) + QStringLiteral("…"), false,
                [path = *path, bytes = std::move(bytes)](const JobContext&) { ExchangeFiles::write(path, bytes); },
                [this, shared, path = *path] {
                    notify(shared->toast(shownFileName(path)));
                    // After the notice, the written file is shown in the file manager.
                    app_.services().revealInFiles(path);
                });
        });
}

void Actions::exportSongsCSV() {
    // The count for the toast is taken from the live store when the command runs, on the main
    // thread.
    const qsizetype songs = qsizetype(app_.store().songs().size());
    runExport({QStringLiteral("Preparing the songs sheet…"),
               [](const CatalogReader& catalog, const JobContext&) { return Exporter::songsCSV(catalog).toUtf8(); },
               QStringLiteral("Cadenzo Songs ") + stamp() + QStringLiteral(".csv"), kCsv,
               [songs](const QString& name) {
                   return QStringLiteral("Exported ") +
                          Fmt::count(songs, QStringLiteral("song"), QStringLiteral("songs")) + QStringLiteral(" → ") +
                          name;
               }});
}

void Actions::exportRoyaltiesCSV() {
    runExport({QStringLiteral("Preparing the royalty ledger…"),
               [](const CatalogReader& catalog, const JobContext&) { return Exporter::royaltiesCSV(catalog).toUtf8(); },
               QStringLiteral("Cadenzo Royalties ") + stamp() + QStringLiteral(".csv"), kCsv,
               [](const QString& name) { return QStringLiteral("Exported royalty ledger — ") + name; }});
}

void Actions::exportSyncCSV() {
    runExport({QStringLiteral("Preparing the sync deals sheet…"),
               [](const CatalogReader& catalog, const JobContext&) { return Exporter::syncCSV(catalog).toUtf8(); },
               QStringLiteral("Cadenzo Sync Deals ") + stamp() + QStringLiteral(".csv"), kCsv,
               [](const QString& name) { return QStringLiteral("Exported sync deals — ") + name; }});
}

void Actions::exportJSON() {
    // The time is taken once, on the main thread, and carried into the job, so the JSON carries
    // the moment the command ran.
    const Date now = app_.services().now();
    runExport({QStringLiteral("Preparing the catalog…"),
               [now](const CatalogReader& catalog, const JobContext& job) {
                   return Exporter::catalogJSON(catalog, now, job);
               },
               QStringLiteral("Cadenzo Catalog ") + stamp() + QStringLiteral(".json"), kJson,
               [](const QString& name) { return QStringLiteral("Exported full catalog — ") + name; }});
}

void Actions::exportSplitSheet(const std::optional<QString>& songId) {
    // canStart() and the flush are done here rather than through begin(), because the song and the
    // report context must be read from the flushed store before runExport() starts. runExport()
    // then calls begin() once more.
    if (!canStart()) {
        app_.services().beep();
        return;
    }
    app_.flushDraft();
    // The song given wins; otherwise the primary selected song is used. With neither, store.song()
    // gets no id, and the user is told to select one.
    const std::optional<QString> id = songId ? songId : app_.state().primarySongID();
    const std::optional<Song> song = app_.store().song(id);
    if (!song) {
        notify(QStringLiteral("Select a song first to create its split sheet."));
        return;
    }
    // The context is read from the live store on the main thread and copied into the job, which
    // sees only the snapshot.
    const ReportContext context = ReportContext::of(app_.store());
    runExport(
        {QStringLiteral("Preparing the split sheet…"),
         [song = *song, context](const CatalogReader& catalog, const JobContext&) {
             return Reports::splitSheet(song, catalog, context);
         },
         ExchangeFiles::safeFileName(QStringLiteral("Split Sheet - ") + song->displayTitle(), QStringLiteral("pdf")),
         kPdf, [](const QString& name) { return QStringLiteral("Split sheet created — ") + name; }});
}

void Actions::exportText(std::function<QString()> build, const QString& name) {
    if (!begin()) return;
    const std::optional<QString> path = app_.services().saveFile(SaveSpec{name, {kCsv}});
    if (!path) return;
    runLong(
        QStringLiteral("Saving ") + quoted(shownFileName(*path)) + QStringLiteral("…"), false,
        [path = *path, build = std::move(build)](const JobContext&) { ExchangeFiles::write(path, build().toUtf8()); },
        [this, path = *path] {
            notify(QStringLiteral("Saved ") + shownFileName(path));
            app_.services().revealInFiles(path);
        });
}

void Actions::exportCatalogReport() {
    // As for the split sheet, the store is flushed before the report context is read from it.
    if (!canStart()) {
        app_.services().beep();
        return;
    }
    app_.flushDraft();
    const ReportContext context = ReportContext::of(app_.store());
    runExport({QStringLiteral("Preparing the catalog report…"),
               [context](const CatalogReader& catalog, const JobContext& job) {
                   return Reports::catalogReport(catalog, context, job);
               },
               QStringLiteral("Cadenzo Catalog Report ") + stamp() + QStringLiteral(".pdf"), kPdf,
               [](const QString& name) { return QStringLiteral("Catalog report created — ") + name; }});
}
