#pragma once

#include <QString>
#include <map>

#include "audio/reader/core/file_metadata.h"
#include "audio/writer/tag_edit.h"

// The tag changes the user has made in the File & Tags tab and not written yet: common
// fields, custom fields, Broadcast WAV fields, the cover and the strip switch. A value equal
// to what the file holds is never kept, so a field typed back to the file's value is no
// change; for common and custom fields an empty text asks for the field's removal.
struct PendingEdits {
    std::map<TagKey, QString> fields;
    std::map<QString, QString> custom;  // by name, compared exactly
    std::map<QString, QString> bext;    // by the reader's Broadcast WAV key
    ArtworkChange artwork;
    bool stripAll = false;

    // How many changes are waiting: one per field entry, one for a cover change, one for
    // the strip switch. Nothing to write at 0.
    int count() const;
    bool isEmpty() const { return count() == 0; }
    // The write request of these changes; the ID3 choices stay with the writer.
    TagEdit toEdit() const;

    friend bool operator==(const PendingEdits&, const PendingEdits&) = default;
};

// The rules of one editable value (a field cell, a custom row, a Broadcast WAV row) over a
// map of pending values: the cell shows the pending value when there is one, else the
// file's; typing a text equal to the file's value drops the entry, any other text is kept.
namespace PendingValue {

template <class Key>
QString read(const std::map<Key, QString>& pending, const Key& key, const QString& fileValue) {
    const auto it = pending.find(key);
    return it == pending.end() ? fileValue : it->second;
}

// Whether the map changed.
bool write(std::map<TagKey, QString>& pending, TagKey key, const QString& text, const QString& fileValue);
bool write(std::map<QString, QString>& pending, const QString& key, const QString& text, const QString& fileValue);

// The remove / keep button: a waiting removal (an empty pending value) is dropped, so
// the file's value shows again; anything else becomes a removal.
void toggleRemoval(std::map<TagKey, QString>& pending, TagKey key);
void toggleRemoval(std::map<QString, QString>& pending, const QString& key);

}  // namespace PendingValue

// How a common field's cell marks its state.
enum class FieldBadge { none, empty, changed, willBeRemoved };

namespace PendingEditsView {

// "WILL BE REMOVED" for a pending removal, "CHANGED" for another pending value, "EMPTY"
// for a field the file lacks with nothing pending, no badge otherwise.
FieldBadge badge(const PendingEdits& edits, const FileMetadata& meta, TagKey key);
QString badgeText(FieldBadge badge);

// The file's custom fields by the name the tab shows: the descriptor of an ID3 user text
// frame, else the comment's name; in the file's order.
QString customName(const TagField& field);
// Names pending in `custom` that are none of the file's custom field names, in ascending
// text order (exact, so upper case before lower case).
QStringList newCustomNames(const PendingEdits& edits, const FileMetadata& meta);

// Adds a custom field from the two add-row texts: the name loses blanks at either end
// (not line breaks), the value is kept as typed. Nothing happens, and false comes back,
// when the name ends up empty or the value is empty.
bool addCustom(PendingEdits& edits, const QString& name, const QString& value);

}  // namespace PendingEditsView
