/*
 * Builds the shared error base and turns any exception into text the user can read.
 */
#include "platform/error.h"

AppError::AppError(Domain domain, const QString& text)
    : std::runtime_error(text.toStdString()), domain_(domain), text_(text) {}

QString errorText(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->text();
    return QString::fromUtf8(error.what());
}
