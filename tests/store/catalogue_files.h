#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <random>

// The catalogue's files on disk as the history test handles them: what a folder holds, and
// what a crash, a disk or a sync tool does to the files of a closed catalogue. Nothing here
// opens the catalogue with SQLite for writing: an open would copy its journal into it.
namespace catalogue_files {

// Every file under a folder, by its path relative to it, with its bytes; a link by what it
// names ("-> " and the text), a folder by an empty entry ending in "/".
using Tree = std::map<QString, QByteArray>;
Tree treeOf(const QString& folder);

// The paths whose entries differ between two trees (added, removed or changed), sorted.
QStringList differences(const Tree& before, const Tree& after);

// The paths with their sizes before and after ("added", "removed"), for a failure's message.
QString describe(const QStringList& paths, const Tree& before, const Tree& after);

// The catalogue file and the two files SQLite keeps beside it, by suffix ("", "-wal", "-shm").
QStringList withCompanions(const QString& database);

// The bytes of each of withCompanions() that exists, by path.
std::map<QString, QByteArray> read(const QString& database);
// Puts the files back as `files` holds them: those it holds with their bytes, the others
// of withCompanions() removed.
bool putBack(const QString& database, const std::map<QString, QByteArray>& files);

// Random bytes over the whole of page `number` (the first is 1) of `database`.
bool noiseOverPage(const QString& database, std::int64_t number, std::mt19937& random);
// The last `bytes` bytes of the file at `database` cut off.
bool cutEnd(const QString& database, std::int64_t bytes);
// Random bytes over a page in the middle of the file at `database` (a sealed backup); with
// `versionKept`, its modification time put back as it was, as a disk that lost bytes, or a
// tool that keeps times, leaves it: its length, time and inode say nothing changed.
bool noiseOverMiddlePage(const QString& database, std::mt19937& random, bool versionKept);
// Random bytes over the second half of the journal beside `database`.
bool noiseOverJournal(const QString& database, std::mt19937& random);
// One byte flipped inside a key of the root page of one of the catalogue's indexes, as a bad
// sector that leaves the page's layout whole does: every record still reads, but the index
// no longer matches its table. Finds the index by the file's own bytes (nothing is written
// beside it). False when the file holds no index with a key.
bool flipIndexCell(const QString& database, std::mt19937& random);

}  // namespace catalogue_files
