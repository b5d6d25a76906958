/*
 * Keeps the File & Tags state for one song and turns each change into a single changed() notice
 * made of flags, which the tab's widgets follow. The constructor listens to the file-write
 * tracker, the catalogue store and the inspector draft, and passes on only news about this song or
 * its shown path. Choosing a path drops the edits and checksums and starts a background read.
 * Reads and backup listings run through the job runner under a key tied to this object, and their
 * results are applied only while the same path is still shown. Previews open only while
 * canWriteNow() holds.
 */
#include "ui/filetags/file_tags_session.h"

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/inspector_draft.h"
#include "app/core/job_runner.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_backup_store.h"
#include "platform/error.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/filetags/file_writes.h"

namespace {

// What one read of the shown file brings back: the metadata and the file's backups.
struct FileRead {
    // Held as shared and const, so the tab's preview sheet can be handed the same metadata the
    // session shows.
    std::shared_ptr<const FileMetadata> meta;
    QList<TagBackupRecord> history;
};

}  // namespace

// Picker order. The tab turns a picker index straight into a position in this array, so reordering
// it reorders the picker.
const std::array<FileTagsSession::Mode, 4>& FileTagsSession::modes() {
    static const std::array<Mode, 4> all = {Mode::friendly, Mode::raw, Mode::tech, Mode::history};
    return all;
}

QString FileTagsSession::modeText(Mode mode) {
    switch (mode) {
        case Mode::friendly:
            return QStringLiteral("Tags");
        case Mode::raw:
            return QStringLiteral("Raw Tags");
        case Mode::tech:
            return QStringLiteral("Technical");
        case Mode::history:
            return QStringLiteral("History");
    }
    // Reached only for a value outside the enum. It gives an empty text, which matches none of the
    // four labels in modeFromText.
    return {};
}

// Inverse of modeText by a linear search. The comparison is case-sensitive, so any text other than
// the four exact labels gives nullopt.
std::optional<FileTagsSession::Mode> FileTagsSession::modeFromText(const QString& text) {
    for (Mode mode : modes())
        if (modeText(mode) == text) return mode;
    return std::nullopt;
}

FileTagsSession::FileTagsSession(AppContext& app, QString songId, QObject* parent)
    : QObject(parent), app_(app), writes_(FileWrites::of(app)), songId_(std::move(songId)) {
    // Write activity is reported per path, and only news about the shown path becomes a notice.
    connect(&writes_, &FileWrites::changed, this, [this](const QString& path) {
        if (path == path_) announce(WritingChanged);
    });
    // Catalogue changes for other songs are ignored. A change that touches file records adds
    // FilesChanged, so the tab can switch between its no-audio and main panels.
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        if (!change.affects(songId_)) return;
        Changes changes = SongChanged;
        if (change.touches(RecordKind::files)) changes |= FilesChanged;
        announce(changes);
        // A song that had no audio file shows its first one as soon as it is linked.
        if (path_.isEmpty() && (changes & FilesChanged)) appear();
    });
    // Draft edits can change the artwork path that songArtworkPath() reports.
    connect(&app_.draft(), &InspectorDraft::songChanged, this, [this] { announce(SongChanged); });
}

// Cancels the job registered under this session's read key.
FileTagsSession::~FileTagsSession() { app_.jobs().cancel(readKey()); }

void FileTagsSession::announce(Changes changes) { emit changed(changes); }

// The object's address in hex keeps the key apart from other live sessions. For example, an object
// at 0x7f3a10 gives "fileTags.read.7f3a10".
QString FileTagsSession::readKey() const {
    return QStringLiteral("fileTags.read.") + QString::number(reinterpret_cast<quintptr>(this), 16);
}

QList<FileLink> FileTagsSession::audioFiles() const {
    QList<FileLink> out;
    for (const FileLink& link : app_.store().filesFor(songId_))
        if (link.isAudio()) out << link;
    return out;
}

// This is false while a read runs, even when meta_ already belongs to the path, as during reload()
// of the same file. So nothing starts from metadata that is about to be replaced.
bool FileTagsSession::metaIsCurrent() const { return meta_ && meta_->url == path_ && !loading_; }

bool FileTagsSession::writing() const { return !path_.isEmpty() && writes_.busy(path_); }

bool FileTagsSession::canWriteNow() const { return metaIsCurrent() && meta_->canWrite() && !writing(); }

std::optional<FileTagsSession::Checksums> FileTagsSession::checksums() const {
    // Checksums computed for an earlier path are hidden rather than returned.
    if (checksums_ && checksums_->path == path_) return checksums_;
    return std::nullopt;
}

// Prefers the draft when it is open on this song, so unsaved artwork changes count. Otherwise it
// uses the stored song, or an empty path when the store has none.
QString FileTagsSession::songArtworkPath() const {
    const InspectorDraft& draft = app_.draft();
    if (draft.songID() == songId_) return draft.song().artworkPath;
    const std::optional<Song> song = app_.store().song(songId_);
    return song ? song->artworkPath : QString();
}

// ---- Choosing and reading ----------------------------------------------------------------

void FileTagsSession::appear() {
    // On the first appearance this picks the master link, else the first audio link. setPath()
    // then reads, so the early return avoids a second read. With a path already chosen, or no
    // usable link, it just reads again; reload() ignores an empty path.
    if (path_.isEmpty()) {
        std::optional<FileLink> link = app_.store().masterAudio(songId_);
        if (!link) {
            const QList<FileLink> files = audioFiles();
            if (!files.isEmpty()) link = files.first();
        }
        if (link && !link->path.isEmpty()) {
            setPath(link->path);
            return;
        }
    }
    reload();
}

