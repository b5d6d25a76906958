#pragma once

#include <QList>
#include <memory>

#include "audio/reader/core/file_metadata.h"
#include "audio/writer/tag_edit.h"
#include "ui/kit/editor_sheet.h"

class QCheckBox;
class QComboBox;
class QVBoxLayout;
class ValueText;

// The check before a tag write: every line the writer would change (field, before, after),
// and for an MP3 or a file with an ID3v2 tag the ID3 version to write and, for an MP3,
// whether to keep an ID3v1 tag. The choices change only the sheet's own copy of the edit;
// the list follows them. "Write to File" (only when something changes) hands the edit on
// through writeRequested() and closes the sheet; "Cancel" closes it. Open it with open().
class TagPreviewSheet : public EditorSheet {
    Q_OBJECT

public:
    TagPreviewSheet(std::shared_ptr<const FileMetadata> meta, const TagEdit& edit, QWidget* parent = nullptr);

    const TagEdit& edit() const { return edit_; }
    const QList<FieldChange>& changes() const { return changes_; }
    // The ID3 picker (null when not offered), its entries' versions, and the ID3v1 switch.
    QComboBox* versionPicker() const { return version_; }
    QList<int> versionChoices() const;
    QCheckBox* keepID3v1() const { return id3v1_; }
    ValueText* noChanges() const { return noChanges_; }

    // The ID3 major version the file has (3 without an ID3v2 tag).
    static int fileVersion(const FileMetadata& meta);

signals:
    void writeRequested(const TagEdit& edit);

private:
    void showChanges();
    void chooseVersion(int version);

    std::shared_ptr<const FileMetadata> meta_;
    TagEdit edit_;
    QList<FieldChange> changes_;
    QVBoxLayout* list_;
    ValueText* noChanges_;
    QComboBox* version_ = nullptr;
    QCheckBox* id3v1_ = nullptr;
};
