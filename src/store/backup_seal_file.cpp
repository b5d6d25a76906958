// The hidden file beside a backup that holds the hash of its bytes as sealed.
#include "store/backup_seal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/safe_save.h"
#include "platform/sha256.h"
#include "platform/work_stopped.h"

namespace {

// Seal files are named as a dot, the backup's file name, then this suffix, and sit in the backup's
// folder.
const QString kSuffix = QStringLiteral(".seal");
constexpr qsizetype kLargestSealFile = 4096;
// Each read() asks for up to 1 MiB (2^20 bytes) into a single heap buffer.
constexpr std::int64_t kHashPiece = 1 << 20;

}  // namespace

namespace BackupSealFile {

// For example "/b/x.sqlite" gives "/b/.x.sqlite.seal".
QString pathFor(const QString& backup) {
    const QFileInfo file(backup);
    return file.dir().filePath(QLatin1Char('.') + file.fileName() + kSuffix);
}

// The length test needs at least one character between the dot and the suffix: ".x.seal" passes,
// ".seal" and "..seal" do not.
bool isSealFileName(const QString& fileName) {
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(kSuffix) &&
           fileName.size() > 1 + kSuffix.size();
}

// Expects a name isSealFileName() accepts: ".x.sqlite.seal" loses its first character and the
// suffix, giving "x.sqlite".
QString backupNameOf(const QString& sealFileName) { return sealFileName.mid(1).chopped(kSuffix.size()); }

std::optional<FileVersion> versionOf(const QString& path) {
    struct stat status {};
    // Only a regular file: opening a pipe would wait for a writer.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    // The modification time becomes a single nanosecond count: 2 s and 5 ns give 2000000005.
    return FileVersion{std::int64_t(status.st_size),
                       std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                       std::uint64_t(status.st_ino)};
}

std::optional<QString> hashOf(const QString& path, std::stop_token stop) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::unique_ptr<char[]> buffer(new char[kHashPiece]);
    Sha256 sha;
    std::optional<QString> digest;
    // The loop ends at end of file, with the digest set, or at a read error other than EINTR, with
    // no digest. Stop is checked before every read, and the file is closed before WorkStopped is
    // thrown.
    while (true) {
        if (stop.stop_requested()) {
            ::close(fd);
            throw WorkStopped();
        }
        const ssize_t got = ::read(fd, buffer.get(), kHashPiece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        if (got == 0) {
            digest = sha.finalHex();
            break;
        }
        sha.update(buffer.get(), std::size_t(got));
    }
    ::close(fd);
    return digest;
}

void write(const QString& backup, const Record& record) {
    // ordered_json keeps the keys in the order they are set, so the same record always writes the
    // same text.
    nlohmann::ordered_json json;
    json["sha256"] = record.sha256.toStdString();
    json["bytes"] = record.version.bytes;
    json["modified_ns"] = record.version.modifiedNs;
    json["inode"] = record.version.inode;
    const std::string text = json.dump() + "\n";
    SafeSave::write(pathFor(backup), QByteArray(text.data(), qsizetype(text.size())));
}

std::optional<Record> read(const QString& backup) {
    QFile file(pathFor(backup));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte past the limit is asked for, so a file larger than 4096 bytes is told apart from
    // one of exactly that size and refused.
    const QByteArray text = file.read(kLargestSealFile + 1);
    if (text.size() > kLargestSealFile) return std::nullopt;
    const nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto sha = json.find("sha256");
    const auto bytes = json.find("bytes");
    const auto modified = json.find("modified_ns");
    const auto inode = json.find("inode");
    if (sha == json.end() || !sha->is_string() || bytes == json.end() || !bytes->is_number_integer() ||
        modified == json.end() || !modified->is_number_integer() || inode == json.end() ||
        !inode->is_number_unsigned())
        return std::nullopt;
    Record record;
    record.sha256 = QString::fromStdString(sha->get<std::string>());
    record.version = FileVersion{bytes->get<std::int64_t>(), modified->get<std::int64_t>(), inode->get<std::uint64_t>()};
    // A SHA-256 is 32 bytes, or 64 hex characters; a hash of any other length is refused.
    if (record.sha256.size() != 64) return std::nullopt;
    return record;
}

}  // namespace BackupSealFile
