/*
 * Implements the by-song list: a model whose rows are tally song slots, a delegate that sizes,
 * paints and handles clicks on each song card, and the list view joining them. All layout comes
 * from geometry(), fed only by the shown severity counts, the open state, the row rect and the
 * zoom, so sizeHint, paint, parts and tip agree and heights can be cached by counts. Open state
 * lives in the shared expanded set keyed by song id. Store changes arrive as songChanging then
 * songChanged per slot; toggle() and those changes reach the view as row changes, which relayout
 * only when a height differs.
 */
#include "ui/health/song_health_list.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "checks/guide/health_guide.h"
#include "store/catalog_store.h"
#include "ui/health/health_figures.h"
#include "ui/health/health_widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

namespace {

using Severity = HealthIssue::Severity;
using Card = SongHealthModel::Card;

// Pill order, left to right; geometry() and paint() both walk it and skip the same empty pills, so
// the n-th pill rect belongs to the n-th non-empty pill painted.
constexpr std::array<Severity, 3> kPillOrder = {Severity::critical, Severity::warning, Severity::info};

QString openSongText() { return QStringLiteral("Open Song"); }

}  // namespace

// ---- Model ----

SongHealthModel::SongHealthModel(AppContext& app, const HealthTally& tally, QSet<RecordId>& expanded, QObject* parent)
    : OrderedRowsModel(parent), app_(app), tally_(tally), expanded_(expanded), rows_([this](Slot a, Slot b) {
          // Rows stay sorted by the tally's song order, which the ordered rows use to find and
          // re-place a slot.
          return tally_.songBefore(a, b);
      }) {}

void SongHealthModel::relist(bool hidePerfect) {
    // The filter flag and the rows change together inside one model reset.
    reset([&] {
        hidePerfect_ = hidePerfect;
        rows_.assign(tally_.songList(hidePerfect));
    });
}

SongHealthModel::Card SongHealthModel::card(int row) const {
    Card out;
    out.slot = rows_[row];
    const RecordId& id = tally_.idOf(out.slot);
    out.songId = id;
    out.score = tally_.score(out.slot);
    const HealthCache& health = app_.store().health();
    const HealthTally::Focus& focus = tally_.focus();
    // With a focus set, only issues of that severity are kept; counts is indexed by the severity's
    // value, the slot the pills read.
    for (const HealthCache::ShapeRef ref : health.shapesAt(RecordSlot{out.slot}, id)) {
        const Severity severity = health.shape(ref).severity;
        if (focus && severity != *focus) continue;
        out.shown.push_back(ref);
        ++out.counts[size_t(severity)];
    }
    return out;
}

bool SongHealthModel::isOpen(const Card& card) const {
    // A card with fewer than four shown issues is open whatever the set holds: three issues are
    // always listed, four stay hidden until the song's id is in expanded_.
    return card.shown.size() < 4 || expanded_.contains(tally_.idOf(card.slot));
}

std::array<int, 3> SongHealthModel::counts(int row) const { return tally_.shownCounts(rows_[row]); }

bool SongHealthModel::isOpen(int row) const {
    // Same rule as isOpen(Card), from the tally's counts, so sizeHint decides without collecting
    // the song's issues.
    const std::array<int, 3> shown = counts(row);
    return shown[0] + shown[1] + shown[2] < 4 || expanded_.contains(tally_.idOf(rows_[row]));
}

void SongHealthModel::toggle(int row) {
    // Rows out of range are ignored. The set is keyed by song id, not row, so a card stays open
    // across relists and moves.
    if (row < 0 || row >= int(rows_.size())) return;
    const RecordId& id = tally_.idOf(rows_[row]);
    if (expanded_.contains(id))
        expanded_.remove(id);
    else
        expanded_.insert(id);
    // Lets the view check whether the card's height changed.
    rowChanged(row);
}

int SongHealthModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int SongHealthModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant SongHealthModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const RecordSlot at{rows_[index.row()]};
    const RecordList<Song>& songs = app_.store().songs();
    // A slot whose song is no longer in the store shows an empty title.
    return songs.contains(at) ? songs[at].displayTitle() : QString();
}

void SongHealthModel::songChanging(Slot slot) {
    // The tally still holds the song as it was: so do the rows' order and filter.
    from_ = tally_.listed(slot, hidePerfect_) ? rows_.find(slot) : std::nullopt;
}

void SongHealthModel::songChanged(Slot slot, bool present) {
    // std::exchange clears from_, so a songChanged with no songChanging before it is placed as
    // having no old row; a removed song, or one that no longer passes the filter, is dropped.
    rows_.place(slot, std::exchange(from_, std::nullopt), present && tally_.listed(slot, hidePerfect_), *this);
}

