#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/error.h"

// Room on a disk, asked before work that writes much and would otherwise fail halfway (or,
// for a database's shared memory, crash) when the disk fills.
namespace FreeSpace {

// What is kept free beyond an estimate: the database's journal and shared memory, the logs
// and the system need room too. Small enough that a nearly full disk still takes a small
// backup or export.
constexpr std::int64_t kMarginBytes = 8LL * 1000 * 1000;

// The bytes this user may still write on the file system that holds `path` (or, when
// `path` does not exist yet, the nearest folder above it that does); nullopt when the
// system cannot tell.
std::optional<std::int64_t> available(const QString& path);

// A size for the user, in decimal units: "950 kB", "12.3 MB", "1.2 GB".
QString sizeText(std::int64_t bytes);

// A refusal for lack of room: "<what> needs about 1.2 GB, and only 310 MB is free on “/media/x”."
class NotEnoughSpace : public AppError {
public:
    NotEnoughSpace(const QString& what, std::int64_t needed, std::int64_t available, const QString& where);
};

// Throws NotEnoughSpace when the disk of `path` has less than `bytes` + kMarginBytes free.
// `what` names the work in a sentence ("The batch", "The backup"). Passes when the system
// cannot tell.
void require(const QString& path, std::int64_t bytes, const QString& what);

}  // namespace FreeSpace
