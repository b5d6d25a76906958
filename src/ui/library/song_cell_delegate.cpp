/*
 * Paints every cell of the song table straight onto the painter; SongColumns::at maps the index's
 * column to what is drawn. Row data comes from the model's LibraryRow. The fonts are rebuilt from
 * UIState whenever the zoom changes, and every length goes through ui_.z or ui_.zi. The title cell
 * puts together a cover from the thumbnail cache, an optional favourite heart on the right, the
 * elided title with its explicit chip, and a coloured status line beneath. paint saves and
 * restores the painter around each cell, so a font, pen, render hint or clip set for one cell does
 * not carry into the next.
 */
#include "ui/library/song_cell_delegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "store/catalog_store.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/library/song_table_model.h"

namespace {

// Takes the colour by value and returns the copy with its alpha replaced, so the theme's colours
// are left as they are.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

SongCellDelegate::SongCellDelegate(const SongTableModel& model, UIState& ui, ThumbnailCache& thumbnails,
                                   QObject* parent)
    : QStyledItemDelegate(parent), model_(model), ui_(ui), thumbnails_(thumbnails) {
    makeFonts();
    // The cached fonts depend on the zoom, so they are rebuilt each time it changes.
    connect(&ui_, &UIState::zoomChanged, this, &SongCellDelegate::makeFonts);
}

void SongCellDelegate::makeFonts() {
    text_ = ui_.font(13);
    title_ = ui_.font(13, kit::Weight::semibold);
    status_ = ui_.font(10);
    badge_ = ui_.font(8, kit::Weight::heavy);
    heart_ = ui_.font(9);
}

// Asks for twice the on-screen cover side, rounded by ThumbnailCache::bucket. At a zoom where
// z(26) is 26 that is bucket(52). paintTitle uses this one value for both the lookup and the
// request, so the two always name the same size.
int SongCellDelegate::coverPixels() const { return ThumbnailCache::bucket(2 * ui_.z(artworkSize)); }

QColor SongCellDelegate::statusColor(const QString& status, const Theme& theme) {
    if (status == QLatin1String("Released")) return Theme::ok();
    if (status == QLatin1String("Mastered") || status == QLatin1String("Scheduled")) return theme.accent2;
    if (status == QLatin1String("Archived")) return theme.text2;
    return Theme::warn();
}

QSize SongCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every cell reports the same hint whatever its column; the height is rowHeight at the current
    // zoom.
    return QSize(ui_.zi(60), ui_.zi(rowHeight));
}