// ---- Delegate ----

SongHealthDelegate::SongHealthDelegate(SongHealthModel& model, CardList* view)
    : CardDelegate(view), model_(model), view_(view) {}

double SongHealthDelegate::zoom() const { return model_.app().ui().zoom(); }

SongCardGeometry SongHealthDelegate::geometry(const QRect& rect, const std::array<int, 3>& counts, bool open) const {
    const double z = zoom();
    const int shown = counts[0] + counts[1] + counts[2];
    SongCardGeometry g;
    // Inset 2z on the left, right and top; the card's bottom is set last, from the content.
    g.card = QRectF(rect).adjusted(2 * z, 2 * z, -2 * z, 0);
    const QRectF inner = g.card.adjusted(12 * z, 12 * z, -12 * z, 0);
    const double header = 38 * z;
    const auto centred = [&](double x, const QSizeF& size, double top) {
        return QRectF(x, top + (header - size.height()) / 2, size.width(), size.height());
    };
    // The ring is a square as tall as the header. Space is then taken from the right: the chevron
    // (only from four shown issues, matching isOpen), a 12z gap, Open Song, another 12z gap.
    g.ring = QRectF(inner.left(), inner.top(), header, header);
    double right = inner.right();
    if (shown >= 4) {
        const QSizeF size = kit::paint::iconButtonSize(z);
        g.chevron = centred(right - size.width(), size, inner.top());
        right = g.chevron.left() - 12 * z;
    }
    const QSizeF button = kit::paint::neonButtonSize(openSongText(), z);
    g.openSong = centred(right - button.width(), button, inner.top());
    right = g.openSong.left() - 12 * z;
    const double textLeft = g.ring.right() + 12 * z;
    // The pills stand beside the title while that leaves it room, else on a line of their own.
    std::vector<std::pair<Severity, QSizeF>> pills;
    double pillsWidth = 0;
    for (const Severity severity : kPillOrder) {
        const QString text = HealthFigures::severityPill(severity, counts[size_t(severity)]);
        if (text.isEmpty()) continue;
        pills.emplace_back(severity, kit::paint::pillSize(text, z));
        // Each pill adds its width and a 12z gap to pillsWidth.
        pillsWidth += pills.back().second.width() + 12 * z;
    }
    const bool pillsBeside = right - pillsWidth - textLeft >= 140 * z;
    double bottom = inner.top() + header;
    // The first pill starts 12z in, so the row ends flush with right: at z=1, right=600 and pills
    // 60 and 50 wide, pillsWidth is 134, pills sit at 478–538 and 550–600, and right then drops to
    // 466, leaving a 12z gap before the title.
    double x = pillsBeside ? right - pillsWidth + 12 * z : textLeft;
    for (const auto& [severity, size] : pills) {
        g.pills.push_back(pillsBeside ? centred(x, size, inner.top()) : QRectF(QPointF(x, bottom + 8 * z), size));
        x += size.width() + 12 * z;
    }
    if (pillsBeside)
        right -= pillsWidth;
    else if (!g.pills.empty())
        bottom = g.pills.back().bottom();
    // The title sits just above the header's midline, the subtitle just below; both widths clamp
    // to zero when the right-hand parts take all the room.
    g.title = QRectF(textLeft, inner.top() + header / 2 - 19 * z, std::max(0.0, right - textLeft), 20 * z);
    g.subtitle = QRectF(textLeft, inner.top() + header / 2 + 2 * z, std::max(0.0, right - textLeft), 16 * z);
    if (open) {
        double y = bottom + 8 * z;
        const double rowHeight = 18 * z;
        // Each issue line starts 50z in, past the 38z ring and its 12z gap, 18z tall with 8z
        // between; the Fix rect is the width of "Fix" in the font paint uses, plus 4z, at the
        // line's right end.
        const double fixWidth =
            QFontMetricsF(kit::fonts::font(12 * z, kit::Weight::medium)).horizontalAdvance(QStringLiteral("Fix")) +
            4 * z;
        for (int i = 0; i < shown; ++i) {
            const QRectF row(inner.left() + 50 * z, y, std::max(0.0, inner.width() - 50 * z), rowHeight);
            g.rows.push_back(row);
            g.fixes.push_back(QRectF(row.right() - fixWidth, row.top(), fixWidth, rowHeight));
            y += rowHeight + 8 * z;
        }
        // Drops the gap after the last line.
        bottom = y - 8 * z;
    }
    g.card.setBottom(bottom + 12 * z);
    // At z=1 and rect top 0, a closed card with pills beside has inner top 14, bottom 52, card
    // bottom 64 and height 72; open with two issues, lines at 60 and 86 give height 124.
    g.height = g.card.bottom() + 8 * z - rect.top();
    return g;
}

