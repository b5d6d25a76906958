#pragma once

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "audio/reader/core/file_metadata.h"
#include "audio/writer/tag_backup_record.h"
#include "audio/writer/tag_edit.h"
#include "model/file_link.h"
#include "ui/filetags/pending_edits.h"

class AppContext;
struct BatchPreset;
class FileWrites;

// Everything the File & Tags tab knows and does for one song, apart from drawing it: which
// of the song's audio files it shows, the metadata of that file as last read, the pending
// tag changes, the open preview, the checksums and the backup history; and the actions on
// them. The tab's widgets observe changed() and call the actions. Main thread only.
//
// Every file read, checksum, tag write and restore runs as a job off the main thread. A
// read is applied only while the tab still shows the path it was made for. The metadata
// counts as current only while it is the shown path's and no read is under way; until then
// nothing that writes, hashes, restores or copies into the catalogue starts. A write or
// restore reports its outcome in any case; it resets the edits, clears the checksums and
// reads the file again only when the tab still shows that file.
class FileTagsSession : public QObject {
    Q_OBJECT

public:
    // The four views, in the order of the mode picker; the text is label and identity.
    enum class Mode { friendly, raw, tech, history };
    static const std::array<Mode, 4>& modes();
    static QString modeText(Mode mode);
    static std::optional<Mode> modeFromText(const QString& text);

    enum Change : unsigned {
        PathChanged = 1 << 0,
        MetaChanged = 1 << 1,
        LoadingChanged = 1 << 2,
        EditingChanged = 1 << 3,
        EditsChanged = 1 << 4,
        ModeChanged = 1 << 5,
        PreviewChanged = 1 << 6,
        WritingChanged = 1 << 7,
        ChecksumsChanged = 1 << 8,
        HistoryChanged = 1 << 9,
        NewCustomChanged = 1 << 10,
        FilesChanged = 1 << 11,  // the song's file links
        SongChanged = 1 << 12,   // the song's catalogue values or the draft's artwork path
    };
    Q_DECLARE_FLAGS(Changes, Change)

    // The checksums of one file: 64 hex digits each, or "unreadable".
    struct Checksums {
        QString path;
        QString file;
        QString audio;
    };

    FileTagsSession(AppContext& app, QString songId, QObject* parent = nullptr);
    ~FileTagsSession() override;

    AppContext& app() const { return app_; }
    const QString& songId() const { return songId_; }
    // The song's audio links, in the catalogue's order.
    QList<FileLink> audioFiles() const;

    // ---- State ----
    Mode mode() const { return mode_; }
    const QString& path() const { return path_; }
    // The last completed read of the shown path (a previous file's while its read runs).
    const FileMetadata* meta() const { return meta_.get(); }
    const std::shared_ptr<const FileMetadata>& sharedMeta() const { return meta_; }
    bool loading() const { return loading_; }
    // The metadata is the shown path's and no read is under way.
    bool metaIsCurrent() const;
    bool editing() const { return editing_; }
    const PendingEdits& edits() const { return edits_; }
    const QString& newCustomName() const { return newCustomName_; }
    const QString& newCustomValue() const { return newCustomValue_; }
    const std::optional<TagEdit>& preview() const { return preview_; }
    // A write or restore of the shown file is running.
    bool writing() const;
    // The checksums of the shown file, when computed for it.
    std::optional<Checksums> checksums() const;
    bool hashing() const { return hashing_; }
    const QList<TagBackupRecord>& history() const { return history_; }
    // Whether the shown file may be written now: current, writable, no write running.
    bool canWriteNow() const;
    // The artwork path of the song as the inspector's draft holds it.
    QString songArtworkPath() const;

    // ---- Choosing and reading the file ----
    // When the tab comes on screen: shows the song's master (else its first audio link)
    // the first time, and reads it.
    void appear();
    // Shows another file: drops the pending changes and checksums, then reads it.
    void setPath(const QString& path);
    void reload();
    void setMode(Mode mode);

    // ---- Editing ----
    void setEditing(bool on);
    // Drops every pending change and leaves editing.
    void resetEdits();
    // Changes the pending edits; one notice when they changed.
    void changeEdits(const std::function<void(PendingEdits&)>& change);
    void setNewCustom(const QString& name, const QString& value);
    // The add row's "Add".
    void addCustom();

    // ---- Preview and write ----
    // "Preview & Write…" (the pending changes) and "Strip All Tags…" (only a strip).
    void previewPending();
    void previewStrip();
    void closePreview();
    // Writes the edit to the shown file in the background ("Strip all tags" or "Edit tags").
    void write(const TagEdit& edit);

    // ---- Checksums and history ----
    void computeChecksums();
    void refreshHistory();
    // Asks with `title`, then restores `record` into the shown file in the background.
    void restore(const TagBackupRecord& record, const QString& title);
    void undoLastChange();
    void restoreOriginal();

    // ---- Catalogue and templates ----
    void importToCatalog();
    void fillFromCatalog();
    void applyPreset(const BatchPreset& preset);
    void copyToOtherSongs();

    // ---- Artwork ----
    void setArtwork(const ArtworkChange& change);
    // Asks for a JPEG or PNG file and takes it as the new cover (read in the background).
    void replaceArtwork();
    // Takes the song's own artwork file as the new cover (read in the background).
    void useSongArtwork();

    // ---- Elsewhere ----
    void revealFile();
    void goToFiles();

signals:
    void changed(FileTagsSession::Changes changes);

private:
    void announce(Changes changes);
    // Reads a cover file in the background; `songArtwork`: the song's own artwork file.
    void takeCover(const QString& path, bool songArtwork);
    void finishFileWork(const QString& path, bool reread);
    QString readKey() const;

    AppContext& app_;
    FileWrites& writes_;
    QString songId_;
    Mode mode_ = Mode::friendly;
    QString path_;
    std::shared_ptr<const FileMetadata> meta_;
    bool loading_ = false;
    bool editing_ = false;
    PendingEdits edits_;
    QString newCustomName_;
    QString newCustomValue_;
    std::optional<TagEdit> preview_;
    std::optional<Checksums> checksums_;
    bool hashing_ = false;
    QList<TagBackupRecord> history_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FileTagsSession::Changes)
