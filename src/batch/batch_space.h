#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "batch/batch_row.h"

// The room a batch needs on each disk it writes, asked before it starts, so that it is refused
// with the figures rather than failing half-way (or, for the catalogue's shared memory,
// crashing) when a disk fills.
//
// What a batch writes, each estimated on the rows as planned (no file is read):
// - beside its masters, each new file as large as the file it replaces, as many at once as the
//   writer keeps (TagWriter::filesAtOnce): on each disk, the largest files up to that count;
// - in the tag backups, the bytes around each file's audio (its tags and pictures), at least a
//   block each;
// - in the catalogue's folder, the changed songs (a page of the database each) and the record,
//   whose every song is kept before and after, and which is replaced whole (the old copy
//   stays until the new one is written);
// - in the batch log folder, the log lines.
namespace BatchSpace {

// Where a batch writes besides its masters.
struct Folders {
    QString catalogue;  // the catalogue's data folder
    QString backups;    // the tag backups
    QString log;        // the batch records
};

// The bytes a batch needs on one disk, and a folder of it that the batch writes.
struct Need {
    std::uint64_t device = 0;
    QString where;
    std::int64_t bytes = 0;
};

// What the batch of these rows needs, per disk (the rows without changes write nothing).
std::vector<Need> needs(const std::vector<BatchRow>& rows, const Folders& folders);

// Throws FreeSpace::NotEnoughSpace ("The batch needs about …, and only … is free on “…”.")
// for the first disk with less room than its need and the usual margin.
void require(const std::vector<BatchRow>& rows, const Folders& folders);

}  // namespace BatchSpace