QSize SongHealthDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = view_->viewport()->width();
    const double z = zoom();
    // Cached heights hold for one viewport width and zoom; any change drops them all.
    if (width != heightsWidth_ || z != heightsZoom_) {
        heights_.clear();
        heightsWidth_ = width;
        heightsZoom_ = z;
    }
    const std::array<int, 3> counts = model_.counts(index.row());
    const bool open = model_.isOpen(index.row());
    // Width and zoom are fixed by the cache, so the height depends only on the three counts and
    // the open flag, packed into one key 16 bits apart with open at bit 48.
    const quint64 key = quint64(counts[0]) | quint64(counts[1]) << 16 | quint64(counts[2]) << 32 | quint64(open) << 48;
    auto found = heights_.constFind(key);
    if (found == heights_.constEnd())
        found = heights_.insert(key, int(std::ceil(geometry(QRect(0, 0, width, 0), counts, open).height)));
    return QSize(width, *found);
}

void SongHealthDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Painting needs the issue refs themselves, so the whole card is built here, not just its
    // counts.
    const Card card = model_.card(index.row());
    const bool open = model_.isOpen(card);
    const SongCardGeometry g = geometry(option.rect, card.counts, open);
    const double z = zoom();
    const Theme& theme = model_.app().ui().theme();
    const CatalogStore& store = model_.app().store();
    const HealthCache& health = store.health();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    kit::paint::glass(*p, g.card, 14 * z, theme);
    kit::paint::healthRing(*p, g.ring, card.score, 1.0, kit::paint::RingLook{38, 3.5, true}, theme, z);

    p->setPen(theme.text);
    p->setFont(kit::fonts::font(14 * z, kit::Weight::bold));
    p->drawText(g.title, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, int(g.title.width())));
    const RecordSlot at{card.slot};
    const QString version = store.songs().contains(at) ? store.songs()[at].version.toQString() : QString();
    p->setPen(theme.text2);
    p->setFont(kit::fonts::font(11 * z));
    p->drawText(g.subtitle, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                p->fontMetrics().elidedText(HealthFigures::issueLine(version, qsizetype(card.shown.size())),
                                            Qt::ElideRight, int(g.subtitle.width())));

    size_t pill = 0;
    for (Severity severity : kPillOrder) {
        const QString text = HealthFigures::severityPill(severity, card.counts[size_t(severity)]);
        // The index check keeps the pill loop inside the rects geometry made.
        if (text.isEmpty() || pill >= g.pills.size()) continue;
        kit::paint::pill(*p, g.pills[pill++], text, {HealthWidgets::severityColor(severity, theme), false}, theme, z);
    }
    kit::paint::neonButton(*p, g.openSong, openSongText(), kit::paint::ButtonLook{false}, theme, z);
    // The chevron rect is null below four shown issues.
    if (!g.chevron.isNull())
        kit::paint::iconButton(*p, g.chevron, open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), {},
                               theme, z);

    // g.rows is empty for a closed card, so issue lines paint only when open; line i shows
    // card.shown[i].
    for (size_t i = 0; i < g.rows.size(); ++i) {
        const HealthCache::Shape& issue = health.shape(card.shown[i]);
        const QRectF row = g.rows[i];
        const QColor color = HealthWidgets::severityColor(issue.severity, theme);
        const double dot = 7 * z;
        p->setPen(Qt::NoPen);
        QColor halo = color;
        halo.setAlphaF(0.3);
        p->setBrush(halo);
        // The halo's radius is 2 device pixels larger than the dot's, not scaled by zoom.
        p->drawEllipse(QPointF(row.left() + dot / 2, row.center().y()), dot / 2 + 2, dot / 2 + 2);
        p->setBrush(color);
        p->drawEllipse(QPointF(row.left() + dot / 2, row.center().y()), dot / 2, dot / 2);
        double x = row.left() + dot + 8 * z;
        p->setFont(kit::fonts::font(12 * z, kit::Weight::semibold));
        p->setPen(theme.text);
        // The issue title takes its natural width plus one, but never past 8z before Fix; the hint
        // gets what is left, and either may elide to nothing.
        const double titleWidth = std::max(
            0.0, std::min(p->fontMetrics().horizontalAdvance(issue.title) + 1.0, g.fixes[i].left() - x - 8 * z));
        p->drawText(QRectF(x, row.top(), titleWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(issue.title, Qt::ElideRight, int(titleWidth)));
        x += titleWidth + 8 * z;
        p->setFont(kit::fonts::font(11 * z));
        p->setPen(theme.text2);
        const double hintWidth = std::max(0.0, g.fixes[i].left() - x - 8 * z);
        p->drawText(
            QRectF(x, row.top(), hintWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
            p->fontMetrics().elidedText(HealthFigures::hint(issue.kind, issue.title), Qt::ElideRight, int(hintWidth)));
        p->setFont(kit::fonts::font(12 * z, kit::Weight::medium));
        p->setPen(theme.accent);
        p->drawText(g.fixes[i], Qt::AlignCenter, QStringLiteral("Fix"));
    }
    paintFocus(*p, index, option.rect, *view_, theme.accent, z);
    p->restore();
}

std::vector<CardPart> SongHealthDelegate::parts(const QModelIndex& index, const QRect& rect) const {
    std::vector<CardPart> out;
    if (!index.isValid()) return out;
    const Card card = model_.card(index.row());
    const bool open = model_.isOpen(card);
    const SongCardGeometry g = geometry(rect, card.counts, open);
    const HealthCache& health = model_.app().store().health();
    // Part ids: Open Song always, the chevron only when drawn, and firstFix + i for the i-th
    // issue's Fix, which activate() maps back to card.shown[i].
    out.push_back({g.openSong, openSong, {}});
    if (!g.chevron.isNull())
        out.push_back({g.chevron, chevron, open ? QStringLiteral("Collapse") : QStringLiteral("Expand")});
    for (size_t i = 0; i < g.fixes.size(); ++i)
        out.push_back({g.fixes[i], firstFix + int(i), HealthGuide::entry(health.shape(card.shown[i]).kind).why});
    return out;
}

QString SongHealthDelegate::tip(const QModelIndex& index, const QRect& rect, const QPointF& at) const {
    if (!index.isValid()) return {};
    const Card card = model_.card(index.row());
    const bool open = model_.isOpen(card);
    const SongCardGeometry g = geometry(rect, card.counts, open);
    // The chevron is checked before the issue lines, which span the Fix rects too.
    if (!g.chevron.isNull() && g.chevron.contains(at))
        return open ? QStringLiteral("Collapse") : QStringLiteral("Expand");
    // Anywhere on an issue's line: why the issue matters.
    for (size_t i = 0; i < g.rows.size(); ++i)
        if (g.rows[i].contains(at))
            return HealthGuide::entry(model_.app().store().health().shape(card.shown[i]).kind).why;
    return {};
}

void SongHealthDelegate::activate(const QModelIndex& index, int part) {
    if (!index.isValid()) return;
    const Card card = model_.card(index.row());
    if (part == openSong) {
        HealthWidgets::openSong(model_.app(), card.songId, DetailTab::overview);
    } else if (part == chevron) {
        model_.toggle(index.row());
    } else if (part >= firstFix && size_t(part - firstFix) < card.shown.size()) {
        const DetailTab tab = model_.app().store().health().shape(card.shown[size_t(part - firstFix)]).tab;
        HealthWidgets::openSong(model_.app(), card.songId, tab);
    }
}

// ---- View ----

SongHealthList::SongHealthList(AppContext& app, const HealthTally& tally, QSet<RecordId>& expanded, QWidget* parent)
    : CardList(parent),
      model_(new SongHealthModel(app, tally, expanded, this)),
      delegate_(new SongHealthDelegate(*model_, this)) {
    setModel(model_);
    setCardDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Cards differ in height, so each row's size is asked for.
    setUniformItemSizes(false);
    // A list of 100,000 cards is laid out a slice at a time, so that the first cards show
    // at once and the window stays responsive while the rest are placed.
    setLayoutMode(QListView::Batched);
    // Lays out up to 2000 rows per pass.
    setBatchSize(2000);
    // The viewport and base are transparent so the screen shows behind the glass cards.
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    // A card whose height changed (it opened or closed, its issues changed) makes the view
    // lay its rows out again; one that keeps its height is only drawn again.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& index) {
        // Only the first index of the changed range is checked: its laid-out height against a
        // fresh sizeHint.
        if (visualRect(index).height() != delegate_->sizeHint(QStyleOptionViewItem(), index).height())
            emit delegate_->sizeHintChanged(index);
    });
    // A zoom change needs a new layout; sizeHint drops its cache itself when it sees the new zoom.
    connect(&app.ui(), &UIState::zoomChanged, this, [this] { scheduleDelayedItemsLayout(); });
}
