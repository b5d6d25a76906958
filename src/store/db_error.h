#pragma once

#include <QString>

#include "platform/error.h"

// The failure of a database operation, told in the user's words: "Could not open the
// database: …" or "Database error: …" followed by the likely cause ("The disk is full.",
// "Another program is using the catalog."). SQLite's own message is the last resort,
// for a failure whose code names no cause; the statement is never part of the text.
class DBError : public AppError {
public:
    enum class Kind { open, sql };

    // `code` is SQLite's extended result code and `systemError` the errno of the system
    // call that failed under it (0 when not known): what the likely cause is read from.
    // `statement` says which operation failed, for the program's own use.
    static DBError open(const QString& message, int code = 0, int systemError = 0);
    static DBError sql(const QString& message, const QString& statement, int code = 0, int systemError = 0);
    // The database file found damaged by a check of the program's own (SQLITE_CORRUPT), `why`
    // saying how in words that follow "The catalog's database file is damaged: " ("it is 100
    // bytes shorter than its header says.").
    static DBError damaged(const QString& why, const QString& statement);

    Kind kind() const { return kind_; }
    int code() const { return code_; }
    int systemError() const { return systemError_; }
    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }
    // The likely cause as a sentence, read from SQLite's code and the system's error
    // beneath it; empty when neither names one.
    QString cause() const;
    // Whether the database file itself is damaged (its pages no longer read as a database).
    bool isDamage() const;
    // Whether another connection held the lock the operation needed.
    bool isBusy() const;
    // Same text as what(), as QString.
    const QString& description() const { return text(); }

    // `text` trimmed and ending in a full stop.
    static QString sentence(QString text);

private:
    DBError(Kind kind, QString message, QString statement, int code, int systemError, QString why = {});

    Kind kind_;
    int code_;
    int systemError_;
    QString message_;
    QString statement_;
    QString why_;  // how the file is damaged, when a check of the program's own found it
};
