#pragma once

// The version of the catalogue's tables this program writes into the meta table
// ("schema_version"). A catalogue of an older version is brought up to it when opened
// (missing tables and columns are added); one of a newer version holds what this
// program does not know of.
inline constexpr int kCatalogSchemaVersion = 1;
