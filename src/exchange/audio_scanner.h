#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "exchange/audio_tags.h"
#include "platform/work.h"
#include "store/catalog_reader.h"
#include "store/deleted_bundle.h"

class CatalogStore;

// The audio folder scan: every audio file under a folder that the catalogue does not link
// yet, and that could be read, becomes a song with its tags, a "Master Audio" link and writer
// credits from its composer tag (an even split), all written in one transaction at the end.
namespace AudioScanner {

struct Listing {
    QStringList files;       // audio files, sorted by path in code point order
    QStringList unreadable;  // folders that could not be opened, names that are not UTF-8
};

// The audio files (by extension) under the folder, descending into subfolders. Hidden
// entries (names beginning with a dot) are skipped and symbolic links are never followed,
// so a link loop cannot trap the scan. A name that is not UTF-8 cannot be kept as a path:
// it is listed as unreadable (with the bytes that are not replaced), like a folder that
// cannot be opened.
Listing audioFiles(const QString& folder);

struct ScanOptions {
    QString defaultArtist;  // for files whose tags and name give no artist
    QString defaultLabel;

    // The current settings.
    static ScanOptions current();
};

struct ScanPlan {
    DeletedBundle bundle;  // the new songs, their writer credits and file links
    int added = 0;
    int skipped = 0;         // files the catalogue already links
    QStringList unreadable;  // files that could not be read (gone, empty, no permission, no
                             // audio the reader recognises: they become no songs), and what
                             // the listing could not read

    // "12 added, 3 skipped", with ", 2 couldn't be read: “a.mp3”, “b.wav”" when some could not.
    QString text() const;
};

// The paths of every file the catalogue links, in the form the scan compares them.
QSet<QString> knownPaths(const CatalogReader& catalog);

// Reads the tags of every audio file under the folder not among `known`, on the shared pool
// with a bounded number of files in flight, and builds the records in listing order, so the
// plan equals that of a sequential scan. Reports progress per file; throws WorkStopped when
// asked to stop. Any thread.
ScanPlan scan(const QString& folder, const QSet<QString>& known, const ScanOptions& options, const Work& work = {});
// The same over a listing already made (audioFiles), so a caller that counts the files
// first does not walk the folder twice.
ScanPlan scan(const Listing& listing, const QSet<QString>& known, const ScanOptions& options, const Work& work = {});

// Scans against the store's links and writes the plan (ImportWriter). Main thread.
ScanPlan importFolder(const QString& folder, CatalogStore& store, const Work& work = {});

}  // namespace AudioScanner
