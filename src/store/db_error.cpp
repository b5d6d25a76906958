#include "store/db_error.h"

#include <sqlite3.h>

#include "platform/system_error_text.h"

namespace {

QString causeOfCode(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL:
            return QStringLiteral("The disk is full.");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("Cadenzo has no permission to write there.");
        case SQLITE_READONLY:
            return QStringLiteral("The database file or its folder is read-only.");
        case SQLITE_IOERR:
            return QStringLiteral("The disk reported an error while reading or writing.");
        case SQLITE_CANTOPEN:
            return QStringLiteral("A file could not be created or opened there.");
        case SQLITE_BUSY:
            return QStringLiteral("Another program is using the catalog.");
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
// Not a full database: it may be full by its own page limit, and a full disk says so anyway.
bool fromSystemCall(int code) {
    switch (code & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return true;
        default:
            return false;
    }
}

QString causeOf(int code, int systemError) {
    // The system's error is the nearer cause (SQLite says "disk I/O error" for a full disk
    // too), but only for a failure that came from a system call: it may be an old one.
    if (fromSystemCall(code))
        if (QString cause = SystemErrorText::cause(systemError); !cause.isEmpty()) return cause;
    return causeOfCode(code);
}

// The cause, with how the file is damaged where a check of the program's own said (`why`).
QString causeWith(int code, int systemError, const QString& why) {
    QString cause = causeOf(code, systemError);
    if (why.isEmpty()) return cause;
    cause.chop(1);  // its full stop
    return cause + QStringLiteral(": ") + DBError::sentence(why);
}

QString describe(DBError::Kind kind, const QString& message, int code, int systemError, const QString& why) {
    QString cause = causeWith(code, systemError, why);
    if (cause.isEmpty()) cause = DBError::sentence(message);
    return (kind == DBError::Kind::open ? QStringLiteral("Could not open the database: ")
                                        : QStringLiteral("Database error: ")) +
           cause;
}

}  // namespace

DBError::DBError(Kind kind, QString message, QString statement, int code, int systemError, QString why)
    : AppError(Domain::database, describe(kind, message, code, systemError, why)),
      kind_(kind),
      code_(code),
      systemError_(systemError),
      message_(std::move(message)),
      statement_(std::move(statement)),
      why_(std::move(why)) {}

DBError DBError::open(const QString& message, int code, int systemError) {
    return DBError(Kind::open, message, {}, code, systemError);
}

DBError DBError::sql(const QString& message, const QString& statement, int code, int systemError) {
    return DBError(Kind::sql, message, statement, code, systemError);
}

DBError DBError::damaged(const QString& why, const QString& statement) {
    return DBError(Kind::sql, why, statement, SQLITE_CORRUPT, 0, why);
}

QString DBError::cause() const { return causeWith(code_, systemError_, why_); }

bool DBError::isDamage() const { return (code_ & 0xff) == SQLITE_CORRUPT || (code_ & 0xff) == SQLITE_NOTADB; }

bool DBError::isBusy() const { return (code_ & 0xff) == SQLITE_BUSY; }

QString DBError::sentence(QString text) {
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}
