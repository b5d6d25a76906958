/*
 * Builds a two-level, read-only tree over a shared FileMetadata. setMeta precomputes one Top per
 * group, holding the indexes of the fields or chunks under it. The index, parent, rowCount and
 * data overrides then navigate only by the id packed into each QModelIndex, so no back pointers
 * are stored. Every lookup goes through tops_, which therefore has to be rebuilt inside a model
 * reset whenever meta_ changes.
 */
#include "ui/filetags/raw_tags_model.h"

#include "ui/filetags/file_tags_text.h"

namespace {

// Top rows carry 0 as their internal id; a child carries its top row's number plus one.
constexpr quintptr kTop = 0;

}  // namespace

RawTagsModel::RawTagsModel(QObject* parent) : QAbstractItemModel(parent) {}

// The reset brackets the whole rebuild so attached views drop every index; their ids refer to row
// numbers in the old tops_. A null meta leaves the model with no rows.
void RawTagsModel::setMeta(std::shared_ptr<const FileMetadata> meta) {
    beginResetModel();
    meta_ = std::move(meta);
    tops_.clear();
    blocks_.clear();
    if (meta_) {
        blocks_ = FileTagsText::tagBlocks(*meta_);
        for (const QString& block : blocks_) {
            Top top{Kind::block, block, {}};
            // A field is placed by matching its source string to a block name; a field whose
            // source matches no entry of blocks_ gets no row.
            for (int i = 0; i < meta_->fields.size(); ++i)
                if (meta_->fields[i].source == block) top.children << i;
            tops_ << top;
        }
        // The structure group exists only when there are chunks, so the row holding it depends on
        // the file.
        if (!meta_->chunks.isEmpty()) {
            Top top{Kind::structure, QStringLiteral("File structure"), {}};
            for (int i = 0; i < meta_->chunks.size(); ++i) top.children << i;
            tops_ << top;
        }
        // The iXML top gets one child whose stored item index 0 is never read; its data is the
        // whole document.
        if (meta_->ixml) tops_ << Top{Kind::ixml, QStringLiteral("iXML document"), {0}};
    }
    endResetModel();
}

// Any column other than 0, or any row past the end, gives an invalid index. A child used as parent
// is refused, since only top rows carry kTop.
QModelIndex RawTagsModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return row < tops_.size() ? createIndex(row, 0, kTop) : QModelIndex();
    if (parent.internalId() != kTop) return {};
    const Top& top = tops_[parent.row()];
    // Example: row 2 under top row 3 gets id 4.
    return row < top.children.size() ? createIndex(row, 0, quintptr(parent.row()) + 1) : QModelIndex();
}

// Example: id 4 leads back to top row 3.
QModelIndex RawTagsModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kTop) return {};
    return createIndex(int(child.internalId() - 1), 0, kTop);
}

int RawTagsModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return int(tops_.size());
    // Children never have children of their own.
    if (parent.internalId() != kTop) return 0;
    return int(tops_[parent.row()].children.size());
}

int RawTagsModel::columnCount(const QModelIndex&) const { return 1; }

// Expects a valid index. A child's kind follows its top's kind; every top kind other than block
// and structure maps to ixmlText.
RawTagsModel::Kind RawTagsModel::kind(const QModelIndex& index) const {
    if (index.internalId() == kTop) return tops_[index.row()].kind;
    switch (tops_[int(index.internalId() - 1)].kind) {
        case Kind::block:
            return Kind::field;
        case Kind::structure:
            return Kind::chunk;
        default:
            return Kind::ixmlText;
    }
}

QVariant RawTagsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !meta_) return {};
    const Kind k = kind(index);
    if (role == KindRole) return int(k);
    // Beyond KindRole, a top row answers only the display role, with its title.
    if (index.internalId() == kTop) return role == Qt::DisplayRole ? QVariant(tops_[index.row()].title) : QVariant();
    // item indexes into fields or chunks, as recorded by setMeta.
    const int item = tops_[int(index.internalId() - 1)].children[index.row()];
    switch (k) {
        case Kind::field: {
            const TagField& field = meta_->fields[item];
            switch (role) {
                case Qt::DisplayRole:
                    return FileTagsText::rawValue(field);
                case KeyRole:
                    return field.key;
                case CaptionRole:
                    return FileTagsText::rawCaption(field);
                case CopyRole:
                    return field.value;
                default:
                    return {};
            }
        }
        case Kind::chunk: {
            const ChunkInfo& chunk = meta_->chunks[item];
            switch (role) {
                case Qt::DisplayRole:
                case KeyRole:
                case CopyRole:
                    // The chunk's code serves as its display, key and copy text alike.
                    return chunk.fourCC;
                case CaptionRole:
                    return FileTagsText::chunkPlace(chunk);
                case NoteRole:
                    return chunk.note;
                default:
                    return {};
            }
        }
        case Kind::ixmlText:
            // Dereferences ixml; a row of this kind exists only if meta_->ixml was set when
            // setMeta ran.
            return role == Qt::DisplayRole || role == CopyRole ? QVariant(*meta_->ixml) : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags RawTagsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
