#pragma once

#include <QString>

// The user's own ISRC prefix: a two-letter country code and a three-character registrant
// code, kept in the setting `isrcPrefix`. The settings window and the tools screen edit the
// same setting, so every read goes to the settings store.
namespace CatalogTools {

// The stored text, or empty when none is stored.
QString isrcPrefix();
// Stores the value upper-cased and otherwise as typed.
void setIsrcPrefix(const QString& value);

// Where the user sets the prefix, as messages name it: "Edit ▸ Preferences… ▸ Catalog".
QString isrcPrefixPlace();

}  // namespace CatalogTools
