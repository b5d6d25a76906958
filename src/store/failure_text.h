#pragma once

#include <QString>
#include <exception>

#include "store/store_error.h"

// What the user is told when a file or database operation of the store fails: what
// failed and what stayed as it was, in the program's words, then the likely cause
// (a full disk, no permission) read from the error codes, never SQL or the names of
// temporary files.
namespace FailureText {

// The likely cause of a failure, as a sentence: for a database error read from SQLite's
// code and the system's error beneath it ("The database reported: …" when neither names
// one), for any other error its own text.
QString causeOf(const std::exception& error);

// `what` (one or more sentences) followed by the cause of `error`.
StoreError failed(const QString& what, const std::exception& error);
// The same for a failed system call with its error number.
StoreError failed(const QString& what, int systemError);

}  // namespace FailureText