void SongCellDelegate::paintText(QPainter& p, const QRectF& rect, const QString& text, const QColor& color) const {
    // A figure (a time of a hundred hours, a large amount) is drawn smaller, never cut.
    const bool figure = kit::paint::isFigure(text);
    p.setFont(figure ? kit::paint::shrunkToFit(text_, text, rect.width()) : text_);
    p.setPen(color);
    // Any other text keeps the base font and is cut by kit::paint::fitted to the cell's width.
    const QString shown = figure ? text : kit::paint::fitted(text, text_, rect.width());
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void SongCellDelegate::paintTitle(QPainter& p, const QRectF& rect, const LibraryRow& row) const {
    const Theme& theme = ui_.theme();
    const double zoom = ui_.zoom();
    const double side = ui_.z(artworkSize);
    // The cover is a square of artworkSize at the current zoom, on the cell's left edge and
    // centred vertically.
    const QRectF cover(rect.left(), rect.center().y() - side / 2, side, side);
    std::optional<QImage> image;
    // With no artwork path the image stays empty and the placeholder built from the title is
    // drawn. On a cache miss a load is requested and the placeholder shows until a later paint
    // finds the image.
    if (!row.artworkPath.isEmpty()) {
        const QString path = row.artworkPath;
        image = thumbnails_.cached(path, coverPixels());
        if (!image) thumbnails_.request(path, coverPixels());
    }
    kit::paint::artwork(p, cover, image ? &*image : nullptr, row.title, artworkSize, theme, zoom);

    double right = rect.right();
    // The heart is as tall as the heart font's line height and sits against the right edge; it
    // takes its size plus an 8-unit gap from the room the text can use.
    if (row.favorite) {
        const double heart = QFontMetricsF(heart_).height();
        kit::icons::draw(p, QRectF(right - heart, rect.center().y() - heart / 2, heart, heart),
                         QStringLiteral("heart.fill"), theme.accent);
        right -= heart + ui_.z(8);
    }

    const double left = cover.right() + ui_.z(8);
    const QFontMetricsF titleMetrics(title_);
    const QFontMetricsF statusMetrics(status_);
    // Title and status lines are stacked and centred as one block on the cell's middle.
    const double lines = titleMetrics.height() + statusMetrics.height();
    const double top = rect.center().y() - lines / 2;
    // Clamped at zero so a very narrow cell elides to nothing rather than getting a negative
    // width.
    const double room = std::max(0.0, right - left);

    // The explicit mark: "E" padded 3 on each side on a small rounded chip.
    const QFontMetricsF badgeMetrics(badge_);
    const double badgeWidth = row.explicitLyrics ? badgeMetrics.horizontalAdvance(QStringLiteral("E")) + 6 : 0;
    // With a room of 200 and an "E" advance of 6, the chip is 12 wide and the title gets 200 − 16
    // = 184, the extra 4 being the gap before the chip.
    const double titleRoom = std::max(0.0, room - (row.explicitLyrics ? badgeWidth + 4 : 0));
    const QString title = titleMetrics.elidedText(row.displayTitle(), Qt::ElideRight, titleRoom);
    const QRectF titleRect(left, top, titleRoom, titleMetrics.height());
    p.setFont(title_);
    p.setPen(theme.text);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (row.explicitLyrics) {
        // The chip follows the elided title's actual width, so it sits right after a short title
        // rather than at the end of the title's room.
        const double x = left + titleMetrics.horizontalAdvance(title) + 4;
        const double h = badgeMetrics.height();
        const QRectF chip(x, titleRect.center().y() - h / 2, badgeWidth, h);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(chip, 2, 2);
        p.fillPath(path, withAlpha(theme.text2, 0.4));
        p.setFont(badge_);
        p.setPen(theme.text);
        p.drawText(chip, Qt::AlignCenter, QStringLiteral("E"));
    }

    const QString status = row.status;
    QString second = status;
    // Only when the narrower tiers turn this on does the version join the status, as in "Released
    // · Extended Mix"; an empty version adds nothing.
    if (titleShowsVersion_ && !row.version.isEmpty()) second += QStringLiteral(" · ") + row.version;
    p.setFont(status_);
    // The colour is chosen by the status alone, so an appended version shares it.
    p.setPen(statusColor(status, theme));
    // The status line uses the full room because the explicit chip sits only on the title line.
    const QRectF statusRect(left, titleRect.bottom(), room, statusMetrics.height());
    p.drawText(statusRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               statusMetrics.elidedText(second, Qt::ElideRight, room));
}

void SongCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    const Theme& theme = ui_.theme();
    const double zoom = ui_.zoom();
    p.save();
    // A selected row takes the accent tint even under the mouse; the hover wash applies only to
    // unselected rows.
    if (option.state & QStyle::State_Selected)
        p.fillRect(option.rect, withAlpha(theme.accent, 0.22));
    else if (option.state & QStyle::State_MouseOver)
        p.fillRect(option.rect, QColor::fromRgbF(1, 1, 1, 0.04f));

    const LibraryRow& row = model_.row(index.row());
    // Content is inset by cellInset on both sides, while the selection fill above covers the whole
    // cell.
    const QRectF cell = QRectF(option.rect).adjusted(cellInset, 0, -cellInset, 0);
    // Clips to the cell's own rectangle so a badge, ring or long text cannot spill into the
    // neighbouring column.
    p.setClipRect(option.rect);
    switch (SongColumns::at(index.column())) {
        case LibraryColumn::title:
            paintTitle(p, cell, row);
            break;
        case LibraryColumn::artist:
            paintText(p, cell, row.artistLine(), theme.text);
            break;
        case LibraryColumn::version:
            paintText(p, cell, row.version, theme.text2);
            break;
        case LibraryColumn::bpm:
            paintText(p, cell, row.bpmText(), theme.text);
            break;
        case LibraryColumn::time:
            paintText(p, cell, row.timeText(), theme.text2);
            break;
        case LibraryColumn::genre:
            paintText(p, cell, row.genreShown(), theme.text);
            break;
        case LibraryColumn::earned:
            // Income above zero is drawn in accent2; zero or less uses the quieter text2.
            paintText(p, cell, row.earnedText(model_.library().currency()),
                      row.earned > 0 ? theme.accent2 : theme.text2);
            break;
        case LibraryColumn::key: {
            // The Camelot badge is sized to its text at the current zoom, then placed at the
            // cell's left edge and centred vertically.
            const QSizeF size = kit::paint::camelotBadgeSize(row.camelot(), zoom, text_);
            kit::paint::camelotBadge(
                p, QRectF(cell.left(), cell.center().y() - size.height() / 2, size.width(), size.height()),
                row.camelot(), theme, zoom, text_);
            break;
        }
        case LibraryColumn::energy: {
            const QSizeF size = kit::paint::energyBarSize(zoom);
            kit::paint::energyBar(
                p, QRectF(cell.left(), cell.center().y() - size.height() / 2, size.width(), size.height()), row.energy,
                theme, zoom);
            break;
        }
        case LibraryColumn::health: {
            const double side = ui_.z(22);
            // A score of 75 gives a fill fraction of 0.75.
            const int score = model_.store().health().score(row.id);
            // The ring fills in proportion to the score, drawn at once (no sweep in a table).
            kit::paint::healthRing(p, QRectF(cell.left(), cell.center().y() - side / 2, side, side), score,
                                   score / 100.0, {22, 2.5, true}, theme, zoom);
            break;
        }
    }
    p.restore();
}
