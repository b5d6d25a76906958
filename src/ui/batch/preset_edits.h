#pragma once

#include <QList>
#include <QString>

#include "batch/batch_preset.h"

// What the batch sheet's preset bar does to the list of saved presets; storing the list is
// the caller's.
namespace PresetEdits {

// A new preset named "Untitled" with no values, applying to the catalogue and the files.
BatchPreset blank();
// Whether `presets` holds a preset with the id of `preset`.
bool isSaved(const QList<BatchPreset>& presets, const BatchPreset& preset);

struct Saved {
    QList<BatchPreset> presets;
    BatchPreset preset;  // the one saved, now current
};
// Saves `current` under the typed name (spaces and tabs trimmed; empty: the current
// preset's own name): over the first preset of exactly that name, keeping its id and place,
// else appended with a new id.
Saved save(const QList<BatchPreset>& presets, const BatchPreset& current, const QString& typedName);
// The list without any preset of the id of `current`.
QList<BatchPreset> remove(const QList<BatchPreset>& presets, const BatchPreset& current);

// Spaces and tabs removed from both ends (nothing else).
QString trimSpacesAndTabs(const QString& text);

}  // namespace PresetEdits
