#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <stop_token>

// What a backup's bytes were when it was sealed, kept in a small hidden file beside it
// (".<backup's name>.seal"): their SHA-256, and the version of the file that held them (its
// length, modification time and inode). A backup cannot hold the hash of its own bytes; this
// file lets a prune tell, for the cost of reading the backup once (about 0.15 s per 220 MB),
// whether a backup it keeps is still the one that passed SQLite's full check when it was
// made, without running that check again (some seconds each). A listing asks less: whether
// the backup's file is still the version the seal file names (a stat). Any thread.
namespace BackupSealFile {

// The version of a file: what a write, a copy or a replace of it changes.
struct FileVersion {
    std::int64_t bytes = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

struct Record {
    QString sha256;  // lower-case hex
    FileVersion version;
};

// The seal file's path for the backup at `backup`.
QString pathFor(const QString& backup);
// Whether a file name is one pathFor() gives, and the name of the backup it is of.
bool isSealFileName(const QString& fileName);
QString backupNameOf(const QString& sealFileName);

// The version of the regular file at `path`; none for anything else, or when it is not there.
std::optional<FileVersion> versionOf(const QString& path);

// The SHA-256 of the file at `path`, read through once; none when it cannot be read. Throws
// WorkStopped once `stop` is requested.
std::optional<QString> hashOf(const QString& path, std::stop_token stop = {});

// Writes the seal file of the backup at `backup` (its path, which need not exist yet), durably,
// through the safe save. Throws SaveError.
void write(const QString& backup, const Record& record);
// The seal file of the backup at `backup`; none when it is missing or cannot be read as one.
std::optional<Record> read(const QString& backup);

}  // namespace BackupSealFile
