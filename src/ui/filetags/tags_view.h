#pragma once

#include <QList>
#include <QWidget>

#include "audio/reader/core/tag_key.h"
#include "ui/kit/themed.h"

class ArtworkRow;
class BextSection;
class CustomFieldsSection;
class FileTagsSession;
class QGridLayout;
class QVBoxLayout;
class SymbolText;
class TagFieldCell;
class TagsToolbar;

// The "Tags" view: the toolbar, the notice while every tag is to be stripped, the artwork
// row, the 19 one-line fields in two columns, the comment and lyrics, the custom fields,
// the Broadcast WAV fields of a WAV file that has them, and the reader's warnings. Built
// anew for each file read; pending changes and editing only update what is there.
class TagsView : public QWidget {
    Q_OBJECT

public:
    explicit TagsView(FileTagsSession& session, QWidget* parent = nullptr);

    void rebuild();
    void refresh();

    TagsToolbar* toolbar() const { return toolbar_; }
    SymbolText* stripNotice() const { return stripNotice_; }
    ArtworkRow* artworkRow() const { return artwork_; }
    TagFieldCell* cell(TagKey key) const;
    const QList<TagFieldCell*>& cells() const { return cells_; }
    CustomFieldsSection* customSection() const { return custom_; }
    BextSection* bextSection() const { return bext_; }
    QList<SymbolText*> warnings() const { return warnings_; }

private:
    FileTagsSession& session_;
    QVBoxLayout* column_;
    TagsToolbar* toolbar_;
    SymbolText* stripNotice_;
    ArtworkRow* artwork_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    QWidget* multiline_;
    QVBoxLayout* multilineBox_;
    QList<TagFieldCell*> cells_;
    CustomFieldsSection* custom_;
    BextSection* bext_;
    QWidget* warningBox_;
    QList<SymbolText*> warnings_;
    bool editingShown_ = false;  // whether the cells were last shown as editors
    kit::Themed themed_;
};
