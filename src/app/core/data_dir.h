#pragma once

#include <QString>
#include <optional>

// Where the application's catalogue lives.
namespace DataDir {

inline constexpr const char* environmentVariable = "CADENZO_DATA_DIR";

// The folder named by CADENZO_DATA_DIR, honoured only when it is a non-empty absolute
// path (a relative one would depend on the folder the program was started from);
// none otherwise. When it is honoured no automatic backup is made at launch.
std::optional<QString> fromEnvironment();
// The same rule for a value of that variable.
std::optional<QString> fromValue(const QString& value);

// The catalogue's folder: `override` when given, else the environment's, else the
// user's data folder (DataFolder::defaultFolder(), which carries an older folder over).
QString choose(const std::optional<QString>& override = std::nullopt);

}  // namespace DataDir
