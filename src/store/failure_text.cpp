// Failures of the store's file and database work told in the user's words.
#include "store/failure_text.h"

#include "platform/system_error_text.h"
#include "store/db_error.h"

namespace FailureText {

QString causeOf(const std::exception& error) {
    const auto* database = dynamic_cast<const DBError*>(&error);
    if (!database) return DBError::sentence(errorText(error));
    if (QString cause = database->cause(); !cause.isEmpty()) return cause;
    return QStringLiteral("The database reported: ") + DBError::sentence(database->message());
}

StoreError failed(const QString& what, const std::exception& error) {
    return StoreError(what + QLatin1Char(' ') + causeOf(error));
}

StoreError failed(const QString& what, int systemError) {
    return StoreError(what + QLatin1Char(' ') + SystemErrorText::causeOrDescription(systemError));
}

}  // namespace FailureText
