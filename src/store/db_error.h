#pragma once

#include <QString>

#include "platform/error.h"

// The failure of a database operation, with a user-readable description:
// "Could not open the database: …" or "Database error: … (statement)".
class DBError : public AppError {
public:
    enum class Kind { open, sql };

    // `code` is SQLite's extended result code and `systemError` the errno of the system
    // call that failed under it (0 when not known): what the likely cause is read from.
    static DBError open(const QString& message, int code = 0, int systemError = 0);
    static DBError sql(const QString& message, const QString& statement, int code = 0, int systemError = 0);

    Kind kind() const { return kind_; }
    int code() const { return code_; }
    int systemError() const { return systemError_; }
    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }
    // Whether the database file itself is damaged (its pages no longer read as a database).
    bool isDamage() const;
    // Same text as what(), as QString.
    const QString& description() const { return text(); }

private:
    DBError(Kind kind, QString message, QString statement, int code, int systemError);

    Kind kind_;
    int code_;
    int systemError_;
    QString message_;
    QString statement_;
};
