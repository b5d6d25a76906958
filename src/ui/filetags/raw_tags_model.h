#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <memory>

#include "audio/reader/core/file_metadata.h"

// The "Raw Tags" view's content as a tree: one top row per tag block (in text order) with
// the block's fields as children, in the reader's order; then "File structure" with the
// file's chunks or metadata blocks, when it has any; then "iXML document" with the document
// as its one child, when the file has one. Read-only; one column.
class RawTagsModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum class Kind { block, field, structure, chunk, ixml, ixmlText };
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,      // a field's key, a chunk's code
        CaptionRole,  // a field's caption, a chunk's place ("at byte 12 · 1 kB")
        NoteRole,     // a chunk's note
        CopyRole,     // what copying the row gives (a field's stored value, the document)
    };

    explicit RawTagsModel(QObject* parent = nullptr);

    // Shows another file's metadata (none: nothing).
    void setMeta(std::shared_ptr<const FileMetadata> meta);
    const QStringList& blocks() const { return blocks_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Kind kind(const QModelIndex& index) const;

private:
    struct Top {
        Kind kind;
        QString title;
        QList<int> children;  // field indexes (blocks), chunk indexes (structure)
    };

    std::shared_ptr<const FileMetadata> meta_;
    QStringList blocks_;
    QList<Top> tops_;
};
