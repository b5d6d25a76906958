/*
 * Reads a saved batch record back from its record file and its parts file. readAll() takes a file
 * whole with read(), into a buffer sized from fstat. of() decodes the record, checks its id, then
 * applies the parts in order, passing reading one share over both files together. On any failure
 * it returns what it has learned so far, with a sentence for the user.
 */
#include "batch/batch_record_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "batch/batch_log_text.h"
#include "batch/batch_record_part.h"
#include "platform/posix_file.h"

namespace BatchRecordFile {

std::optional<QByteArray> readAll(const QString& path, int& error) {
    const PosixFile file(::open(PosixFile::native(path), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!file || ::fstat(file.fd(), &status) != 0) {
        error = errno;
        return std::nullopt;
    }
    // Sized once from the file's length, so that a large record is read straight into place.
    QByteArray bytes(qsizetype(std::max<off_t>(status.st_size, 0)), Qt::Uninitialized);
    qsizetype at = 0;
    for (;;) {
        if (at == bytes.size()) bytes.resize(at + (1 << 16));  // it grew meanwhile
        const ssize_t got = ::read(file.fd(), bytes.data() + at, size_t(bytes.size() - at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            return std::nullopt;
        }
        // End of file. The buffer is then cut to what was read, so a file that shrank gives only
        // what it still held.
        if (got == 0) break;
        at += got;
    }
    bytes.truncate(at);
    return bytes;
}

}  // namespace BatchRecordFile

BatchRecordRead BatchRecordRead::of(const QString& path, const QString& partsPath, const QString& id,
                                    const std::function<void(double share)>& reading) {
    BatchRecordRead read;
    // Moves the partly filled result out with the reason, so each failure keeps the name and date
    // found so far.
    const auto fail = [&read](QString why) {
        read.why = std::move(why);
        return std::move(read);
    };
    int error = 0;
    const std::optional<QByteArray> bytes = BatchRecordFile::readAll(path, error);
    if (!bytes) return fail(BatchLogText::recordFileUnopened(error));
    // The file's last change serves as the date until the record gives its own.
    read.date = Date::fromQDateTime(QFileInfo(path).lastModified());
    // A record with no parts file has gained nothing since it was saved whole.
    const std::optional<QByteArray> parts = BatchRecordFile::readAll(partsPath, error);
    // Only a parts file that exists but cannot be read fails the record.
    if (!parts && error != ENOENT) return fail(BatchLogText::partsFileUnopened(error));
    const qsizetype partsSize = parts ? parts->size() : 0;
    // Example: a 3 MB record file and a 1 MB parts file give first = 0.75, so decoding reports 0
    // to 0.75 and the parts 0.75 to 1.
    const double whole = double(std::max<qsizetype>(bytes->size() + partsSize, 1));
    const double first = double(bytes->size()) / whole;
    const auto share = [&](double from, double of) {
        return reading ? std::function<void(double)>([&reading, from, of](double s) { reading(from + s * of); })
                       : std::function<void(double)>();
    };
    std::optional<BatchRecord> record = BatchRecords::decode(*bytes, share(0, first));
    if (!record) return fail(BatchLogText::recordFileDamaged());
    // Name and date are kept before the id check, so a record of another batch still shows them.
    read.name = record->name;
    read.date = record->date;
    if (!BatchRecords::isValidID(record->id) || (!id.isEmpty() && record->id != id))
        return fail(BatchLogText::recordFileOfAnother());
    if (partsSize > 0) {
        const BatchRecordParts::Applied applied = BatchRecordParts::apply(*record, *parts, share(first, 1 - first));
        if (!applied) return fail(BatchLogText::partDamaged(*applied.damagedLine));
    }
    read.record = std::move(record);
    return read;
}
