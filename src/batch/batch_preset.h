#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>
#include <optional>

#include "model/text.h"
#include "tagsync/batch_field.h"

// A named set of batch values with its four switches, as the batch screen saves them.
struct BatchPreset {
    QString id = Text::newId();
    QString name;
    // Value per batch field, keyed by the field's raw value; a missing key and an empty text
    // both leave the field alone.
    std::map<QString, QString> values;
    // Extra file tags: tag name → value, written as custom fields of the file.
    std::map<QString, QString> custom;
    bool toCatalog = false;           // apply the values to the catalogue records
    bool toFiles = false;             // apply them to the master files' tags
    bool addWriterIfMissing = false;  // a song without writers gets a 100% writer from the composer
    bool syncCodes = false;           // also copy title, ISRC, tempo, key and UPC into the file

    // The value of a field, empty when there is none.
    QString value(BatchField field) const;

    friend bool operator==(const BatchPreset&, const BatchPreset&) = default;
};

// The saved preset list, kept in the settings as one JSON blob.
namespace BatchPresets {

// The settings key, "batchPresets.v1".
QString key();

// The presets "My 2025 songs" and "My 2026 songs", with new ids on every call.
QList<BatchPreset> seeds();
// Whether the preset is one of the seeds as they come (any id): not one the user made or
// changed. Their values are examples, never a starting point of their own.
bool isSeed(const BatchPreset& preset);

// The stored list in its order (also when empty); the seeds when nothing is stored or the
// blob does not decode. Nothing is written back. Main thread.
QList<BatchPreset> load();
// Replaces the stored list; false when it could not be encoded or the settings file could
// not be saved (a full disk: the file keeps the old list), with the cause in a sentence in
// `why` when given. Main thread.
bool save(const QList<BatchPreset>& presets, QString* why = nullptr);

// The blob: a compact JSON array of presets, each with exactly the members id, name,
// values, custom, toCatalog, toFiles, addWriterIfMissing, syncCodes in this order.
QByteArray encode(const QList<BatchPreset>& presets);
// The list of a blob; none when it is not such an array or one preset lacks a member or has
// one of another type (members of other names are ignored).
std::optional<QList<BatchPreset>> decode(const QByteArray& blob);

}  // namespace BatchPresets
