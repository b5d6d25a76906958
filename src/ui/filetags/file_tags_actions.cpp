// The File & Tags tab's actions that reach beyond its own state: writing and restoring the
// file, its checksums, the copies between file and catalogue, and the cover taken from a file.
#include <QPointer>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/inspector_draft.h"
#include "app/core/job_runner.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "audio/reader/core/file_bytes.h"
#include "audio/writer/tag_backup_store.h"
#include "batch/batch_log.h"
#include "batch/batch_plan.h"
#include "platform/error.h"
#include "store/catalog_store.h"
#include "tagsync/master_files.h"
#include "tagsync/song_tags.h"
#include "ui/filetags/catalog_copy.h"
#include "ui/filetags/cover_file.h"
#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_text.h"
#include "ui/filetags/file_writes.h"

namespace {

// The outcome of a write or restore, carried back to the main thread.
template <class T>
struct Outcome {
    std::optional<T> value;
    QString error;
};

void reportError(ToastSink& toasts, const QString& text, AppError::Domain domain = AppError::Domain::tagWrite) {
    toasts.report(AppError(domain, text));
}

}  // namespace

// ---- Write and restore ---------------------------------------------------------------------

void FileTagsSession::finishFileWork(const QString& path, bool reread) {
    // The whole-file checksum no longer matches the file.
    if (checksums_ && checksums_->path == path) {
        checksums_.reset();
        announce(ChecksumsChanged);
    }
    if (reread) reload();
}

void FileTagsSession::write(const TagEdit& edit) {
    if (!canWriteNow()) return;
    const QString url = meta_->url;
    const QString reason = edit.stripAll ? QStringLiteral("Strip all tags") : QStringLiteral("Edit tags");
    const TagBackupStore* backups = &app_.tagBackups();
    AppContext& app = app_;
    FileWrites& writes = writes_;
    QPointer<FileTagsSession> self(this);
    // The write starts first; the controls it disables follow while it runs (its outcome
    // comes back through the event loop, after both).
    app_.jobs().run(
        {QStringLiteral("Writing tags…"), {}, {}},
        [url, edit, reason, backups](const JobContext&) {
            Outcome<MasterFiles::Written> outcome;
            try {
                outcome.value = MasterFiles::write(url, edit, reason, std::nullopt, *backups);
            } catch (const std::exception& error) {
                outcome.error = errorText(error);
            }
            return outcome;
        },
        [&app, &writes, self, url](Outcome<MasterFiles::Written> outcome) {
            writes.end(url);
            if (!outcome.value) {
                // The pending changes stay, so the same preview can be asked for again.
                reportError(app.toasts(), outcome.error);
                return;
            }
            app.toasts().notify(outcome.value->report.toast);
            if (!self || self->path_ != url) return;
            self->resetEdits();
            self->finishFileWork(url, true);
        },
        [&app, &writes, url](const QString& error) {
            // Not started: the file is as it was, and the pending changes stay.
            writes.end(url);
            reportError(app.toasts(), error);
        });
    writes.begin(url);
}

void FileTagsSession::restore(const TagBackupRecord& record, const QString& title) {
    if (!metaIsCurrent() || writing()) return;
    Alert alert;
    alert.message = title + QStringLiteral("?");
    alert.informative = FileTagsText::restoreQuestion(record);
    alert.acceptText = QStringLiteral("Restore");
    alert.cancelText = QStringLiteral("Cancel");
    if (!app_.services().confirm(alert)) return;
    // The alert let events run: ask again whether the file may be touched now.
    if (!metaIsCurrent() || writing()) return;

    const QString p = path_;
    const TagBackupStore* backups = &app_.tagBackups();
    AppContext& app = app_;
    FileWrites& writes = writes_;
    QPointer<FileTagsSession> self(this);
    writes.begin(p);
    app_.jobs().run(
        {QStringLiteral("Restoring tags…"), {}, {}},
        [record, p, backups](const JobContext&) {
            Outcome<MasterFiles::Restored> outcome;
            try {
                outcome.value =
                    MasterFiles::restore(*backups, record, p, QStringLiteral("Before restoring older tags"));
            } catch (const std::exception& error) {
                outcome.error = errorText(error);
            }
            return outcome;
        },
        [&app, &writes, self, p](Outcome<MasterFiles::Restored> outcome) {
            writes.end(p);
            if (outcome.value)
                app.toasts().notify(outcome.value->report.toast);
            else
                reportError(app.toasts(), outcome.error);
            // Also after a failure: the file and its backups are shown as they are now.
            if (self && self->path_ == p) self->finishFileWork(p, true);
        },
        [&app, &writes, p](const QString& error) {
            writes.end(p);
            reportError(app.toasts(), error);
        });
}

