#pragma once

#include <QFont>
#include <QStyledItemDelegate>

#include "ui/kit/themed.h"

class CatalogStore;
class SongTableModel;
class ThumbnailCache;
struct LibraryRow;

// Paints the song table's cells through the kit's paint functions, so no cell owns a
// widget: the title cell (cover, title with the explicit mark, status line, favourite
// heart), text cells, tempo, length and income in equal-width digits, the Camelot
// badge, the energy meter and the health ring. Covers come from the thumbnail cache;
// one still loading shows its placeholder until the cache has it.
class SongCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Room left and right of each cell's content (half the gap between two columns).
    static constexpr double cellInset = 8.5;
    static constexpr double rowHeight = 34;
    static constexpr double artworkSize = 26;

    SongCellDelegate(const SongTableModel& model, UIState& ui, ThumbnailCache& thumbnails, QObject* parent = nullptr);

    // The narrower tiers show the version in the title cell.
    void setTitleShowsVersion(bool on) { titleShowsVersion_ = on; }
    // The cover size requested of the thumbnail cache at the current zoom.
    int coverPixels() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The colour of a status line ("Released" ok, "Mastered"/"Scheduled" accent2,
    // "Archived" text2, any other warn).
    static QColor statusColor(const QString& status, const Theme& theme);

private:
    void makeFonts();
    void paintTitle(QPainter& p, const QRectF& rect, const LibraryRow& row) const;
    void paintText(QPainter& p, const QRectF& rect, const QString& text, const QColor& color) const;

    const SongTableModel& model_;
    UIState& ui_;
    ThumbnailCache& thumbnails_;
    bool titleShowsVersion_ = false;
    QFont text_, title_, status_, badge_, heart_;
};
