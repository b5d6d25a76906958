#pragma once

#include <QString>

#include "platform/error.h"

// The failure of a database operation, with a user-readable description:
// "Could not open the database: …" or "Database error: … (statement)".
class DBError : public AppError {
public:
    enum class Kind { open, sql };

    static DBError open(const QString& message);
    static DBError sql(const QString& message, const QString& statement);

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }
    // Same text as what(), as QString.
    const QString& description() const { return text(); }

private:
    DBError(Kind kind, QString message, QString statement);

    Kind kind_;
    QString message_;
    QString statement_;
};