void FileTagsSession::undoLastChange() {
    if (history_.isEmpty()) return;
    restore(history_.first(), QStringLiteral("Undo the last tag change"));
}

void FileTagsSession::restoreOriginal() {
    if (history_.isEmpty()) return;
    restore(history_.last(), QStringLiteral("Restore the original tags (from before Cadenzo first changed this file)"));
}

// ---- Checksums -------------------------------------------------------------------------------

void FileTagsSession::computeChecksums() {
    if (!metaIsCurrent() || hashing_) return;
    const QString p = path_;
    const QString url = meta_->url;
    const uint64_t start = meta_->tech.audioStart;
    const uint64_t length = meta_->tech.audioLength;
    hashing_ = true;
    announce(ChecksumsChanged);
    app_.jobs().run(
        {QStringLiteral("Computing checksums…"), {}, this},
        [url, start, length](const JobContext&) {
            const QString unreadable = QStringLiteral("unreadable");
            Checksums sums{{}, FileBytes::sha256(url).value_or(unreadable), unreadable};
            // A range that would run past the largest offset is unreadable, never wrapped.
            if (length <= UINT64_MAX - start)
                sums.audio = FileBytes::sha256(url, ByteRange{start, start + length}).value_or(unreadable);
            return sums;
        },
        [this, p](Checksums sums) {
            hashing_ = false;
            if (p == path_) {
                sums.path = p;
                checksums_ = std::move(sums);
            }
            announce(ChecksumsChanged);
        },
        [this](const QString& error) {
            hashing_ = false;
            announce(ChecksumsChanged);
            reportError(app_.toasts(), error, AppError::Domain::file);
        });
}

// ---- Catalogue ---------------------------------------------------------------------------------

void FileTagsSession::importToCatalog() {
    if (!metaIsCurrent()) return;
    // A waiting edit of the song goes in first, so the copy starts from the song as shown.
    app_.flushDraft();
    CatalogStore& store = app_.store();
    std::optional<Song> before = store.song(songId_);
    if (!before) return;
    SongTags::CatalogPatch import = SongTags::copyIntoCatalog(*before, *meta_);
    if (import.lines.isEmpty()) {
        app_.toasts().notify(QStringLiteral("The catalog already matches this file's tags."));
        return;
    }
    const int count = int(import.lines.size());
    Alert alert;
    alert.message =
        QStringLiteral("Copy ") + CatalogCopy::valueCount(count) + QStringLiteral(" from the file into the catalog?");
    alert.informative = import.lines.join(QLatin1Char('\n')) +
                        QStringLiteral(
                            "\n\nOnly the catalog changes; the file is not touched. Undo in Batch Edit ▸ "
                            "History.");
    alert.acceptText = QStringLiteral("Copy");
    alert.cancelText = QStringLiteral("Cancel");
    alert.style = Alert::Style::information;
    if (!app_.services().confirm(alert)) return;

    // The alert let events run: start again from the song and file as they are now.
    app_.flushDraft();
    before = store.song(songId_);
    if (!before || !metaIsCurrent()) return;
    import = SongTags::copyIntoCatalog(*before, *meta_);
    if (import.lines.isEmpty()) {
        app_.toasts().notify(QStringLiteral("The catalog already matches this file's tags."));
        return;
    }
    store.save(import.after);
    const std::optional<Song> stored = store.song(songId_);
    // A failed save has shown the store's error already.
    if (!stored || InspectorDraft::differs(*stored, import.after)) return;
    // The copy's undo record is written to disk off the main thread.
    const BatchRecord record = CatalogCopy::importRecord(*before, import.lines, app_.services().now());
    const QString copied = QStringLiteral("Copied ") + CatalogCopy::valueCount(int(import.lines.size())) +
                           QStringLiteral(" into the catalog");
    AppContext& app = app_;
    app_.jobs().run(
        {QStringLiteral("Recording the copy…"), {}, {}},
        [log = BatchLog::inDataFolder(store.folder()), record](const JobContext&) { log.save(record); }, [] {},
        [&app, copied](const QString& error) {
            // The catalogue has the copy already: only its record for undoing it is missing.
            reportError(app.toasts(),
                        copied + QStringLiteral(", but History & Undo has no record of it to undo it with. ") + error,
                        AppError::Domain::file);
        });
    app_.toasts().notify(copied + QLatin1Char('.'));
}

