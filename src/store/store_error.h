#pragma once

#include <QString>

#include "platform/error.h"

// A failure of the store that is not the database's: a folder or file that cannot be
// made, copied or read, or a backup that is not a usable catalogue. The message is a
// complete sentence for the user.
class StoreError : public AppError {
public:
    explicit StoreError(const QString& message) : AppError(Domain::store, message) {}
    const QString& message() const { return text(); }
};
