#pragma once

#include <exception>

#include "store/db_error.h"

// Whether a change of the catalogue failed because another program held its write lock: the
// change was not made, and can be made once the lock goes (WriteLockWait).
inline bool lockedByAnother(const std::exception& error) {
    const auto* database = dynamic_cast<const DBError*>(&error);
    return database && database->isBusy();
}
