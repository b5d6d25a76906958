/*
 * Builds the Tags view once: the toolbar, strip notice, artwork, a two-column grid of one-line
 * cells, a column of multi-line cells, the custom and Broadcast WAV sections and the reader's
 * warnings, stacked top to bottom. rebuild refreshes what depends on the file read (artwork,
 * custom fields, bext, warnings) and ends with refresh; refresh pushes the session's editing and
 * pending state into every part. Both take the view off screen through OffScreen while many
 * widgets change, so it is laid out once.
 */
#include "ui/filetags/tags_view.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "ui/filetags/artwork_row.h"
#include "ui/filetags/custom_fields_section.h"
#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/filetags/tag_field_cell.h"
#include "ui/filetags/tags_toolbar.h"

namespace {

// Showing a widget lays out every visible ancestor there and then, so a change that shows
// or hides dozens of widgets (editors for values, the toolbar's other buttons) would lay out
// the whole window once per widget. The view leaves the screen for such a change and is laid
// out once when it comes back; nothing is painted in between.
class OffScreen {
public:
    // Does nothing when not needed or when the view is already hidden, so a view hidden beforehand
    // is never shown by the destructor.
    OffScreen(QWidget* view, bool needed) : view_(needed && view->isVisible() ? view : nullptr) {
        if (view_) view_->hide();
    }
    // Showing the view again at scope end gives one layout pass for all the changes.
    ~OffScreen() {
        if (view_) view_->show();
    }
    // A copy would show the view a second time.
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

private:
    QWidget* view_;
};

}  // namespace

TagsView::TagsView(FileTagsSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      column_(new QVBoxLayout(this)),
      toolbar_(new TagsToolbar(session)),
      stripNotice_(new SymbolText(QStringLiteral("eraser.fill"),
                                  QStringLiteral("All tags will be removed (the audio stays exactly the same). Fields "
                                                 "you type below are written after the strip."),
                                  {.size = 11, .color = [](const Theme&) { return Theme::warn(); }})),
      artwork_(new ArtworkRow(session)),
      grid_(new QWidget),
      gridLayout_(new QGridLayout(grid_)),
      multiline_(new QWidget),
      multilineBox_(new QVBoxLayout(multiline_)),
      custom_(new CustomFieldsSection(session)),
      bext_(new BextSection(session)),
      warningBox_(new QWidget),
      themed_(this, [this] {
          column_->setSpacing(themed_.zi(12));
          gridLayout_->setHorizontalSpacing(themed_.zi(10));
          gridLayout_->setVerticalSpacing(themed_.zi(10));
          multilineBox_->setSpacing(themed_.zi(10));
      }) {
    column_->setContentsMargins(0, 0, 0, 0);
    // The same spacings as the themed_ callback, set here for the first build.
    column_->setSpacing(themed_.zi(12));
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(themed_.zi(10));
    gridLayout_->setVerticalSpacing(themed_.zi(10));
    // Equal stretch and a small minimum let the two columns share width evenly and shrink far.
    gridLayout_->setColumnStretch(0, 1);
    gridLayout_->setColumnStretch(1, 1);
    gridLayout_->setColumnMinimumWidth(0, 10);
    gridLayout_->setColumnMinimumWidth(1, 10);
    multilineBox_->setContentsMargins(0, 0, 0, 0);
    multilineBox_->setSpacing(themed_.zi(10));
    auto* warnings = new QVBoxLayout(warningBox_);
    warnings->setContentsMargins(0, 0, 0, 0);
    warnings->setSpacing(3);

    // The cells stay for the view's life: only their values follow the file.
    int single = 0;
    // One cell per key, in allCases order; multi-line keys go below the grid, the rest fill it row
    // by row, e.g. the 0th at (0,0), the 1st at (0,1), the 2nd at (1,0).
    for (TagKey key : TagKeys::allCases()) {
        auto* cell = new TagFieldCell(session_, key);
        cells_ << cell;
        if (TagKeys::multiline(key)) {
            multilineBox_->addWidget(cell);
        } else {
            gridLayout_->addWidget(cell, single / 2, single % 2, Qt::AlignTop);
            ++single;
        }
    }
    for (QWidget* part :
         {static_cast<QWidget*>(toolbar_), static_cast<QWidget*>(stripNotice_), static_cast<QWidget*>(artwork_), grid_,
          multiline_, static_cast<QWidget*>(custom_), static_cast<QWidget*>(bext_), warningBox_})
        column_->addWidget(part);
    // The stretch keeps the parts at the top when the view is taller than its content.
    column_->addStretch(1);
    // The first rebuild fills the sections and warnings for the session's current file.
    rebuild();
}

// Linear search; null for a key with no cell.
TagFieldCell* TagsView::cell(TagKey key) const {
    for (TagFieldCell* cell : cells_)
        if (cell->key() == key) return cell;
    return nullptr;
}

void TagsView::rebuild() {
    // Always off screen here, since the warning lines are made anew.
    const OffScreen offScreen(this, true);
    const FileMetadata* meta = session_.meta();
    artwork_->rebuild();
    custom_->rebuild();
    bext_->rebuild();
    // The Broadcast WAV section shows only when there is metadata with bext fields.
    bext_->setVisible(meta && meta->bext);
    // The old lines are cleared from the layout and warnings_ is emptied with them, so the list
    // matches what is shown.
    clearLayout(warningBox_->layout());
    warnings_.clear();
    if (meta)
        for (const QString& warning : meta->warnings) {
            auto* line = new SymbolText(QStringLiteral("info.circle"), warning,
                                        {.size = 10.5, .color = [](const Theme& t) { return t.text2; }});
            warningBox_->layout()->addWidget(line);
            warnings_ << line;
        }
    // The box is hidden when the file has no warnings.
    warningBox_->setVisible(!warnings_.isEmpty());
    refresh();
}

void TagsView::refresh() {
    // Goes off screen only when editing flipped since the last refresh, as that swaps editors and
    // toolbar buttons; a refresh while typing stays on screen.
    const OffScreen offScreen(this, editingShown_ != session_.editing());
    editingShown_ = session_.editing();
    toolbar_->refresh();
    stripNotice_->setVisible(session_.edits().stripAll);
    artwork_->refresh();
    // Each cell compares with what it last showed, so unchanged cells touch no widget.
    for (TagFieldCell* cell : cells_) cell->refresh();
    custom_->refresh();
    bext_->refresh();
}
