/*
 * Classifies the paths being linked by extension and name, then stores a song's new links in one
 * store edit. addFiles collects the paths already linked and whether a master exists. It passes
 * that flag to FileKinds::guess, which sets it, so only the first plain audio file becomes the
 * master. After the write, addFiles may set the draft's artwork, starts a background read of the
 * master's tags, and reports the count in a toast.
 */
#include "app/core/file_linker.h"

#include <QFileInfo>
#include <QSet>
#include <vector>

#include "app/core/app_context.h"
#include "app/core/inspector_draft.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "exchange/audio_tags.h"
#include "model/audio_formats.h"
#include "model/file_link.h"
#include "model/fmt.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "tagsync/song_tags.h"

namespace FileKinds {

namespace {

// Exact comparison: callers pass an extension already lowered, so each list holds lower-case
// entries only.
bool among(const QString& extension, std::initializer_list<const char*> list) {
    for (const char* item : list)
        if (extension == QLatin1String(item)) return true;
    return false;
}

}  // namespace

QString guess(const QString& path, bool isFolder, bool& hasMaster) {
    const QString extension = AudioFormats::pathExtension(path).toLower();
    const QString name = AudioFormats::lastPathComponent(path).toLower();
    // Checked before the audio rule, so a folder whose name ends in an audio extension still
    // becomes Stems; logicx and band folders go on to the later rules.
    if (isFolder && !among(extension, {"logicx", "band"})) return QStringLiteral("Stems");
    if (AudioFormats::isAudio(path)) {
        if (name.contains(QLatin1String("stem"))) return QStringLiteral("Stems");
        // The flag is shared across one addFiles run: with no master yet and two plain audio
        // files, the first gets Master Audio and the second Mix.
        if (!hasMaster) {
            hasMaster = true;
            return QStringLiteral("Master Audio");
        }
        return QStringLiteral("Mix");
    }
    if (among(extension, {"als", "flp", "logicx", "ptx", "cpr", "rpp", "song", "band", "bwproject", "reason"}))
        return QStringLiteral("Project File");
    if (among(extension, {"png", "jpg", "jpeg", "tif", "tiff", "heic", "webp"})) return QStringLiteral("Artwork");
    if (extension == QLatin1String("pdf"))
        return name.contains(QLatin1String("split")) ? QStringLiteral("Split Sheet") : QStringLiteral("Contract");
    if (among(extension, {"txt", "rtf", "docx", "doc", "pages"})) return QStringLiteral("Lyric Sheet");
    return QStringLiteral("Other");
}

}  // namespace FileKinds

namespace FileLinking {

namespace {

// Reads the master's tags off the main thread; what they give lands in the draft only
// while it still shows the song they were read for.
std::optional<JobRunner::JobId> readMasterTags(AppContext& app, const QString& songId) {
    InspectorDraft& draft = app.draft();
    // Reads tags only to fill a missing duration, and only for the song the draft shows.
    if (draft.songID() != songId || draft.song().duration > 0) return std::nullopt;
    const std::optional<FileLink> master = app.store().masterAudio(songId);
    if (!master || !master->exists()) return std::nullopt;
    const QString path = master->path;
    return app.jobs().run(
        {QStringLiteral("Reading the master's tags\u2026"), QStringLiteral("master-tags:") + songId, &draft},
        [path](const JobContext&) { return AudioScanner::readTags(path); },
        [&draft, songId](const AudioTags& tags) {
            // Checked again on the main thread, because the user may have moved to another song
            // while the pool read the file.
            if (draft.songID() != songId) return;
            draft.edit([&](Song& song) { SongTags::takeOnLinking(song, tags); });
        });
}

}  // namespace

Result addFiles(AppContext& app, const QString& songId, const QStringList& paths) {
    Result result;
    if (paths.isEmpty()) return result;
    CatalogStore& store = app.store();
    const QList<FileLink> existing = store.filesFor(songId);
    bool hasMaster = false;
    QSet<QString> linked;
    for (const FileLink& link : existing) {
        if (link.kind == QLatin1String("Master Audio")) hasMaster = true;
        linked.insert(link.path);
    }
    InspectorDraft& draft = app.draft();
    const bool draftShowsSong = draft.songID() == songId;
    // A draft that shows another song counts as having artwork, so artwork is only ever set
    // through this song's own draft.
    bool hasArtwork = !draftShowsSong || !draft.song().artworkPath.isEmpty();
    std::optional<QString> artwork;

    std::vector<FileLink> links;
    for (const QString& path : paths) {
        // Inserting each new path here also drops duplicates within `paths` itself.
        if (linked.contains(path)) continue;
        linked.insert(path);
        FileLink link;
        link.songId = songId;
        link.path = path;
        link.label = AudioFormats::lastPathComponent(path);
        link.addedAt = app.services().now();
        link.kind = FileKinds::guess(path, QFileInfo(path).isDir(), hasMaster);
        if (link.kind == QLatin1String("Artwork") && !hasArtwork) {
            artwork = path;
            hasArtwork = true;
        }
        links.push_back(link);
    }
    if (!links.empty()) {
        try {
            // All links go in one edit; when it throws, result.linked stays 0 and the error goes
            // to a toast.
            store.edit([&](StoreEdit& edit) {
                for (const FileLink& link : links) edit.save(link);
            });
            result.linked = int(links.size());
        } catch (const std::exception& error) {
            app.toasts().report(error);
            result.failed = true;
        }
    }
    // Artwork is applied only after a successful write, so a failed save leaves the draft
    // unchanged.
    if (artwork && result.linked > 0) draft.edit([&](Song& song) { song.artworkPath = *artwork; });
    // Runs even when nothing new was linked, so an existing master can still fill the draft's
    // duration.
    result.tagRead = readMasterTags(app, songId);
    if (result.linked > 0) app.toasts().notify(linkedToast(result.linked));
    return result;
}

QString linkedToast(qsizetype count) {
    return QStringLiteral("Linked ") + Fmt::count(count, QStringLiteral("file"), QStringLiteral("files"));
}

}  // namespace FileLinking
