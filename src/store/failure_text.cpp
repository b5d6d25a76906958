// Failures of the store's file and database work told in the user's words.
#include "store/failure_text.h"

#include <sqlite3.h>

#include "platform/system_error_text.h"
#include "store/db_error.h"

namespace FailureText {

namespace {

QString ofDatabaseCode(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL:
            return QStringLiteral("The disk is full.");
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return QStringLiteral("Cadenzo has no permission to write there.");
        case SQLITE_IOERR:
            return QStringLiteral("The disk reported an error while reading or writing.");
        case SQLITE_CANTOPEN:
            return QStringLiteral("A file could not be created or opened there.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("The catalog was busy with another task. Try again in a moment.");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return QStringLiteral("The catalog's database file is damaged.");
        case SQLITE_NOMEM:
            return QStringLiteral("The computer ran out of memory.");
        default:
            return {};
    }
}

// Whether a failure with this code came from a system call, whose error then says more.
bool fromSystemCall(int code) {
    switch (code & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return true;
        default:
            return false;
    }
}

QString sentence(QString text) {
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

}  // namespace

QString causeOf(const std::exception& error) {
    const auto* database = dynamic_cast<const DBError*>(&error);
    if (!database) return sentence(errorText(error));
    // The system's error is the nearer cause (SQLite says "disk I/O error" for a full disk
    // too), but only for a failure that came from a system call: it may be an old one.
    if (fromSystemCall(database->code()))
        if (const QString cause = SystemErrorText::cause(database->systemError()); !cause.isEmpty()) return cause;
    if (const QString cause = ofDatabaseCode(database->code()); !cause.isEmpty()) return cause;
    return QStringLiteral("The database reported: ") + sentence(database->message());
}

StoreError failed(const QString& what, const std::exception& error) {
    return StoreError(what + QLatin1Char(' ') + causeOf(error));
}

StoreError failed(const QString& what, int systemError) {
    return StoreError(what + QLatin1Char(' ') + SystemErrorText::causeOrDescription(systemError));
}

}  // namespace FailureText
