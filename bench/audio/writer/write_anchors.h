#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// What the tag writer's benchmarks hold our writes against, on the same files: a plain copy
// of the same bytes made durable (the least any whole-file rewrite costs), and mutagen and
// TagLib changing the title in place without any flush (for context: they edit the file where
// it lies, which our writes never do).
namespace writeanchors {

std::string native(const QString& path);

// `cp -r` of `folder` to `copy` (which must not exist), then `sync`.
bool copyFolderAndSync(const QString& folder, const QString& copy);
// `cp -rT` of `folder` over `earlier`, an earlier copy of it: every file copied over its
// earlier copy (which frees that one's blocks, as a rewrite frees the replaced file's), then
// `sync`.
bool copyFolderOverAndSync(const QString& folder, const QString& earlier);
// `cp` of `file` to `copy`, then `sync` of the copy: both as processes.
bool copyFileAndSync(const QString& file, const QString& copy);
// Removes a copy made above and lets the file system settle (`sync`), outside any timing.
void removeCopy(const QString& copy);

// Whether /usr/bin/python3 has mutagen.
bool haveMutagen();
// mutagen setting the title `title` of every file of `files` (MP3, FLAC or WAV), in place, in
// `processes` processes at once, each taking an even share.
bool mutagenTitles(const QStringList& files, const QString& title, int processes);

// Whether TagLib was built in.
bool haveTagLib();
// TagLib setting the title of every file of `files`, in place, on `threads` threads at once.
bool taglibTitles(const QStringList& files, const QString& title, int threads);

}  // namespace writeanchors
