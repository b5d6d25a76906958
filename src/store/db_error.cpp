#include "store/db_error.h"

#include <sqlite3.h>

#include <QTextBoundaryFinder>

namespace {

// The first `count` user-perceived characters of a text.
QString leadingCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

QString describe(DBError::Kind kind, const QString& message, const QString& statement) {
    if (kind == DBError::Kind::open) return QStringLiteral("Could not open the database: ") + message;
    return QStringLiteral("Database error: ") + message + QStringLiteral(" (") + leadingCharacters(statement, 80) +
           QStringLiteral(")");
}

}  // namespace

DBError::DBError(Kind kind, QString message, QString statement, int code, int systemError)
    : AppError(Domain::database, describe(kind, message, statement)),
      kind_(kind),
      code_(code),
      systemError_(systemError),
      message_(std::move(message)),
      statement_(std::move(statement)) {}

DBError DBError::open(const QString& message, int code, int systemError) {
    return DBError(Kind::open, message, {}, code, systemError);
}

DBError DBError::sql(const QString& message, const QString& statement, int code, int systemError) {
    return DBError(Kind::sql, message, statement, code, systemError);
}

bool DBError::isDamage() const { return (code_ & 0xff) == SQLITE_CORRUPT || (code_ & 0xff) == SQLITE_NOTADB; }