void FileTagsSession::fillFromCatalog() {
    const std::optional<Song> song = app_.store().song(songId_);
    if (!song || !meta_) return;
    changeEdits([&](PendingEdits& edits) { CatalogCopy::fillFromCatalog(edits, *song, app_.store(), *meta_); });
}

void FileTagsSession::applyPreset(const BatchPreset& preset) {
    const std::optional<Song> song = app_.store().song(songId_);
    if (!song || !meta_) return;
    BatchPreset files = preset;
    files.toCatalog = false;
    files.toFiles = true;
    // Planned against the file shown (already read), whichever of the song's files it is.
    const BatchRow row = BatchEngine::planAgainst(*song, files, app_.store(), meta_->url, *meta_);
    changeEdits([&](PendingEdits& edits) { CatalogCopy::takePlan(edits, row); });
}

void FileTagsSession::copyToOtherSongs() {
    if (!meta_) return;
    AppState& state = app_.state();
    state.setBatchSeed(std::make_shared<const BatchPreset>(CatalogCopy::seedPreset(*meta_)));
    QSet<QString> ids = state.selectedSongIDs();
    ids.remove(songId_);
    state.openBatchEdit(ids);
}

// ---- Artwork -----------------------------------------------------------------------------------

void FileTagsSession::setArtwork(const ArtworkChange& change) {
    changeEdits([&](PendingEdits& edits) { edits.artwork = change; });
}

void FileTagsSession::replaceArtwork() {
    OpenSpec spec;
    spec.types = {{QStringLiteral("JPEG image"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
                  {QStringLiteral("PNG image"), {QStringLiteral("png")}}};
    spec.message = QStringLiteral("Choose a JPEG or PNG cover (3000×3000 is the usual size)");
    const std::optional<QString> chosen = app_.services().openFile(spec);
    if (!chosen) return;
    takeCover(*chosen, false);
}

void FileTagsSession::useSongArtwork() {
    const QString path = songArtworkPath();
    if (path.isEmpty()) return;
    takeCover(path, true);
}

void FileTagsSession::takeCover(const QString& path, bool songArtwork) {
    app_.jobs().run(
        {QStringLiteral("Reading the cover…"), readKey() + QStringLiteral(".cover"), this},
        [path](const JobContext&) { return CoverFile::read(path); },
        [this, path, songArtwork](CoverFile::Result cover) {
            using Status = CoverFile::Result::Status;
            switch (cover.status) {
                case Status::ok:
                    setArtwork(ArtworkChange::replace(cover.bytes, cover.mime));
                    return;
                case Status::unreadable:
                    // The song names a file that is gone: the alert sound; a chosen file: nothing.
                    if (songArtwork) app_.services().beep();
                    return;
                case Status::notImage:
                    // The song's own file is passed over; a file the user just chose is explained.
                    if (songArtwork) return;
                    break;
                case Status::tooLarge:
                    break;
            }
            reportError(app_.toasts(), CoverFile::problem(cover, path), AppError::Domain::file);
        });
}
