/*
 * Functions that work on copies of the saved preset list: each returns a new list or preset and
 * leaves its arguments as they were. Ids decide which presets count as saved and which are
 * removed; names decide which one a save overwrites.
 */
#include "ui/batch/preset_edits.h"

#include "model/text.h"

namespace PresetEdits {

BatchPreset blank() {
    BatchPreset preset;
    preset.name = QStringLiteral("Untitled");
    preset.toCatalog = true;
    preset.toFiles = true;
    return preset;
}

bool isSaved(const QList<BatchPreset>& presets, const BatchPreset& preset) {
    for (const BatchPreset& saved : presets)
        if (saved.id == preset.id) return true;
    return false;
}

QString trimSpacesAndTabs(const QString& text) {
    // Only spaces and tabs count as blank, so other whitespace at the ends stays; "  My songs\t"
    // becomes "My songs".
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

Saved save(const QList<BatchPreset>& presets, const BatchPreset& current, const QString& typedName) {
    QString name = trimSpacesAndTabs(typedName);
    // An empty or all-blank typed name keeps the current preset's name.
    if (name.isEmpty()) name = current.name;
    Saved out{presets, current};
    out.preset.name = name;
    for (BatchPreset& saved : out.presets) {
        // Names must match exactly, case included. For example, with [A(id1), B(id2)], saving
        // under "B" replaces B's entry in place, and the result keeps id2.
        if (saved.name != name) continue;
        out.preset.id = saved.id;
        saved = out.preset;
        // Returning at the first match leaves any later preset of the same name untouched.
        return out;
    }
    // No saved preset has the name, so the result is a new preset with a fresh id, added at the
    // end.
    out.preset.id = Text::newId();
    out.presets.append(out.preset);
    return out;
}

QList<BatchPreset> remove(const QList<BatchPreset>& presets, const BatchPreset& current) {
    QList<BatchPreset> out = presets;
    // Every entry with that id goes; a preset that was never saved leaves the list as it was.
    out.removeIf([&](const BatchPreset& saved) { return saved.id == current.id; });
    return out;
}

}  // namespace PresetEdits
