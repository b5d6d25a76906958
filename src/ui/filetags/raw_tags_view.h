#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

#include "ui/kit/themed.h"

class FileTagsSession;
class RawTagsModel;
class ValueText;

// Draws the rows of the raw tags tree: block headings in the accent gradient, each field on
// a faint rounded panel with its key, caption and value (at most eight lines), the chunk
// rows, and the iXML document under its collapsible heading. Heights follow the width.
class RawTagsDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    RawTagsDelegate(QTreeView* view, kit::Themed& themed);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A field's key as drawn in its column: whole, over as many lines as it needs.
    static QStringList keyLines(const QString& key, const UIState& ui);

private:
    QTreeView* view_;
    kit::Themed& themed_;
};

// The tree of the raw tags at the height of its content (the tab scrolls as a whole). A
// click on the iXML heading opens or closes it; Ctrl+C copies the chosen row's value.
class RawTagsTree : public QTreeView {
    Q_OBJECT

public:
    explicit RawTagsTree(QWidget* parent = nullptr);
    // Opens every block and the file structure, and closes the iXML document.
    void openDefaults();
    // The height of every row shown.
    int contentHeight() const;
    void fitHeight();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    kit::Themed themed_;
};

// The "Raw Tags" view: what it shows, "This file has no tags." for a file without fields,
// and the tree.
class RawTagsView : public QWidget {
    Q_OBJECT

public:
    explicit RawTagsView(FileTagsSession& session, QWidget* parent = nullptr);
    void rebuild();

    RawTagsModel* model() const { return model_; }
    RawTagsTree* tree() const { return tree_; }
    ValueText* noTags() const { return noTags_; }

private:
    FileTagsSession& session_;
    RawTagsModel* model_;
    RawTagsTree* tree_;
    ValueText* noTags_;
    kit::Themed themed_;
};
