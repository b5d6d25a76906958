/*
 * Implements the pending-edit bookkeeping declared beside it. It counts the waiting changes and
 * packs them into a TagEdit. It keeps one write/toggle rule for every key-to-text map, whether
 * keyed by TagKey or by name. It also has read-only helpers that turn pending state and file
 * metadata into badges and lists of new custom names. The PendingValue functions change a map in
 * place and report whether it moved; the view helpers only read PendingEdits and FileMetadata.
 */
#include "ui/filetags/pending_edits.h"

#include <algorithm>

#include "batch/batch_tokens.h"
#include "model/text.h"

// Example: two field entries, one custom entry, no bext entries, a cover replacement and stripAll
// set give 2 + 1 + 0 + 1 + 1 = 5. A pending removal (an empty value) counts like any other entry.
int PendingEdits::count() const {
    return int(fields.size() + custom.size() + bext.size()) + (artwork.kind != ArtworkChange::Kind::Keep ? 1 : 0) +
           (stripAll ? 1 : 0);
}

// Each part is copied as is; fields becomes set, so removals travel to the writer as empty strings
// in set.
TagEdit PendingEdits::toEdit() const {
    TagEdit edit;
    edit.set = fields;
    edit.custom = custom;
    edit.bext = bext;
    edit.artwork = artwork;
    edit.stripAll = stripAll;
    return edit;
}

namespace PendingValue {

namespace {

// The file comparison uses Text::equal rather than ==, so whatever it treats as equal to the file
// value clears the entry. Example: pending holds {title: "A"} and the file has "B". Typing "B"
// erases the entry and returns true, typing "A" returns false, and typing "C" stores it and
// returns true.
template <class Key>
bool writeValue(std::map<Key, QString>& pending, const Key& key, const QString& text, const QString& fileValue) {
    const auto it = pending.find(key);
    if (Text::equal(text, fileValue)) {
        if (it == pending.end()) return false;
        pending.erase(it);
        return true;
    }
    // The same text is already pending, so the map is left untouched and false reports no change.
    if (it != pending.end() && it->second == text) return false;
    pending[key] = text;
    return true;
}

// The file value is not consulted. An existing empty entry (a waiting removal) is erased. A
// missing entry, or one with typed text, is replaced by an empty string, which discards that text.
template <class Key>
void toggle(std::map<Key, QString>& pending, const Key& key) {
    const auto it = pending.find(key);
    if (it != pending.end() && it->second.isEmpty())
        pending.erase(it);
    else
        pending[key] = QString();
}

}  // namespace

bool write(std::map<TagKey, QString>& pending, TagKey key, const QString& text, const QString& fileValue) {
    return writeValue(pending, key, text, fileValue);
}

bool write(std::map<QString, QString>& pending, const QString& key, const QString& text, const QString& fileValue) {
    return writeValue(pending, key, text, fileValue);
}

void toggleRemoval(std::map<TagKey, QString>& pending, TagKey key) { toggle(pending, key); }
void toggleRemoval(std::map<QString, QString>& pending, const QString& key) { toggle(pending, key); }

}  // namespace PendingValue

namespace PendingEditsView {

// A pending entry wins over the file; only when there is none does the file's own value choose
// between empty and none.
FieldBadge badge(const PendingEdits& edits, const FileMetadata& meta, TagKey key) {
    if (const auto it = edits.fields.find(key); it != edits.fields.end())
        return it->second.isEmpty() ? FieldBadge::willBeRemoved : FieldBadge::changed;
    return meta.value(key).isEmpty() ? FieldBadge::empty : FieldBadge::none;
}

QString badgeText(FieldBadge badge) {
    switch (badge) {
        case FieldBadge::none:
            return {};
        case FieldBadge::empty:
            return QStringLiteral("EMPTY");
        case FieldBadge::changed:
            return QStringLiteral("CHANGED");
        case FieldBadge::willBeRemoved:
            return QStringLiteral("WILL BE REMOVED");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

// A missing descriptor and a present but empty one both fall back to the key.
QString customName(const TagField& field) {
    return field.descriptor && !field.descriptor->isEmpty() ? *field.descriptor : field.key;
}

// QStringList::contains is case-sensitive here. Example: the file has "Mood" and pending holds
// "Mood" and "mood"; out is ["mood"].
QStringList newCustomNames(const PendingEdits& edits, const FileMetadata& meta) {
    QStringList fileNames;
    for (const TagField& field : meta.customFields()) fileNames << customName(field);
    QStringList out;
    // The map's own order is the exact (code unit) text order.
    for (const auto& [name, value] : edits.custom)
        if (!fileNames.contains(name)) out << name;
    return out;
}

// A pending entry with the same trimmed name is overwritten. Because the value must be non-empty,
// this path never creates a removal.
bool addCustom(PendingEdits& edits, const QString& name, const QString& value) {
    const QString trimmed = BatchEngine::trimHorizontal(name);
    if (trimmed.isEmpty() || value.isEmpty()) return false;
    edits.custom[trimmed] = value;
    return true;
}

}  // namespace PendingEditsView
