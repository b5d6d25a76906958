/*
 * Picks the catalogue folder in a fixed order: an explicit override, then an absolute environment
 * path with redundant separators and dots removed, then the platform's default folder.
 */
#include "app/core/data_dir.h"

#include <QDir>

#include "platform/data_folder.h"

namespace DataDir {

std::optional<QString> fromEnvironment() { return fromValue(qEnvironmentVariable(environmentVariable)); }

std::optional<QString> fromValue(const QString& value) {
    if (value.isEmpty() || !QDir::isAbsolutePath(value)) return std::nullopt;
    return QDir::cleanPath(value);
}

QString choose(const std::optional<QString>& override) {
    if (override) return *override;
    if (std::optional<QString> fromEnv = fromEnvironment()) return *fromEnv;
    return DataFolder::defaultFolder();
}

}  // namespace DataDir
