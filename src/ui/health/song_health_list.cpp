#include "ui/health/song_health_list.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "checks/guide/health_guide.h"
#include "store/catalog_store.h"
#include "ui/health/health_widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

namespace {

using HealthFigures::SongEntry;
using Severity = HealthIssue::Severity;

constexpr std::array<Severity, 3> kPillOrder = {Severity::critical, Severity::warning, Severity::info};

QString openSongText() { return QStringLiteral("Open Song"); }

qsizetype countOf(const SongEntry& entry, Severity severity) {
    return std::count_if(entry.shown.cbegin(), entry.shown.cend(),
                         [severity](const HealthIssue& issue) { return issue.severity == severity; });
}

}  // namespace

// ---- Model ----

SongHealthModel::SongHealthModel(AppContext& app, QSet<QString>& expanded, QObject* parent)
    : QAbstractListModel(parent), app_(app), expanded_(expanded) {}

void SongHealthModel::setEntries(std::vector<SongEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

bool SongHealthModel::isOpen(const SongEntry& entry) const {
    return HealthFigures::alwaysOpen(entry) || expanded_.contains(entry.songId);
}

void SongHealthModel::toggle(int row) {
    if (row < 0 || row >= int(entries_.size())) return;
    const QString& id = entries_[size_t(row)].songId;
    if (expanded_.contains(id))
        expanded_.remove(id);
    else
        expanded_.insert(id);
    emit dataChanged(index(row), index(row), {OpenRole});
}

int SongHealthModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

QVariant SongHealthModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(entries_.size())) return {};
    const SongEntry& entry = entries_[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        const std::optional<RecordSlot> at = app_.store().index().songPosition(entry.songId);
        return at && app_.store().songs().contains(*at) ? app_.store().songs()[*at].displayTitle() : QString();
    }
    if (role == OpenRole) return isOpen(entry);
    return {};
}

// ---- Delegate ----

SongHealthDelegate::SongHealthDelegate(SongHealthModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

double SongHealthDelegate::zoom() const { return model_.app().ui().zoom(); }

SongCardGeometry SongHealthDelegate::geometry(const QRect& rect, const SongEntry& entry, bool open) const {
    const double z = zoom();
    SongCardGeometry g;
    g.card = QRectF(rect).adjusted(2 * z, 2 * z, -2 * z, -8 * z);
    const QRectF inner = g.card.adjusted(12 * z, 12 * z, -12 * z, -12 * z);
    const double header = 38 * z;
    g.ring = QRectF(inner.left(), inner.top(), header, header);
    double right = inner.right();
    if (entry.shown.size() >= 4) {
        const QSizeF size = kit::paint::iconButtonSize(z);
        g.chevron =
            QRectF(right - size.width(), inner.top() + (header - size.height()) / 2, size.width(), size.height());
        right = g.chevron.left() - 12 * z;
    }
    const QSizeF button = kit::paint::neonButtonSize(openSongText(), z);
    g.openSong =
        QRectF(right - button.width(), inner.top() + (header - button.height()) / 2, button.width(), button.height());
    right = g.openSong.left() - 12 * z;
    std::vector<QRectF> pills;
    for (auto it = kPillOrder.rbegin(); it != kPillOrder.rend(); ++it) {
        const QString text = HealthFigures::severityPill(*it, countOf(entry, *it));
        if (text.isEmpty()) continue;
        const QSizeF size = kit::paint::pillSize(text, z);
        pills.insert(pills.begin(), QRectF(right - size.width(), inner.top() + (header - size.height()) / 2,
                                           size.width(), size.height()));
        right -= size.width() + 12 * z;
    }
    g.pills = std::move(pills);
    const double textLeft = g.ring.right() + 12 * z;
    g.title = QRectF(textLeft, inner.top() + header / 2 - 19 * z, std::max(0.0, right - textLeft), 20 * z);
    g.subtitle = QRectF(textLeft, inner.top() + header / 2 + 2 * z, std::max(0.0, right - textLeft), 16 * z);
    if (open) {
        double y = inner.top() + header + 8 * z;
        const double rowHeight = 18 * z;
        const QString fix = QStringLiteral("Fix");
        const double fixWidth =
            QFontMetricsF(kit::fonts::font(12 * z, kit::Weight::medium)).horizontalAdvance(fix) + 4 * z;
        for (qsizetype i = 0; i < entry.shown.size(); ++i) {
            const QRectF row(inner.left() + 50 * z, y, inner.width() - 50 * z, rowHeight);
            g.rows.push_back(row);
            g.fixes.push_back(QRectF(row.right() - fixWidth, row.top(), fixWidth, rowHeight));
            y += rowHeight + 8 * z;
        }
    }
    return g;
}

QSize SongHealthDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const double z = zoom();
    const SongEntry& entry = model_.entries()[size_t(index.row())];
    double height = 12 * z + 38 * z + 12 * z + 2 * z + 8 * z;
    if (model_.isOpen(entry)) height += entry.shown.size() * (18 * z + 8 * z);
    return QSize(option.rect.width() > 0 ? option.rect.width() : 600, int(std::ceil(height)));
}

void SongHealthDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const SongEntry& entry = model_.entries()[size_t(index.row())];
    const bool open = model_.isOpen(entry);
    const SongCardGeometry g = geometry(option.rect, entry, open);
    const double z = zoom();
    const Theme& theme = model_.app().ui().theme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    kit::paint::glass(*p, g.card, 14 * z, theme);
    kit::paint::healthRing(*p, g.ring, entry.score, 1.0, kit::paint::RingLook{38, 3.5, true}, theme, z);

    p->setPen(theme.text);
    p->setFont(kit::fonts::font(14 * z, kit::Weight::bold));
    p->drawText(g.title, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, int(g.title.width())));
    const RecordList<Song>& songs = model_.app().store().songs();
    const std::optional<RecordSlot> at = model_.app().store().index().songPosition(entry.songId);
    const QString version = at && songs.contains(*at) ? songs[*at].version.toQString() : QString();
    p->setPen(theme.text2);
    p->setFont(kit::fonts::font(11 * z));
    p->drawText(g.subtitle, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                p->fontMetrics().elidedText(HealthFigures::issueLine(version, entry.shown.size()), Qt::ElideRight,
                                            int(g.subtitle.width())));

    size_t pill = 0;
    for (Severity severity : kPillOrder) {
        const QString text = HealthFigures::severityPill(severity, countOf(entry, severity));
        if (text.isEmpty()) continue;
        kit::paint::pill(*p, g.pills[pill++], text, {HealthWidgets::severityColor(severity, theme), false}, theme, z);
    }
    kit::paint::neonButton(*p, g.openSong, openSongText(), kit::paint::ButtonLook{false}, theme, z);
    if (!g.chevron.isNull())
        kit::paint::iconButton(*p, g.chevron, open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), {},
                               theme, z);

    for (size_t i = 0; i < g.rows.size(); ++i) {
        const HealthIssue& issue = entry.shown[qsizetype(i)];
        const QRectF row = g.rows[i];
        const QColor color = HealthWidgets::severityColor(issue.severity, theme);
        const double dot = 7 * z;
        p->setPen(Qt::NoPen);
        QColor halo = color;
        halo.setAlphaF(0.3);
        p->setBrush(halo);
        p->drawEllipse(QPointF(row.left() + dot / 2, row.center().y()), dot / 2 + 2, dot / 2 + 2);
        p->setBrush(color);
        p->drawEllipse(QPointF(row.left() + dot / 2, row.center().y()), dot / 2, dot / 2);
        double x = row.left() + dot + 8 * z;
        p->setFont(kit::fonts::font(12 * z, kit::Weight::semibold));
        p->setPen(theme.text);
        const double titleWidth =
            std::min(p->fontMetrics().horizontalAdvance(issue.title) + 1.0, g.fixes[i].left() - x - 8 * z);
        p->drawText(QRectF(x, row.top(), titleWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(issue.title, Qt::ElideRight, int(titleWidth)));
        x += titleWidth + 8 * z;
        p->setFont(kit::fonts::font(11 * z));
        p->setPen(theme.text2);
        const double hintWidth = std::max(0.0, g.fixes[i].left() - x - 8 * z);
        p->drawText(QRectF(x, row.top(), hintWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(HealthFigures::hint(issue), Qt::ElideRight, int(hintWidth)));
        p->setFont(kit::fonts::font(12 * z, kit::Weight::medium));
        p->setPen(theme.accent);
        p->drawText(g.fixes[i], Qt::AlignCenter, QStringLiteral("Fix"));
    }
    p->restore();
}

bool SongHealthDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const SongEntry entry = model_.entries()[size_t(index.row())];
    const SongCardGeometry g = geometry(option.rect, entry, model_.isOpen(entry));
    const QPointF at = mouse->position();
    if (g.openSong.contains(at)) {
        HealthWidgets::openSong(model_.app(), entry.songId, DetailTab::overview);
        return true;
    }
    if (!g.chevron.isNull() && g.chevron.contains(at)) {
        model_.toggle(index.row());
        return true;
    }
    for (size_t i = 0; i < g.fixes.size(); ++i)
        if (g.fixes[i].contains(at)) {
            HealthWidgets::openSong(model_.app(), entry.songId, entry.shown[qsizetype(i)].tab);
            return true;
        }
    return false;
}

bool SongHealthDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (!index.isValid()) return false;
    const SongEntry& entry = model_.entries()[size_t(index.row())];
    const bool open = model_.isOpen(entry);
    const SongCardGeometry g = geometry(option.rect, entry, open);
    QString tip;
    if (!g.chevron.isNull() && g.chevron.contains(event->pos()))
        tip = open ? QStringLiteral("Collapse") : QStringLiteral("Expand");
    for (size_t i = 0; tip.isEmpty() && i < g.rows.size(); ++i)
        if (g.rows[i].contains(event->pos())) tip = HealthGuide::entry(entry.shown[qsizetype(i)].kind).why;
    if (tip.isEmpty()) return false;
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

// ---- View ----

SongHealthList::SongHealthList(AppContext& app, QSet<QString>& expanded, QWidget* parent)
    : QListView(parent),
      model_(new SongHealthModel(app, expanded, this)),
      delegate_(new SongHealthDelegate(*model_, this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setUniformItemSizes(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    // A card that opens or closes changes its height: the view lays its rows out again.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& index) { emit delegate_->sizeHintChanged(index); });
    connect(&app.ui(), &UIState::zoomChanged, this, [this] { scheduleDelayedItemsLayout(); });
}