void FileTagsSession::setPath(const QString& path) {
    // Choosing the same path again keeps the edits, checksums and metadata and starts no read.
    if (path == path_) return;
    path_ = path;
    const bool hadChecksums = checksums_.has_value();
    checksums_.reset();
    resetEdits();
    // resetEdits() has already sent its own notice. This one covers the path switch itself.
    announce(PathChanged | WritingChanged | (hadChecksums ? ChecksumsChanged : Changes()));
    reload();
}

void FileTagsSession::reload() {
    if (path_.isEmpty()) return;
    const QString p = path_;
    // LoadingChanged is sent only on the change from false to true, so repeated reloads send one
    // notice.
    if (!loading_) {
        loading_ = true;
        announce(LoadingChanged);
    }
    // The background work captures only the path and the backup store, not this, so it touches no
    // session state off the main thread.
    const TagBackupStore* backups = &app_.tagBackups();
    app_.jobs().run(
        {QStringLiteral("Reading tags…"), readKey(), this},
        [p, backups](const JobContext&) {
            return FileRead{std::make_shared<const FileMetadata>(TagReader::read(p)), backups->records(p)};
        },
        [this, p](FileRead read) {
            // A read of a file no longer shown is dropped; the newer read settles `loading`.
            if (p != path_) return;
            meta_ = std::move(read.meta);
            history_ = std::move(read.history);
            loading_ = false;
            announce(MetaChanged | LoadingChanged | HistoryChanged);
        },
        [this, p](const QString& error) {
            // As with success, a failure for a path no longer shown is dropped. Otherwise loading
            // ends and the error goes to the toast board as a file error, while the previous meta_
            // stays in place.
            if (p != path_) return;
            loading_ = false;
            announce(LoadingChanged);
            app_.toasts().report(AppError(AppError::Domain::file, error));
        });
}

void FileTagsSession::setMode(Mode mode) {
    // Choosing the current mode again sends no notice and does not list the history again.
    if (mode == mode_) return;
    mode_ = mode;
    announce(ModeChanged);
    // The history lists the backups anew each time it comes on screen.
    if (mode_ == Mode::history) refreshHistory();
}

void FileTagsSession::refreshHistory() {
    if (path_.isEmpty()) return;
    const QString p = path_;
    const TagBackupStore* backups = &app_.tagBackups();
    app_.jobs().run(
        {QStringLiteral("Listing tag backups…"), readKey() + QStringLiteral(".history"), this},
        [p, backups](const JobContext&) { return backups->records(p); },
        [this, p](QList<TagBackupRecord> records) {
            // Stale or unchanged listings are dropped without a notice, so reopening History does
            // not rebuild an identical list.
            if (p != path_ || records == history_) return;
            history_ = std::move(records);
            announce(HistoryChanged);
        });
}

// ---- Editing -------------------------------------------------------------------------------

void FileTagsSession::setEditing(bool on) {
    if (on == editing_) return;
    editing_ = on;
    announce(EditingChanged);
}

// The flags are gathered before the reset, so one combined notice is sent, and none when nothing
// was pending.
void FileTagsSession::resetEdits() {
    Changes changes;
    if (editing_) changes |= EditingChanged;
    if (!(edits_ == PendingEdits())) changes |= EditsChanged;
    editing_ = false;
    edits_ = PendingEdits();
    if (changes) announce(changes);
}

// Works on a copy so the result can be compared with the old edits. For example, setting a field
// to the value it already holds sends nothing.
void FileTagsSession::changeEdits(const std::function<void(PendingEdits&)>& change) {
    PendingEdits next = edits_;
    change(next);
    if (next == edits_) return;
    edits_ = std::move(next);
    announce(EditsChanged);
}

void FileTagsSession::setNewCustom(const QString& name, const QString& value) {
    if (name == newCustomName_ && value == newCustomValue_) return;
    newCustomName_ = name;
    newCustomValue_ = value;
    announce(NewCustomChanged);
}

// When PendingEditsView::addCustom refuses the entry, the edits and the add row's text stay as
// they are. On success, the add row is emptied in the same notice.
void FileTagsSession::addCustom() {
    PendingEdits next = edits_;
    if (!PendingEditsView::addCustom(next, newCustomName_, newCustomValue_)) return;
    edits_ = std::move(next);
    newCustomName_.clear();
    newCustomValue_.clear();
    announce(EditsChanged | NewCustomChanged);
}

// ---- Preview ---------------------------------------------------------------------------------

void FileTagsSession::previewPending() {
    // Nothing opens unless the metadata is current and writable, no write is running and at least
    // one edit is pending.
    if (!canWriteNow() || edits_.isEmpty()) return;
    preview_ = edits_.toEdit();
    announce(PreviewChanged);
}

void FileTagsSession::previewStrip() {
    if (!canWriteNow()) return;
    // A strip edit carries only stripAll, so it leaves out any pending edits.
    TagEdit strip;
    strip.stripAll = true;
    preview_ = strip;
    announce(PreviewChanged);
}

void FileTagsSession::closePreview() {
    if (!preview_) return;
    preview_.reset();
    announce(PreviewChanged);
}

// ---- Elsewhere -------------------------------------------------------------------------------

void FileTagsSession::revealFile() { app_.services().revealInFiles(path_); }

// Switches the app's detail tab to Files. The session itself stays as it is.
void FileTagsSession::goToFiles() { app_.state().setDetailTab(DetailTab::files); }
