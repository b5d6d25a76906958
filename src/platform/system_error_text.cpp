/*
 * Turns an errno value into a sentence for the user. cause() maps the numbers a user can act on to
 * fixed text and returns empty for the rest. causeOrDescription() falls back to the system's own
 * description, with its first letter raised.
 */
#include "platform/system_error_text.h"

#include <cerrno>

#include "platform/posix_file.h"

namespace SystemErrorText {

QString cause(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("The disk is full.");
        case EFBIG:
            return QStringLiteral("The file is larger than the disk allows.");
        case EACCES:
        case EPERM:
            return QStringLiteral("Cadenzo has no permission to write there.");
        case EROFS:
            return QStringLiteral("The disk is read-only.");
        case ENOTDIR:
        case EEXIST:
            return QStringLiteral("A file stands where a folder should be.");
        case EISDIR:
            return QStringLiteral("A folder stands where the file should be.");
        case ENOENT:
            return QStringLiteral("A folder on the way is missing.");
        case ELOOP:
            return QStringLiteral("Its links lead round in a circle, or through too many others.");
        case EIO:
            return QStringLiteral("The disk reported an error while reading or writing.");
        case ENOMEM:
            return QStringLiteral("The computer ran out of memory.");
        default:
            // Empty is what tells causeOrDescription() to use the system's text instead.
            return {};
    }
}

QString causeOrDescription(int error) {
    const QString known = cause(error);
    if (!known.isEmpty()) return known;
    QString text = PosixFile::errnoSentence(error);
    // Only the first letter is raised, so the description reads as a sentence, and an empty
    // description stays empty.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

}  // namespace SystemErrorText
