/*
 * Builds the status bar's items from the catalogue figures, the song selection, the shown section
 * and the store's backups, then paints them: leading items from the left edge, and the backup item
 * right-aligned just before the zoom control. refresh() rebuilds both item lists on every signal
 * the constructor connects, and on a timer while the bar is shown, but repaints only when some
 * item's text differs from what is drawn. paintEvent() reads only leading_ and trailing_. The zoom
 * control is a child widget that placeZoom() positions on each resize, and the trailing items are
 * laid out against its left edge.
 */
#include "app/status_bar.h"

#include <QPainter>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/catalog_figures.h"
#include "app/core/relative_time.h"
#include "app/core/song_selection.h"
#include "model/fmt.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/zoom_control.h"

namespace {

// Also the side of each item's icon square in paintEvent().
constexpr double kFontPx = 11;
// Gap between neighbouring items, and between the last trailing item and the zoom control.
constexpr int kSpacing = 14;
constexpr int kPadX = 14;
constexpr int kPadY = 5;
constexpr int kIconGap = 4;

QFont barFont() { return kit::fonts::font(kFontPx); }

}  // namespace

StatusBar::StatusBar(AppShell& app, CatalogFigures& figures, QWidget* parent)
    : QWidget(parent), app_(app), figures_(figures), zoom_(new ZoomControl(this)), themed_(this) {
    // The bar paints a translucent veil, so whatever lies beneath must show through instead of
    // being treated as covered.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&figures_, &CatalogFigures::changed, this, &StatusBar::refresh);
    connect(&app_.selection(), &SongSelection::changed, this, &StatusBar::refresh);
    connect(&app_.state(), &AppState::sectionChanged, this, &StatusBar::refresh);
    connect(&app_.store(), &CatalogStore::backupsChanged, this, &StatusBar::refresh);
    // The timer gets its interval only in showEvent(), so it never fires while the bar has not
    // been shown.
    connect(&clock_, &QTimer::timeout, this, &StatusBar::refresh);
    refresh();
}

void StatusBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();  // the time may have moved on while hidden
    clock_.start(app_.services().timing().relativeTimes);
}

void StatusBar::hideEvent(QHideEvent* event) {
    clock_.stop();
    QWidget::hideEvent(event);
}

void StatusBar::refresh() {
    // No counts of a catalogue whose records are still being read: they would say "0 songs".
    QList<Item> leading;
    if (app_.store().isLoading())
        leading = {{QStringLiteral("music.note"), CatalogFigures::opening}};
    else
        leading = {{QStringLiteral("music.note"), Fmt::count(figures_.songs(), "song", "songs")},
                   {QStringLiteral("opticaldisc"), Fmt::count(figures_.releases(), "release", "releases")},
                   {QStringLiteral("film"), Fmt::count(figures_.deals(), "deal", "deals")}};
    // The selection item has no symbol, so itemWidth() adds no icon gap for it, and its accent
    // flag draws it in accent2.
    if (app_.state().section() == AppSection::library && !app_.selection().isEmpty())
        leading.append({{}, QString::number(app_.selection().count()) + QStringLiteral(" selected"), true});
    // This catalogue's own newest backup (kept by the store, not listed here each time):
    // never another catalogue's, and no item at all for one never backed up.
    QList<Item> trailing;
    const CatalogBackups& backups = app_.store().backups();
    // With no backup date the trailing list stays empty, so it compares as size 0 below.
    if (const std::optional<Date> last = backups.lastBackupDate())
        trailing.append(
            {QStringLiteral("externaldrive.badge.checkmark"),
             QStringLiteral("Backed up ") + RelativeTime::text(*last, app_.services().now()) +
                 (backups.backupsAreTemporary() ? CatalogBackups::untilTemporaryCatalogCloses() : QString())});
    // Only texts are compared, because within lists of equal length the symbols and accent flags
    // fall at the same places. For example, a selection going from 3 to 4 songs changes the last
    // leading text and repaints, while a timer tick that leaves the relative-time text as it was
    // returns without update().
    if (leading.size() == leading_.size() && trailing.size() == trailing_.size()) {
        bool same = true;
        for (qsizetype i = 0; i < leading.size() && same; ++i) same = leading[i].text == leading_[i].text;
        for (qsizetype i = 0; i < trailing.size() && same; ++i) same = trailing[i].text == trailing_[i].text;
        if (same) return;
    }
    leading_ = std::move(leading);
    trailing_ = std::move(trailing);
    update();
}

QSize StatusBar::sizeHint() const {
    const QFontMetrics metrics(barFont());
    // The taller of a text line and the zoom control, plus padding above and below; the 600 is
    // only a preferred width.
    const int height = std::max(metrics.height(), zoom_->sizeHint().height()) + 2 * kPadY;
    return QSize(600, height);
}

// Any width is allowed, down to zero; trailing items that do not fit are left out by paintEvent().
QSize StatusBar::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void StatusBar::resizeEvent(QResizeEvent*) { placeZoom(); }

void StatusBar::placeZoom() {
    const QSize hint = zoom_->sizeHint();
    // Right-aligned kPadX in from the bar's right edge and centred vertically.
    zoom_->setGeometry(width() - kPadX - hint.width(), (height() - hint.height()) / 2, hint.width(), hint.height());
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    // A thin veil of the panel colour with a hairline along the top edge.
    QColor veil = theme.bgBottom;
    veil.setAlphaF(0.55);
    p.fillRect(rect(), veil);
    QColor hairline = theme.accent;
    hairline.setAlphaF(0.25);
    p.fillRect(QRectF(0, 0, width(), 0.8), hairline);

    const QFont font = barFont();
    const QFontMetrics metrics(font);
    p.setFont(font);
    const double iconPx = kFontPx;
    const auto itemWidth = [&](const Item& item) {
        // The icon and its gap count only for an item that has a symbol.
        return (item.symbol.isEmpty() ? 0 : iconPx + kIconGap) + metrics.horizontalAdvance(item.text);
    };
    const auto draw = [&](const Item& item, double x) {
        const QColor color = item.accent ? theme.accent2 : theme.text2;
        const double mid = height() / 2.0;
        if (!item.symbol.isEmpty()) {
            kit::icons::draw(p, QRectF(x, mid - iconPx / 2, iconPx, iconPx), item.symbol, color);
            x += iconPx + kIconGap;
        }
        p.setPen(color);
        p.drawText(QRectF(x, 0, metrics.horizontalAdvance(item.text) + 1, height()), Qt::AlignVCenter, item.text);
    };
    double x = kPadX;
    for (const Item& item : leading_) {
        draw(item, x);
        x += itemWidth(item) + kSpacing;
    }
    double right = zoom_->geometry().left() - kSpacing;
    // Trailing items are walked from the last one, so the last item sits next to the zoom control.
    // For example, if the leading items end at x = 300 and the zoom control's left edge is at 500,
    // right starts at 486: an item 150 wide is drawn at 336, while one 200 wide would start at 286
    // and is skipped.
    for (auto it = trailing_.crbegin(); it != trailing_.crend(); ++it) {
        right -= itemWidth(*it);
        if (right < x) break;  // no room: left out rather than drawn over the counts
        draw(*it, right);
        right -= kSpacing;
    }
}
