/*
 * Shows the session's planned batch as five count tiles above a list of entries, one per song that
 * changes or carries a file note. PreviewModel keeps a pointer to the session's row vector and a
 * list of the indexes it shows. PreviewDelegate both measures and paints each entry from the
 * kPad…kLineGap constants, scaled by UIState::shared().z, so entryHeight must stay in step with
 * what paint draws. showRows runs on rowsChanged: it recounts the tiles, resets the model and
 * keeps room for two entries. applyMetrics reapplies spacing and re-measures entries after a zoom
 * change.
 */
#include "ui/batch/batch_preview_page.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "model/fmt.h"
#include "ui/batch/batch_session.h"
#include "ui/batch/column_scroll.h"
#include "ui/kit/display_views.h"
#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

namespace {

// Lengths of an entry in design points.
constexpr double kPad = 10;
constexpr double kGap = 8;
constexpr double kHeader = 20;
constexpr double kLine = 18;
constexpr double kLineGap = 4;

// One line per catalogue change plus one per tag change, and a single line when there is no
// change. For example, 2 catalogue changes and 1 tag change give 3 lines.
int lineCount(const BatchRow& row) {
    const int changes = int(row.catalog.size() + row.tags.size());
    return row.hasChanges() ? changes : 1;  // "No changes needed."
}

QColor faded(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

}  // namespace

// The model stores only the pointer, so the session's vector must stay alive and unchanged until
// the next setRows. A null pointer empties the list.
void PreviewModel::setRows(const std::vector<BatchRow>* rows) {
    beginResetModel();
    rows_ = rows;
    listed_.clear();
    // Memory from a previous long preview is released before the new list is built.
    listed_.shrink_to_fit();
    if (rows_)
        for (size_t i = 0; i < rows_->size(); ++i)
            if ((*rows_)[i].hasChanges() || (*rows_)[i].fileNote) listed_.push_back(i);
    endResetModel();
}

int PreviewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(listed_.size()); }

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return row(index.row()).song.displayTitle();
}

int PreviewDelegate::entryHeight(int lines) {
    // For 3 lines this is 2·10 + 20 + 3·(18 + 4) + 8 = 114 design points, before scaling. Rounding
    // up keeps the card from being cut off. The final kGap is the space below the card, which
    // paint leaves empty.
    const double height = 2 * kPad + kHeader + lines * (kLine + kLineGap) + kGap;
    return int(std::ceil(UIState::shared().z(height)));
}

int PreviewDelegate::entryHeight(const BatchRow& row) { return entryHeight(lineCount(row)); }

QSize PreviewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The width comes from the view; only the height depends on the row.
    return QSize(option.rect.width(), entryHeight(model_.row(index.row())));
}

void PreviewDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const UIState& ui = UIState::shared();
    const Theme& theme = ui.theme();
    const double zoom = ui.zoom();
    const BatchRow& row = model_.row(index.row());
    // Every exit below restores the painter, including the early return for a song without
    // changes.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Trimming kGap off the bottom of the row leaves the space between cards. The 1-pixel trim on
    // the right keeps the card's edge inside the row.
    QRectF card = QRectF(option.rect).adjusted(0, 0, -1, -ui.z(kGap));
    kit::paint::glass(*p, card, ui.z(12), theme);
    const QRectF inner = card.adjusted(ui.z(kPad), ui.z(kPad), -ui.z(kPad), -ui.z(kPad));

    // Header: title, file name, note.
    QRectF header(inner.left(), inner.top(), inner.width(), ui.z(kHeader));
    double right = header.right();
    // The note's pill is placed first at the right edge. right then moves left past it, so the
    // title and file name share only the width that remains.
    if (row.fileNote) {
        const QSizeF size = kit::paint::pillSize(*row.fileNote, zoom);
        const QRectF pill(right - size.width(), header.center().y() - size.height() / 2, size.width(), size.height());
        kit::paint::pill(*p, pill, *row.fileNote, {Theme::warn(), false}, theme, zoom);
        right = pill.left() - ui.z(8);
    }
    const QFont titleFont = ui.font(13, kit::Weight::bold);
    const QFontMetricsF titleMetrics(titleFont);
    // The title gets at most 60% of the remaining width, which leaves the rest for the file name.
    const QString title =
        titleMetrics.elidedText(row.song.displayTitle(), Qt::ElideRight, std::max(0.0, (right - header.left()) * 0.6));
    p->setFont(titleFont);
    p->setPen(theme.text);
    p->drawText(QRectF(header.left(), header.top(), right - header.left(), header.height()),
                Qt::AlignLeft | Qt::AlignVCenter, title);
    if (row.file) {
        // The file name starts after the elided title's actual width, not after the title's 60%
        // cap.
        const double x = header.left() + titleMetrics.horizontalAdvance(title) + ui.z(8);
        const QFont fileFont = ui.font(10);
        p->setFont(fileFont);
        p->setPen(theme.text2);
        const QString name = row.file->section(QLatin1Char('/'), -1);
        p->drawText(QRectF(x, header.top(), std::max(0.0, right - x), header.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(fileFont).elidedText(name, Qt::ElideRight, std::max(0.0, right - x)));
    }

    // Change lines.
    double y = header.bottom() + ui.z(kLineGap);
    const double lineHeight = ui.z(kLine);
    // The no-change line is the one line counted for such a row by lineCount.
    if (!row.hasChanges()) {
        p->setFont(ui.font(10.5));
        p->setPen(theme.text2);
        p->drawText(QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("No changes needed."));
        p->restore();
        return;
    }
    const QFont labelFont = ui.font(11, kit::Weight::semibold);
    const QFont valueFont = ui.font(11);
    const QFontMetricsF valueMetrics(valueFont);
    // y is captured by reference and advanced at the end, so each call draws the next line down.
    const auto line = [&](const QString& kind, const FieldChange& change) {
        double x = inner.left();
        const QSizeF pillSize = kit::paint::pillSize(kind, zoom);
        const std::optional<QColor> color = kind == QLatin1String("File") ? theme.accent2 : theme.accent;
        kit::paint::pill(*p, QRectF(x, y + (lineHeight - pillSize.height()) / 2, pillSize.width(), pillSize.height()),
                         kind, {color, false}, theme, zoom);
        // The pill column is at least 44 points wide, so labels line up even when the pill's text
        // is short.
        x += std::max(pillSize.width(), ui.z(44)) + ui.z(6);
        p->setFont(labelFont);
        p->setPen(theme.text);
        const double labelWidth = ui.z(140);
        p->drawText(QRectF(x, y, labelWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(labelFont).elidedText(change.label, Qt::ElideRight, labelWidth));
        x += labelWidth + ui.z(6);
        const double arrow = ui.z(16);
        // After the label, the before and after values split the rest equally. 2·valueWidth +
        // arrow + two 6-point gaps = inner.right − x, so the after value ends at the card's inner
        // edge.
        const double valueWidth = std::max(0.0, (inner.right() - x - arrow - ui.z(12)) / 2);
        QFont before = valueFont;
        // An empty old value shows as an unstruck "—", and an empty new value shows as
        // "(removed)".
        before.setStrikeOut(!change.before.isEmpty());
        p->setFont(before);
        p->setPen(faded(Theme::danger(), 0.85));
        p->drawText(QRectF(x, y, valueWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    valueMetrics.elidedText(change.before.isEmpty() ? QStringLiteral("—") : change.before,
                                            Qt::ElideRight, valueWidth));
        x += valueWidth + ui.z(6);
        p->setFont(ui.font(10));
        p->setPen(theme.text2);
        p->drawText(QRectF(x, y, arrow, lineHeight), Qt::AlignCenter, QStringLiteral("→"));
        x += arrow + ui.z(6);
        p->setFont(valueFont);
        p->setPen(Theme::ok());
        p->drawText(QRectF(x, y, valueWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    valueMetrics.elidedText(change.after.isEmpty() ? QStringLiteral("(removed)") : change.after,
                                            Qt::ElideRight, valueWidth));
        y += lineHeight + ui.z(kLineGap);
    };
    // Catalogue lines come first, then file lines. Together they are as many lines as lineCount
    // counted.
    for (const FieldChange& change : row.catalog) line(QStringLiteral("Catalog"), change);
    for (const FieldChange& change : row.tags) line(QStringLiteral("File"), change);
    p->restore();
}

BatchPreviewPage::BatchPreviewPage(BatchSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      content_(new QWidget),
      list_(new QListView(content_)),
      model_(new PreviewModel(this)),
      themed_(this, [this] { applyMetrics(); }) {
    // The page scrolls only when the sheet is too short for the tiles and two entries.
    ColumnScroll::wrap(this, content_);
    auto* column = new QVBoxLayout(content_);
    auto* tiles = new QHBoxLayout;
    // Tile 0's detail ("of N checked") is filled in by showRows.
    tiles_[0] = new StatTile(QStringLiteral("Songs changing"), QStringLiteral("0"), content_, {},
                             QStringLiteral("music.note.list"));
    tiles_[1] = new StatTile(QStringLiteral("Catalog records"), QStringLiteral("0"), content_,
                             QStringLiteral("database changes"), QStringLiteral("cylinder.split.1x2"));
    tiles_[2] = new StatTile(QStringLiteral("Files"), QStringLiteral("0"), content_,
                             QStringLiteral("tag writes (backed up)"), QStringLiteral("waveform"));
    // A song without a master has no file to skip: counted apart from the files left alone.
    tiles_[3] = new StatTile(QStringLiteral("Skipped files"), QStringLiteral("0"), content_,
                             QStringLiteral("missing / read-only"), QStringLiteral("exclamationmark.triangle"));
    tiles_[4] = new StatTile(QStringLiteral("No master file"), QStringLiteral("0"), content_,
                             QStringLiteral("songs without a linked file"), QStringLiteral("music.note"));
    for (StatTile* tile : tiles_) tiles->addWidget(tile, 1);
    tiles->setObjectName(QStringLiteral("tiles"));
    column->addLayout(tiles);

    list_->setModel(model_);
    // The delegate reads each BatchRow straight from the model, through the reference it is given.
    list_->setItemDelegate(new PreviewDelegate(*model_, list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are measured a batch at a time, so a long preview does not hold the event loop.
    list_->setLayoutMode(QListView::Batched);
    // 100 rows are measured per pass.
    list_->setBatchSize(100);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    column->addWidget(list_, 1);

    connect(&session_, &BatchSession::rowsChanged, this, &BatchPreviewPage::showRows);
    applyMetrics();
}

void BatchPreviewPage::showRows() {
    const std::vector<BatchRow>& rows = session_.rows();
    size_t catalog = 0;
    size_t files = 0;
    size_t skipped = 0;
    size_t noMaster = 0;
    for (const BatchRow& row : rows) {
        // Catalogue and file counts include only songs that change, each song counted at most once
        // per tile.
        if (row.hasChanges() && !row.catalog.isEmpty()) ++catalog;
        if (row.hasChanges() && !row.tags.isEmpty()) ++files;
        // A song without a master is counted only under "No master file", even if it also has a
        // file note, so the two tiles never count the same song.
        if (row.noMaster)
            ++noMaster;
        else if (row.fileNote)
            ++skipped;
    }
    const auto number = [](size_t n) { return Fmt::number(std::int64_t(n)); };
    // The changing count comes from the session rather than this loop, the same number the apply
    // button uses.
    tiles_[0]->setValue(number(session_.changingCount()));
    tiles_[0]->setDetail(QStringLiteral("of ") + number(rows.size()) + QStringLiteral(" checked"));
    tiles_[1]->setValue(number(catalog));
    tiles_[2]->setValue(number(files));
    tiles_[3]->setValue(number(skipped));
    tiles_[4]->setValue(number(noMaster));
    // The model is reset after the counts, with a pointer to the session's own vector.
    model_->setRows(&rows);
    keepRoomForTwoEntries();
}

void BatchPreviewPage::keepRoomForTwoEntries() {
    int room = 0;
    // Room for the first two listed entries, but never less than two one-line entries. One 3-line
    // entry is 114 design points against a floor of 2·70 = 140, so the floor wins.
    for (int i = 0; i < std::min(2, model_->rowCount()); ++i) room += PreviewDelegate::entryHeight(model_->row(i));
    list_->setMinimumHeight(std::max(room, 2 * PreviewDelegate::entryHeight(1)));
}

void BatchPreviewPage::applyMetrics() {
    QLayout* column = content_->layout();
    column->setContentsMargins(themed_.ui().pad(14));
    column->setSpacing(themed_.zi(10));
    // Item 0 of the column is the tiles layout, since the constructor added it first.
    static_cast<QBoxLayout*>(column->itemAt(0)->layout())->setSpacing(themed_.zi(10));
    keepRoomForTwoEntries();
    // The entries' heights follow the zoom.
    model_->layoutChanged();
}
