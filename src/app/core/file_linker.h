#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/core/job_runner.h"

class AppContext;

// The kind a newly linked location gets, from what it is and what it is called.
namespace FileKinds {

// In rule order: a folder (not a "logicx" or "band" package) is "Stems"; an audio file
// is "Stems" when its name holds "stem" in any case, else "Master Audio" while the song
// has no master (which it then has: `hasMaster` becomes true), else "Mix"; a project
// file is "Project File"; an image "Artwork"; a PDF "Split Sheet" when its name holds
// "split", else "Contract"; a text document "Lyric Sheet"; anything else "Other".
// Extensions compare in lower case.
QString guess(const QString& path, bool isFolder, bool& hasMaster);

}  // namespace FileKinds

// Links files and folders to a song without touching them on disk.
namespace FileLinking {

struct Result {
    int linked = 0;       // links stored
    bool failed = false;  // the links could not be stored (the error toast shows why)
    std::optional<JobRunner::JobId> tagRead;
};

// Links each location the song does not link yet (a location given twice is linked
// once), with a kind from FileKinds::guess, all in one write. The first image linked to
// a song without artwork becomes its artwork (through the inspector's draft). When the
// draft of this song has no duration, the tags of the song's master audio (when its file
// exists) are read on the thread pool; what the song-and-tag table takes on linking (the
// duration, an unset tempo, an empty ISRC) goes into the draft, but only while the draft
// still shows this song. Says
// "Linked n files" when links were stored; a failed write shows its error instead.
Result addFiles(AppContext& app, const QString& songId, const QStringList& paths);

// "Linked 1 file" / "Linked 3 files".
QString linkedToast(qsizetype count);

}  // namespace FileLinking
